# The output formats' table, read by the program and by its converter (src/mmd/), so it is
# plain C++ and header only.
list(APPEND QW_CORE_SOURCES
    formats/outputformats.h
)
list(APPEND QW_UI_SOURCES
)
