list(APPEND QW_CORE_SOURCES
    export/exportformats.cpp
    export/printlayout.cpp
    export/printcommand.cpp
    export/pdfpaper.cpp
)
