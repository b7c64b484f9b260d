/*
 * Tests the spell-checking pieces: splitting prose into words and finding words in a block,
 * HunspellChecker's marks against an installed en_US dictionary and against small dictionaries
 * written in legacy encodings, reading the encoding from an .aff file, the personal word list and
 * its file format, choosing a dictionary from document metadata, the last choice and the locale,
 * and the stored spelling choice. initTestCase points XDG_CONFIG_HOME at a temporary folder and
 * looks up en_US once; the tests that need it skip when it is absent. The checker's verdicts
 * arrive asynchronously, so after setDictionary a test waits for isActive, and after asking about
 * new words it waits for isSettled; waitUntilActive and settledMarks do this.
 */
#include "fixturedictionary.h"
#include "settings/spellingsetting.h"
#include "spelling/dictionaries.h"
#include "spelling/dictionarycodec.h"
#include "spelling/hunspellchecker.h"
#include "spelling/spellingwords.h"
#include "spelling/wordtokenizer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The checker's words and verdicts: what prose is split into, what a real dictionary marks,
// dictionaries in legacy encodings, the personal dictionary and the choice of language.
class TestSpelling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void proseWords_data();
    void proseWords();
    void mentionsAnyWord_data();
    void mentionsAnyWord();
    void marksInEnglish_data();
    void marksInEnglish();
    void capitalsAreCheckedWhenAsked();
    void suggestionsKeepTheTypographicApostrophe();
    void legacyEncodings_data();
    void legacyEncodings();
    void unconvertibleEncodingFailsQuietly();
    void nothingIsMarkedUntilTheDictionaryIsReady();

    void affEncoding_data();
    void affEncoding();
    void personalWordsFormat_data();
    void personalWordsFormat();
    void personalDictionaryWrittenAndReadBack();
    void personalDictionaryKeepsOtherCopiesWords();
    void unreadablePersonalDictionaryIsNeverOverwritten();
    void addedAndIgnoredWordsAreNoLongerMarked();

    void metadataLanguage_data();
    void metadataLanguage();
    void chooseDictionary_data();
    void chooseDictionary();
    void displayNames_data();
    void displayNames();
    void findDictionariesNeedsBothFiles();
    void spellingChoice_data();
    void spellingChoice();

private:
    // Lives for the whole run; XDG_CONFIG_HOME points inside it, so setSpellingChoice writes there
    // and not into the user's own configuration.
    QTemporaryDir m_home;
    DictionaryInfo m_english; // Debian's en_US, when installed
};

namespace {

// Turns each Word's start and length, counted in UTF-16 units of the prose, into its text, so the
// tests can compare plain string lists.
QStringList texts(QStringView prose, const QList<SpellChecker::Word> &words)
{
    QStringList out;
    for (const SpellChecker::Word &word : words)
        out << prose.mid(word.start, word.length).toString();
    return out;
}

// The words `checker` marks in `text` once every word of it has the dictionary's verdict.
QStringList settledMarks(const HunspellChecker &checker, const QString &text)
{
    checker.misspeltWords(text); // asks the worker about words not seen before
    // Waits up to 20 seconds; on timeout a marker string is returned, so the failing QCOMPARE
    // shows why instead of a list that looks merely wrong.
    if (!QTest::qWaitFor([&] { return checker.isSettled(); }, 20000))
        return {QStringLiteral("<the worker gave no verdict>")};
    // Asked a second time, now that every word has a verdict, this call gives the settled marks.
    return texts(text, checker.misspeltWords(text));
}

bool waitUntilActive(const HunspellChecker &checker)
{
    return QTest::qWaitFor([&] { return checker.isActive(); }, 20000);
}

} // namespace

void TestSpelling::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before any test runs, so spellingChoice and setSpellingChoice use the temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    const QList<DictionaryInfo> installed
        = findDictionaries({QStringLiteral("/usr/share/hunspell")});
    // matchDictionary may return a dictionary with another code; only an exact en_US is kept,
    // because the expected marks are written for that list.
    m_english = matchDictionary(installed, QStringLiteral("en_US"));
    if (m_english.code != QLatin1String("en_US"))
        m_english = {};
}

