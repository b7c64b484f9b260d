list(APPEND QW_CORE_SOURCES
    settings/configfolder.cpp
    settings/livepreviewsetting.cpp
    settings/outlinesetting.cpp
    settings/pagestylesetting.cpp
    settings/switchfile.cpp
    settings/spellingsetting.cpp
    settings/settingsfile.cpp
    settings/settingsstore.cpp
    settings/recentdocuments.cpp
)
