list(APPEND QW_CORE_SOURCES
    editor/findquery.cpp
    editor/markdownspans.cpp
)
list(APPEND QW_UI_SOURCES
    editor/findbar.cpp
    editor/gotolinebar.cpp
    editor/highlighttheme.cpp
    editor/markdownhighlighter.cpp
)