void TestSpelling::proseWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain words") << "Two words." << QStringList {"Two", "words"};
    QTest::newRow("straight apostrophe inside")
        << "don't rock'n'roll" << QStringList {"don't", "rock'n'roll"};
    QTest::newRow("typographic apostrophe inside") << "they’re" << QStringList {"they’re"};
    QTest::newRow("quotes around are not part of the word")
        << "'quoted' ‘curly’ dogs'" << QStringList {"quoted", "curly", "dogs"};
    QTest::newRow("hyphenated word comes whole")
        << "well-known -ish re-" << QStringList {"well-known", "ish", "re"};
    // Any digit drops the whole word, so only "ok" remains.
    QTest::newRow("words with digits are left out")
        << "mp3 2nd B2B 1990s 42 ok" << QStringList {"ok"};
    // One-letter words are dropped, while two letters are enough.
    QTest::newRow("single letters are left out") << "a I x ab" << QStringList {"ab"};
    // Words in capitals are dropped here already, before any dictionary is asked.
    QTest::newRow("all capitals are left out")
        << "NASA said HTML is OK" << QStringList {"said", "is"};
    QTest::newRow("capitalised word is kept") << "Paris" << QStringList {"Paris"};
    QTest::newRow("accented letters and combining marks")
        << "café nai\u0308ve" << QStringList {"café", "nai\u0308ve"};
    // Scripts written without spaces between words yield no words at all.
    QTest::newRow("Chinese and Japanese are left alone")
        << "日本語のテキストと中文" << QStringList {};
    QTest::newRow("Korean and Thai are left alone") << "한국어 ภาษาไทย" << QStringList {};
    // A CJK character ends the Latin run next to it, so "word" comes out on its own.
    QTest::newRow("CJK ends a Latin word") << "日本語word中文" << QStringList {"word"};
    QTest::newRow("Cyrillic and Greek are words")
        << "привет καλά" << QStringList {"привет", "καλά"};
    // Each letter outside the BMP is a surrogate pair, so this word spans 5 UTF-16 units: 2 + 2 +
    // 1.
    QTest::newRow("letter outside the BMP") << "\U0001D400\U0001D401x" // mathematical bold A, B
                                            << QStringList {"\U0001D400\U0001D401x"};
    // Underscores and dots split words; "e.g." yields "e" and "g", which the one-letter rule then
    // drops.
    QTest::newRow("underscores and dots separate")
        << "snake_case e.g." << QStringList {"snake", "case"};
}

void TestSpelling::proseWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(texts(text, ::proseWords(text)), words);
}

void TestSpelling::mentionsAnyWord_data()
{
    // Whether a block holds a word whose verdict changed: as a word of its own or a part of a
    // hyphenated one, never inside a longer word.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("mentions");
    QTest::newRow("a word of its own") << "the wrold is" << QStringList {"wrold"} << true;
    QTest::newRow("part of a hyphenated word")
        << "a well-knwn fact" << QStringList {"knwn"} << true;
    QTest::newRow("inside a longer word only")
        << "concatenate" << QStringList {"cat", "ten"} << false;
    QTest::newRow("not there") << "plain words" << QStringList {"wrold"} << false;
    // Unlike proseWords, this looks at words in capitals, since their verdict can change too.
    QTest::newRow("all capitals are looked at") << "the NASA way" << QStringList {"NASA"} << true;
    // Matching is case-sensitive: "Wrold" does not mention "wrold".
    QTest::newRow("case matters") << "the Wrold is" << QStringList {"wrold"} << false;
    // More words than are looked for in the text first.
    QStringList manyLetters;
    // n runs from 0 to 19, giving "wora" through "wort"; "worc" is among them.
    for (int n = 0; n < 20; ++n)
        manyLetters << QStringLiteral("wor") + QChar(u'a' + n);
    QTest::newRow("many words, one there") << "the word worc here" << manyLetters << true;
    // "worcester" starts with "worc" but is a longer word, so it is not a mention.
    QTest::newRow("many words, inside a longer word only")
        << "the worcester" << manyLetters << false;
}

void TestSpelling::mentionsAnyWord()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QFETCH(bool, mentions);
    // The list becomes a set, so duplicate words would count once.
    QCOMPARE(::mentionsAnyWord(text, QSet<QString>(words.begin(), words.end())), mentions);
}

