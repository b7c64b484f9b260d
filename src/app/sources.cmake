list(APPEND QW_CORE_SOURCES
    app/menutable.cpp
    app/commandline.cpp
)
list(APPEND QW_UI_SOURCES
    app/quillweave.cpp
    app/endsignals.cpp
    app/menubar1.cpp
    app/fixedwindow.cpp
    app/filedrops.cpp
    app/recentmenu.cpp
    app/pagestylemenu.cpp
    app/appicon.cpp
    app/newproject.cpp
    app/about.cpp
    app/preferences.cpp
)
