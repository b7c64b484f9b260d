list(APPEND QW_CORE_SOURCES
    spelling/spellchecker.h
)