void TestSpelling::marksInEnglish_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("misspellings") << "This sentense has an eror."
                                  << QStringList {"sentense", "eror"};
    QTest::newRow("correct prose")
        << "The quick brown fox jumps over the lazy dog." << QStringList {};
    QTest::newRow("straight apostrophes") << "It doesn't matter, they're here." << QStringList {};
    QTest::newRow("typographic apostrophes")
        << "It doesn’t matter, they’re here." << QStringList {};
    QTest::newRow("misspelt word with an apostrophe")
        << "It dosen’t work." << QStringList {"dosen’t"};
    QTest::newRow("quotes around words") << "'quoted' and ‘curly’ words" << QStringList {};
    QTest::newRow("hyphenated words") << "A well-known, up-to-date guide." << QStringList {};
    // Only the misspelt part of a hyphenated word is marked, not the whole word.
    QTest::newRow("hyphenated word with a misspelt part")
        << "A well-knwon fact." << QStringList {"knwon"};
    QTest::newRow("words with digits")
        << "Play mp3 files on the 2nd day with abc123." << QStringList {};
    // XYZZYQ stays unmarked only because words in capitals are skipped by default.
    QTest::newRow("all capitals") << "The NASA and XYZZYQ teams." << QStringList {};
    QTest::newRow("capitalised at a sentence start") << "Because it works." << QStringList {};
    QTest::newRow("CJK text") << "日本語のテキストと中文です" << QStringList {};
    // The Latin run between CJK characters is still checked, and marked.
    QTest::newRow("misspelt word beside CJK text") << "日本語xyzzyq中文" << QStringList {"xyzzyq"};
}

void TestSpelling::marksInEnglish()
{
    if (m_english.isNull())
        QSKIP("Debian's en_US dictionary is not installed (scripts/install-deps.sh installs "
              "hunspell-en-us)");
    QFETCH(QString, text);
    QFETCH(QStringList, marked);
    // A default-constructed FileItem is passed, so these checkers name no personal word file.
    SpellingWords words({});
    HunspellChecker checker(words);
    checker.setDictionary(m_english);
    // Marks are only asked for once the checker is active; before that misspeltWords returns
    // nothing.
    QVERIFY(waitUntilActive(checker));
    QCOMPARE(settledMarks(checker, text), marked);
}

void TestSpelling::capitalsAreCheckedWhenAsked()
{
    if (m_english.isNull())
        QSKIP("Debian's en_US dictionary is not installed");
    SpellingWords words({});
    HunspellChecker checker(words);
    checker.setDictionary(m_english);
    QVERIFY(waitUntilActive(checker));
    const QString text = QStringLiteral("The NASA and XYZZYQ teams.");
    QCOMPARE(settledMarks(checker, text), QStringList {});
    // With capitals now checked, the same text settles again; NASA is in the dictionary, so only
    // XYZZYQ is marked.
    checker.setSkipAllCaps(false);
    QCOMPARE(settledMarks(checker, text), QStringList {"XYZZYQ"});
}

void TestSpelling::suggestionsKeepTheTypographicApostrophe()
{
    if (m_english.isNull())
        QSKIP("Debian's en_US dictionary is not installed");
    SpellingWords words({});
    HunspellChecker checker(words);
    checker.setDictionary(m_english);
    QVERIFY(waitUntilActive(checker));
    // Asked directly, without settledMarks, once the checker is active.
    QVERIFY(checker.isMisspelt(u"dosen’t"));
    const QStringList suggestions = checker.suggestions(QStringLiteral("dosen’t"));
    // The suggestion must keep the typographic apostrophe of the word asked about, not turn it
    // into a straight one.
    QVERIFY2(suggestions.contains(QStringLiteral("doesn’t")), qPrintable(suggestions.join(", ")));
    // At most seven suggestions come back.
    QVERIFY(suggestions.size() <= 7);
    QVERIFY(checker.suggestions(QStringLiteral("speling")).contains(QStringLiteral("spelling")));
}

