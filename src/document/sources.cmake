list(APPEND QW_CORE_SOURCES
    document/recoverystore.cpp
    document/resizelayout.cpp
)
list(APPEND QW_UI_SOURCES
    document/document.cpp
    document/previewpane.cpp
    document/window1.cpp
)
