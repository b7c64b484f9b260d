list(APPEND QW_CORE_SOURCES
    info/helplinks.cpp
    info/abouttext.cpp
)
