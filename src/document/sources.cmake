list(APPEND QW_CORE_SOURCES
    document/previewrules.cpp
    document/resizelayout.cpp
)
list(APPEND QW_UI_SOURCES
    document/previewpage.cpp
    document/previewpane.cpp
    document/window1.cpp
)
