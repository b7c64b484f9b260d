list(APPEND QW_CORE_SOURCES
    files/fileitem.cpp
    files/filetype.cpp
    files/documentcodec.cpp
)
list(APPEND QW_UI_SOURCES
    files/filecommands.cpp
    files/newproject.cpp
)