void TestSpelling::legacyEncodings_data()
{
    // Each dictionary holds its words in its own encoding; the text is the program's. A word
    // read with the wrong encoding would be marked, and its suggestion would come back mangled.
    QTest::addColumn<QByteArray>("encoding");
    // The try letters are given in the dictionary's encoding, the same as its words.
    QTest::addColumn<QByteArray>("tryLetters");
    QTest::addColumn<QList<QByteArray>>("dictionaryWords");
    QTest::addColumn<QString>("correctText");
    // Each misspelt word is one letter off a dictionary word, and the suggestion row gives that
    // word as the program's text should show it.
    QTest::addColumn<QString>("misspelt");
    QTest::addColumn<QString>("suggestion");
    QTest::newRow("Latin-1 (ISO8859-1)") << QByteArray("ISO8859-1")
                                         << QByteArray("\xE9\xEF\xFC"
                                                       "aeiou")
                                         << QList<QByteArray> {"caf\xE9", "na\xEFve",
                                                               "\xFC"
                                                               "ber",
                                                               "hello"}
                                         << QStringLiteral("Hello café, naïve über")
                                         << QStringLiteral("cafe") << QStringLiteral("café");
    QTest::newRow("Latin-9 (ISO8859-15)")
        << QByteArray("ISO8859-15")
        << QByteArray("\xBD"
                      "aeiou")
        << QList<QByteArray> {"\xBDuvre", "man\x9Duvre"} << QStringLiteral("œuvre")
        << QStringLiteral("ouvre") << QStringLiteral("œuvre");
    QTest::newRow("Greek (ISO8859-7)")
        << QByteArray("ISO8859-7") << QByteArray("\xDC\xE1")
        << QList<QByteArray> {"\xEA\xE1\xEB\xDC"} << QStringLiteral("καλά")
        << QStringLiteral("καλα") << QStringLiteral("καλά");
    QTest::newRow("Russian (KOI8-R)")
        << QByteArray("KOI8-R") << QByteArray("\xC5\xC9")
        << QList<QByteArray> {"\xD0\xD2\xC9\xD7\xC5\xD4"} << QStringLiteral("Привет")
        << QStringLiteral("привит") << QStringLiteral("привет");
    QTest::newRow("Russian (microsoft-cp1251)")
        << QByteArray("microsoft-cp1251") << QByteArray("\xE5\xE8")
        << QList<QByteArray> {"\xEF\xF0\xE8\xE2\xE5\xF2"} << QStringLiteral("привет")
        << QStringLiteral("привит") << QStringLiteral("привет");
}

void TestSpelling::legacyEncodings()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, tryLetters);
    QFETCH(QList<QByteArray>, dictionaryWords);
    QFETCH(QString, correctText);
    QFETCH(QString, misspelt);
    QFETCH(QString, suggestion);
    QTemporaryDir dir;
    // The code only names the two files; xx_XX is not a real language.
    const DictionaryInfo dictionary = writeFixtureDictionary(dir.path(), QStringLiteral("xx_XX"),
                                                             encoding, tryLetters, dictionaryWords);
    QVERIFY(!dictionary.isNull());
    SpellingWords words({});
    HunspellChecker checker(words);
    checker.setDictionary(dictionary);
    QVERIFY(waitUntilActive(checker));
    QCOMPARE(settledMarks(checker, correctText), QStringList {});
    QCOMPARE(settledMarks(checker, misspelt), QStringList {misspelt});
    // value(0) gives an empty string when there are no suggestions, so the comparison fails
    // instead of reading past the end.
    QCOMPARE(checker.suggestions(misspelt).value(0), suggestion);
    // A character the encoding has no place for cannot be in the dictionary.
    QCOMPARE(settledMarks(checker, QStringLiteral("中xyzzy\u0394q")),
             QStringList {QStringLiteral("xyzzy\u0394q")});
}

void TestSpelling::unconvertibleEncodingFailsQuietly()
{
    QTemporaryDir dir;
    const DictionaryInfo dictionary = writeFixtureDictionary(dir.path(), QStringLiteral("zz_ZZ"),
                                                             "NO-SUCH-ENCODING", "a", {"word"});
    SpellingWords words({});
    HunspellChecker checker(words);
    // The spy is attached before setDictionary, so the signal cannot be emitted unseen.
    QSignalSpy loaded(&checker, &HunspellChecker::dictionaryLoaded);
    checker.setDictionary(dictionary);
    // dictionaryLoaded is expected even when loading fails.
    QVERIFY(loaded.wait(20000));
    QCOMPARE(checker.state(), HunspellChecker::State::Failed);
    // The failure text names the encoding; the message is printed if the check fails.
    QVERIFY2(checker.failure().contains(QLatin1String("NO-SUCH-ENCODING")),
             qPrintable(checker.failure()));
    QVERIFY(!checker.isActive());
    // A failed checker marks nothing.
    QCOMPARE(checker.misspeltWords(u"xyzzyq wordz"), QList<SpellChecker::Word> {});
}

