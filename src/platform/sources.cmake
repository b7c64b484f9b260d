# shellrunner needs Qt Core only; it lives here because it is a side effect at the edge.
list(APPEND QW_CORE_SOURCES
    platform/shellrunner.cpp
)
list(APPEND QW_UI_SOURCES
    platform/systemdialogs.cpp
    platform/desktop.cpp
    platform/systemprinting.cpp
)
