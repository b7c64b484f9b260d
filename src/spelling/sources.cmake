list(APPEND QW_CORE_SOURCES
    spelling/spellchecker.h
    spelling/dictionaries.cpp
    spelling/dictionarycodec.cpp
    spelling/wordtokenizer.cpp
    spelling/spellingwords.cpp
    spelling/hunspellchecker.cpp
)
