list(APPEND QW_CORE_SOURCES
    app/menutable.cpp
)
list(APPEND QW_UI_SOURCES
    app/quillweave.cpp
    app/menubar1.cpp
    app/fixedwindow.cpp
)