void TestSpelling::nothingIsMarkedUntilTheDictionaryIsReady()
{
    QTemporaryDir dir;
    const DictionaryInfo dictionary
        = writeFixtureDictionary(dir.path(), QStringLiteral("en_XX"), "UTF-8", "a", {"hello"});
    SpellingWords words({});
    HunspellChecker checker(words);
    QVERIFY(!checker.isActive());
    // With no dictionary set, nothing is marked, not even nonsense.
    QCOMPARE(checker.misspeltWords(u"xyzzyq"), QList<SpellChecker::Word> {});
    QSignalSpy active(&checker, &HunspellChecker::activeChanged);
    checker.setDictionary(dictionary);
    // setDictionary returns while the dictionary is still loading.
    QCOMPARE(checker.state(), HunspellChecker::State::Loading);
    QVERIFY(active.wait(20000));
    // The first argument of activeChanged is the new active state.
    QCOMPARE(active.last().at(0).toBool(), true);
    QCOMPARE(settledMarks(checker, QStringLiteral("hello xyzzyq")), QStringList {"xyzzyq"});
    // Disabling takes effect at once: the checker becomes inactive, emits activeChanged(false) and
    // marks nothing.
    checker.setEnabled(false);
    QVERIFY(!checker.isActive());
    QCOMPARE(active.last().at(0).toBool(), false);
    QCOMPARE(checker.misspeltWords(u"hello xyzzyq"), QList<SpellChecker::Word> {});
}

void TestSpelling::affEncoding_data()
{
    QTest::addColumn<QByteArray>("aff");
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("UTF-8") << QByteArray("SET UTF-8\nTRY abc\n") << QByteArray("UTF-8");
    QTest::newRow("after comments and options")
        << QByteArray("# comment\nFLAG long\nSET ISO8859-2\n") << QByteArray("ISO8859-2");
    // A byte-order mark before SET and a CR before the line end are both dropped.
    QTest::newRow("byte-order mark and CRLF")
        << QByteArray("\xEF\xBB\xBFSET KOI8-R\r\n") << QByteArray("KOI8-R");
    // A tab separates the keyword from its value, and a trailing comment is cut off.
    QTest::newRow("tab and trailing comment")
        << QByteArray("SET\tmicrosoft-cp1251 # Russian\n") << QByteArray("microsoft-cp1251");
    // With no SET line, the expected result is ISO8859-1.
    QTest::newRow("no SET line: Hunspell's default")
        << QByteArray("TRY abc\n") << QByteArray("ISO8859-1");
    // The keyword must stand alone; SETTINGS does not count as SET.
    QTest::newRow("SETTINGS is not SET") << QByteArray("SETTINGS x\n") << QByteArray("ISO8859-1");
}

void TestSpelling::affEncoding()
{
    QFETCH(QByteArray, aff);
    QFETCH(QByteArray, encoding);
    QCOMPARE(::affEncoding(aff), encoding);
}

void TestSpelling::personalWordsFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("one a line") << QByteArray("Quillweave\nnaïve\n")
                                << QStringList {"Quillweave", "naïve"};
    // The byte-order mark, CR characters, blank lines and surrounding spaces are dropped, and a
    // repeated word is kept once, at its first place.
    QTest::newRow("CRLF, blanks, BOM, repeats")
        << QByteArray("\xEF\xBB\xBFone\r\n\r\n  two \r\none\n") << QStringList {"one", "two"};
    QTest::newRow("no line end at the end") << QByteArray("last") << QStringList {"last"};
    QTest::newRow("empty") << QByteArray() << QStringList {};
}

void TestSpelling::personalWordsFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, words);
    QCOMPARE(parsePersonalWords(bytes), words);
    // Formatting the parsed list and parsing it again must give the same list.
    QCOMPARE(parsePersonalWords(formatPersonalWords(words)), words);
}

