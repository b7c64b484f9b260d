list(APPEND QW_UI_SOURCES
    editor/editorspelling.cpp
    editor/spellmenu.cpp
    editor/spellrefresh.cpp
)
