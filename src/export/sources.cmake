list(APPEND QW_CORE_SOURCES
    export/exportformats.cpp
    export/printlayout.cpp
)
list(APPEND QW_UI_SOURCES
    export/exportcommands.cpp
    export/printcommand.cpp
)