void TestSpelling::personalDictionaryWrittenAndReadBack()
{
    QTemporaryDir dir;
    // The folder does not exist yet, so adding a word has to create it.
    const FileItem file(dir.filePath(QStringLiteral("folder/Quillweave.words")));
    {
        // The scope ends this first SpellingWords before another one reads the file.
        SpellingWords words(file);
        QSignalSpy accepted(&words, &SpellingWords::wordAccepted);
        // An empty string means the word was stored; a non-empty one is the error text.
        QCOMPARE(words.addToPersonal(QStringLiteral("Quillweave")), QString());
        QCOMPARE(words.addToPersonal(QStringLiteral("naïveté’s")), QString());
        // Adding a word already there still succeeds but emits no second wordAccepted, hence a
        // count of 2.
        QCOMPARE(words.addToPersonal(QStringLiteral("Quillweave")), QString());
        QCOMPARE(accepted.count(), 2);
    }
    QFile written(file.path());
    QVERIFY(written.open(QIODevice::ReadOnly));
    // UTF-8, one word a line, in the order added.
    QCOMPARE(written.readAll(), QByteArray("Quillweave\nnaïveté’s\n"));
    SpellingWords again(file);
    QCOMPARE(again.personalWords(), (QStringList {"Quillweave", "naïveté’s"}));
    QVERIFY(again.accepts(QStringLiteral("Quillweave")));
    // Acceptance is case-sensitive: the lowercase form is not accepted.
    QVERIFY(!again.accepts(QStringLiteral("quillweave")));
}

void TestSpelling::personalDictionaryKeepsOtherCopiesWords()
{
    QTemporaryDir dir;
    const FileItem file(dir.filePath(QStringLiteral("Quillweave.words")));
    SpellingWords mine(file);
    // writeAll returns an empty string on success; the file changes after mine has read it, as
    // when another copy of the program adds a word.
    QVERIFY(file.writeAll("theirs\n").isEmpty()); // another copy of the program added one
    QCOMPARE(mine.addToPersonal(QStringLiteral("mine")), QString());
    // Adding merges with what is on disk now rather than writing only mine's own list; the earlier
    // word comes first.
    QCOMPARE(parsePersonalWords(*file.readAll().bytes), (QStringList {"theirs", "mine"}));
    // After the merge, mine accepts the other copy's word too.
    QVERIFY(mine.accepts(QStringLiteral("theirs")));
}

void TestSpelling::unreadablePersonalDictionaryIsNeverOverwritten()
{
    // A folder where the file should be cannot be read (as root, permissions would not stop
    // the read); the word is accepted for now and nothing on disk is touched.
    QTemporaryDir dir;
    const FileItem file(dir.filePath(QStringLiteral("Quillweave.words")));
    // A folder at the file's path makes every read of it fail.
    QVERIFY(QDir().mkpath(file.path() + QStringLiteral("/inside")));
    SpellingWords words(file);
    QVERIFY(!words.readError().isEmpty());
    // Storing fails and returns an error, because the file could not be read first.
    QVERIFY(!words.addToPersonal(QStringLiteral("kept")).isEmpty());
    // The word is still accepted in memory for this session.
    QVERIFY(words.accepts(QStringLiteral("kept")));
    // The folder that stands in place of the file is left as it was.
    QVERIFY(QFileInfo(file.path() + QStringLiteral("/inside")).isDir());
}

void TestSpelling::addedAndIgnoredWordsAreNoLongerMarked()
{
    QTemporaryDir dir;
    const DictionaryInfo dictionary
        = writeFixtureDictionary(dir.path(), QStringLiteral("en_XX"), "UTF-8", "a", {"hello"});
    SpellingWords words(FileItem(dir.filePath(QStringLiteral("Quillweave.words"))));
    HunspellChecker checker(words);
    checker.setDictionary(dictionary);
    QVERIFY(waitUntilActive(checker));
    // The dictionary holds only "hello", so each other word starts out marked, "Hello" aside.
    const QString text = QStringLiteral("Hello quillweave and zork, Quillweave, well-zork");
    // Both parts of "well-zork" are marked separately.
    QCOMPARE(settledMarks(checker, text),
             (QStringList {"quillweave", "and", "zork", "Quillweave", "well", "zork"}));
    QSignalSpy changed(&checker, &HunspellChecker::verdictsChanged);
    QVERIFY(words.addToPersonal(QStringLiteral("quillweave")).isEmpty());
    // One addition gives one verdictsChanged signal.
    QCOMPARE(changed.count(), 1);
    // The changed set includes the capitalised form, so blocks holding "Quillweave" are checked
    // again after adding "quillweave".
    QVERIFY(changed.last().at(0).value<QSet<QString>>().contains(QStringLiteral("Quillweave")));
    // Ignoring writes nothing to the file, but "zork" stops being marked, both on its own and
    // inside "well-zork".
    words.ignore(QStringLiteral("zork"));
    QCOMPARE(settledMarks(checker, text), (QStringList {"and", "well"}));
}

