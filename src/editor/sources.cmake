list(APPEND QW_CORE_SOURCES
    editor/markdownspans.cpp
)
list(APPEND QW_UI_SOURCES
    editor/highlighttheme.cpp
    editor/markdownhighlighter.cpp
)
