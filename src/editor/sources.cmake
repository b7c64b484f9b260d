list(APPEND QW_CORE_SOURCES
    editor/findquery.cpp
    editor/headingrules.cpp
    editor/listediting.cpp
    editor/markdownspans.cpp
    editor/outlinemodel.cpp
    editor/textcount.cpp
)
list(APPEND QW_UI_SOURCES
    editor/blocktracker.cpp
    editor/editorstatusbar.cpp
    editor/editorzoom.cpp
    editor/findbar.cpp
    editor/gotolinebar.cpp
    editor/highlighttheme.cpp
    editor/editorgeometry.cpp
    editor/markdownhighlighter.cpp
    editor/outlinepanel.cpp
    editor/outlinetracker.cpp
    editor/textcounter.cpp
    editor/typingaids.cpp
    editor/editorspelling.cpp
    editor/spellmarks.cpp
    editor/spellmenu.cpp
    editor/spellrefresh.cpp
)
