list(APPEND QW_CORE_SOURCES
    export/exportformats.cpp
)
list(APPEND QW_UI_SOURCES
    export/exportcommands.cpp
)
