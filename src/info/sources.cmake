list(APPEND QW_CORE_SOURCES
    info/helplinks.cpp
)
list(APPEND QW_UI_SOURCES
    info/about.cpp
)
