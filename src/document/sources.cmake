list(APPEND QW_CORE_SOURCES
    document/longlines.cpp
    document/previewrules.cpp
    document/recoverystore.cpp
    document/resizelayout.cpp
)
list(APPEND QW_UI_SOURCES
    document/busysign.cpp
    document/document.cpp
    document/documentconversions.cpp
    document/previewpage.cpp
    document/previewpane.cpp
    document/window1.cpp
)
