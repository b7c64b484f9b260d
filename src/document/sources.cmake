list(APPEND QW_CORE_SOURCES
    document/resizelayout.cpp
)
list(APPEND QW_UI_SOURCES
    document/busysign.cpp
    document/documentconversions.cpp
    document/previewpane.cpp
    document/window1.cpp
)
