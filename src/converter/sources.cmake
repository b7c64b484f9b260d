list(APPEND QW_CORE_SOURCES
    converter/convertercommand.cpp
    converter/converterrun.cpp
    converter/outputnames.cpp
    converter/runconverter.cpp
)
list(APPEND QW_UI_SOURCES
)