void TestSpelling::metadataLanguage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("language");
    // The metadata block is made of "Key: value" lines at the very start.
    QTest::newRow("first line") << "Language: fr\n\n# Titre"
                                << "fr";
    // Keys match in any case, and the value is trimmed of surrounding blanks.
    QTest::newRow("among other keys, any case")
        << "Title: Notes\nauthor: Me\nLANGUAGE:  de-DE \n\nText"
        << "de-DE";
    // An indented line continues the previous value and does not end the block.
    QTest::newRow("after a continued value") << "Title: A long\n    title\nLanguage: en_GB\n"
                                             << "en_GB";
    // A first line that is not a key means there is no metadata, so a later Language line is
    // ignored.
    QTest::newRow("no metadata") << "# Heading\n\nLanguage: fr"
                                 << "";
    // The blank line ends the block; what follows is text.
    QTest::newRow("after the blank line is text") << "Title: x\n\nLanguage: fr"
                                                  << "";
    QTest::newRow("CRLF line ends") << "Title: x\r\nLanguage: it\r\n\r\n"
                                    << "it";
    QTest::newRow("empty document") << ""
                                    << "";
}

void TestSpelling::metadataLanguage()
{
    QFETCH(QString, text);
    QFETCH(QString, language);
    QCOMPARE(::metadataLanguage(text), language);
}

void TestSpelling::chooseDictionary_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("metadata");
    QTest::addColumn<QString>("lastChosen");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("chosen");
    const QStringList several {"de_AT", "de_DE", "en_GB", "en_US", "fr_FR", "pt_BR"};
    // The metadata's hyphenated form matches the installed en_GB, and it takes precedence over
    // both the last choice and the locale.
    QTest::newRow("metadata names an installed one") << several << "en-GB"
                                                     << "fr_FR"
                                                     << "de_DE"
                                                     << "en_GB";
    // de_AT comes first in the list, yet "de" picks de_DE, the country sharing the language's
    // code.
    QTest::newRow("metadata by language only prefers the language's own country") << several << "de"
                                                                                  << ""
                                                                                  << ""
                                                                                  << "de_DE";
    // With no pt_PT installed, the only Portuguese dictionary is taken.
    QTest::newRow("metadata by language, another country") << several << "pt"
                                                           << ""
                                                           << ""
                                                           << "pt_BR";
    // Metadata naming no installed dictionary falls back to the last choice, not to the locale.
    QTest::newRow("metadata for a missing dictionary: the last chosen") << several << "ja"
                                                                        << "fr_FR"
                                                                        << "de_DE"
                                                                        << "fr_FR";
    QTest::newRow("no metadata: the last chosen") << several << ""
                                                  << "fr_FR"
                                                  << "de_DE"
                                                  << "fr_FR";
    // With neither metadata nor a last choice, the locale decides.
    QTest::newRow("nothing chosen: the locale") << several << ""
                                                << ""
                                                << "de_AT"
                                                << "de_AT";
    // The C locale names no language, so en_US is chosen.
    QTest::newRow("C locale: en_US") << several << ""
                                     << ""
                                     << "C"
                                     << "en_US";
    // Without en_US, the first dictionary in the list is chosen.
    QTest::newRow("no en_US: the first") << QStringList {"nl", "sv_SE"} << ""
                                         << ""
                                         << "C"
                                         << "nl";
    // A locale with no exact match takes a variant of the same language and country.
    QTest::newRow("a variant for the locale") << QStringList {"de_DE_frami", "en_US"} << ""
                                              << ""
                                              << "de_DE"
                                              << "de_DE_frami";
    // With nothing installed, the result has an empty code, whatever was asked for.
    QTest::newRow("none installed") << QStringList {} << "fr"
                                    << "fr_FR"
                                    << "fr_FR"
                                    << "";
}

