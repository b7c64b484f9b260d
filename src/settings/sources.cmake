list(APPEND QW_CORE_SOURCES
    settings/configfolder.cpp
    settings/livepreviewsetting.cpp
    settings/settingsfile.cpp
    settings/recentdocuments.cpp
)
list(APPEND QW_UI_SOURCES
    settings/preferences.cpp
    settings/settingsstore.cpp
)
