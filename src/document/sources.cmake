list(APPEND QW_CORE_SOURCES
    document/htmlparts.cpp
    document/longlines.cpp
    document/picturelinks.cpp
    document/previewrules.cpp
    document/privatefolders.cpp
    document/recoverystore.cpp
    document/resizelayout.cpp
    document/scrollplaces.cpp
)
list(APPEND QW_UI_SOURCES
    document/busysign.cpp
    document/panenotice.cpp
    document/paneoverlay.cpp
    document/document.cpp
    document/documentconversions.cpp
    document/documentsession.cpp
    document/livepreview.cpp
    document/noticebars.cpp
    document/pictureinsert.cpp
    document/panecode.cpp
    document/panescripts.cpp
    document/pdfexport.cpp
    document/previewpage.cpp
    document/previewpane.cpp
    document/textmirror.cpp
    document/window1.cpp
)
