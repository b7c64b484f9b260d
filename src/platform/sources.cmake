list(APPEND QW_UI_SOURCES
    platform/systemdialogs.cpp
    platform/desktop.cpp
    platform/systemprinting.cpp
)
