list(APPEND QW_CORE_SOURCES
    files/fileitem.cpp
    files/filetype.cpp
    files/documentcodec.cpp
)
