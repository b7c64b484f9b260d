list(APPEND QW_CORE_SOURCES
    editor/headingrules.cpp
    editor/listediting.cpp
    editor/outlinemodel.cpp
    editor/textcount.cpp
)
list(APPEND QW_UI_SOURCES
    editor/blocktracker.cpp
    editor/editorstatusbar.cpp
    editor/editorzoom.cpp
    editor/outlinepanel.cpp
    editor/outlinetracker.cpp
    editor/textcounter.cpp
    editor/typingaids.cpp
)