void TestSpelling::chooseDictionary()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, metadata);
    QFETCH(QString, lastChosen);
    QFETCH(QString, locale);
    QFETCH(QString, chosen);
    QList<DictionaryInfo> dictionaries;
    for (const QString &code : installed)
        dictionaries.append({code, code + ".dic", code + ".aff"});
    QCOMPARE(::chooseDictionary(dictionaries, metadata, lastChosen, locale).code, chosen);
}

void TestSpelling::displayNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("language and country") << "en_US"
                                          << "English (United States)";
    QTest::newRow("language only") << "nl"
                                   << "Dutch";
    // A variant is appended after a comma.
    QTest::newRow("with a variant") << "de_DE_frami"
                                    << "German (Germany), frami";
    // A code with no known language comes back unchanged.
    QTest::newRow("unknown code as it is") << "xx_YY"
                                           << "xx_YY";
}

void TestSpelling::displayNames()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(dictionaryDisplayName(code), name);
}

void TestSpelling::findDictionariesNeedsBothFiles()
{
    QTemporaryDir first;
    QTemporaryDir second;
    writeFixtureDictionary(first.path(), QStringLiteral("fr_FR"), "UTF-8", "a", {"mot"});
    writeFixtureDictionary(second.path(), QStringLiteral("fr_FR"), "UTF-8", "a", {"autre"});
    writeFixtureDictionary(second.path(), QStringLiteral("de_DE"), "UTF-8", "a", {"Wort"});
    // An empty .dic without its .aff must not be listed.
    QFile lone(second.filePath(QStringLiteral("it_IT.dic"))); // no .aff beside it
    QVERIFY(lone.open(QIODevice::WriteOnly));
    const QList<DictionaryInfo> found = findDictionaries({first.path(), second.path()});
    // fr_FR is in both folders but is listed once, and it_IT not at all.
    QCOMPARE(found.size(), 2);
    // The results come ordered by code, not by the folder they were found in.
    QCOMPARE(found.at(0).code, QStringLiteral("de_DE"));
    QCOMPARE(found.at(1).code, QStringLiteral("fr_FR"));
    // The fr_FR from the first folder wins over the one in the second.
    QCOMPARE(QFileInfo(found.at(1).dicPath).absolutePath(),
             QFileInfo(first.path()).absoluteFilePath());
}

void TestSpelling::spellingChoice_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("skipCaps");
    QTest::addColumn<QString>("language");
    // With no file, checking and skipping capitals are both on, and no language is set.
    QTest::newRow("no file: checking on") << QByteArray() << true << true << "";
    QTest::newRow("off and a language")
        << QByteArray("check: off\nlanguage: en_GB\n") << false << true << "en_GB";
    // "capitals: check" turns skipping capitals off.
    QTest::newRow("capitals checked") << QByteArray("capitals: check\n") << true << false << "";
    // Unknown lines are ignored, and CRLF line ends are accepted.
    QTest::newRow("CRLF and unknown lines")
        << QByteArray("size: 3\r\ncheck: off\r\nlanguage: de_DE\r\n") << false << true << "de_DE";
    // Only "off" turns checking off; any other value leaves it on.
    QTest::newRow("anything else is on") << QByteArray("check: maybe\n") << true << true << "";
}

void TestSpelling::spellingChoice()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, check);
    QFETCH(bool, skipCaps);
    QFETCH(QString, language);
    const SpellingChoice choice = parseSpellingChoice(bytes);
    QCOMPARE(choice.checkWhileTyping, check);
    QCOMPARE(choice.skipAllCaps, skipCaps);
    QCOMPARE(choice.language, language);
    // Writing the choice and reading it back must give the same choice.
    QCOMPARE(parseSpellingChoice(formatSpellingChoice(choice)), choice);
    // Stores the choice under the XDG_CONFIG_HOME set in initTestCase, and spellingChoice must
    // then read it back unchanged.
    QVERIFY(setSpellingChoice(choice));
    QCOMPARE(::spellingChoice(), choice);
}

// The checker is tested without a GUI; the event loop that qWaitFor and QSignalSpy::wait run is
// enough for its signals.
QTEST_GUILESS_MAIN(TestSpelling)
#include "tst_spelling.moc"
