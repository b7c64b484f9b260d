/*
 * Checks prose against a Hunspell dictionary, keeping slow work on a worker thread.
 * HunspellChecker keeps a verdict for each word it has seen and queues unknown words and
 * dictionary loads into an Engine it shares with the worker. The worker loads the dictionary,
 * checks the words and posts the results back to the owner's thread through queued invokeMethod
 * calls. Each setDictionary raises a generation number, and results tagged with an older one are
 * dropped. queueMutex guards the requests, and dictionaryMutex guards the Hunspell object and
 * codec, which isMisspelt and suggestions also use from the owner's thread.
 */
#include "spelling/hunspellchecker.h"

#include "spelling/dictionarycodec.h"
#include "spelling/spellingwords.h"
#include "spelling/wordtokenizer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <hunspell.hxx>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// Words checked under one hold of the dictionary, so that the context menu's suggestions
// never wait long for the worker.
constexpr qsizetype kChunk = 256;
// The checking one burst of blocks may take (ms); the rest of the burst waits for a refresh.
constexpr qint64 kBurstBudget = 20;
// The worker hands its verdicts over at least this often (ms) while it has words to check.
constexpr qint64 kHandOverInterval = 40;

QString withPlainApostrophes(QString word)
{
    // Dictionaries spell "don't" with U+0027; prose often has the typographic U+2019.
    word.replace(QChar(0x2019), QLatin1Char('\''));
    return word;
}

} // namespace

// The dictionary and the worker thread that consults it. Shared with the worker so that
// nothing it touches goes away under it.
struct HunspellChecker::Engine
{
    HunspellChecker *owner = nullptr;

    // What the worker is asked to do, under queueMutex.
    QMutex queueMutex;
    QWaitCondition wake;
    bool stop = false;
    // A dictionary waiting to be loaded; the worker takes it and resets it, and a newer request
    // made before that replaces it.
    std::optional<DictionaryInfo> load;
    // Copied from the owner's m_generation by requestLoad; the worker compares it with the
    // generation a batch was taken under, to abandon stale work.
    quint64 generation = 0; // of the dictionary asked for last
    QStringList words;

    // The dictionary, under dictionaryMutex.
    QMutex dictionaryMutex;
    std::unique_ptr<Hunspell> hunspell;
    std::optional<DictionaryCodec> codec;
    // The generation of the dictionary now in `hunspell`; callers on the owner's thread ask the
    // dictionary only when this equals m_generation.
    quint64 loadedGeneration = 0;

    std::thread thread;

    // Called with dictionaryMutex held. With no dictionary or codec, every word counts as correct.
    bool spellLocked(const QString &word) const
    {
        if (!hunspell || !codec)
            return true;
        const std::optional<std::string> bytes = codec->encode(withPlainApostrophes(word));
        // A character the dictionary's encoding lacks: the word cannot be in it.
        if (!bytes)
            return false;
        return hunspell->spell(*bytes);
    }

    void run();
    void loadDictionary(const DictionaryInfo &dictionary, quint64 generation);
    void checkWords(QStringList batch, quint64 generation);
};

void HunspellChecker::Engine::run()
{
    for (;;) {
        QMutexLocker lock(&queueMutex);
        // Sleeps until a stop, a load or words arrive; the loop also covers spurious wakeups.
        while (!stop && !load && words.isEmpty())
            wake.wait(&queueMutex);
        if (stop)
            return;
        // Read under the same lock as the request, so the load or batch is tagged with the
        // generation current when it was taken.
        const quint64 asked = generation;
        if (load) {
            const DictionaryInfo dictionary = *load;
            load.reset();
            lock.unlock();
            // A load is served before any words, and the mutex is released first so the owner can
            // queue more requests during the slow load.
            loadDictionary(dictionary, asked);
            continue;
        }
        QStringList batch;
        batch.swap(words);
        lock.unlock();
        checkWords(std::move(batch), asked);
    }
}

void HunspellChecker::Engine::loadDictionary(const DictionaryInfo &dictionary, quint64 asked)
{
    QString failure;
    std::optional<DictionaryCodec> newCodec;
    std::unique_ptr<Hunspell> newHunspell;
    QFile aff(dictionary.affPath);
    if (!aff.open(QIODevice::ReadOnly)) {
        failure = aff.errorString();
    } else if (!QFile(dictionary.dicPath).open(QIODevice::ReadOnly)) {
        failure = QFile(dictionary.dicPath).errorString();
    } else {
        const QByteArray encoding = affEncoding(aff.read(256 * 1024));
        newCodec = DictionaryCodec::forEncoding(encoding);
        if (!newCodec) {
            failure = QStringLiteral("its encoding, %1, cannot be converted here")
                          .arg(QString::fromLatin1(encoding));
        } else {
            // Built only after both files open and the encoding converts; on any failure
            // newHunspell stays empty.
            newHunspell
                = std::make_unique<Hunspell>(QFile::encodeName(dictionary.affPath).constData(),
                                             QFile::encodeName(dictionary.dicPath).constData());
        }
    }
    {
        QMutexLocker lock(&dictionaryMutex);
        // Installed even when empty, so after a failed load no earlier dictionary stays in use,
        // and loadedGeneration still moves to `asked`.
        hunspell = std::move(newHunspell);
        codec = std::move(newCodec);
        loadedGeneration = asked;
    }
    QMetaObject::invokeMethod(
        owner,
        [owner = owner, asked, failure] {
            // Runs on the owner's thread, where a result for a dictionary replaced since the
            // request is ignored.
            if (asked != owner->m_generation)
                return;
            owner->m_failure = failure;
            owner->setState(failure.isEmpty() ? State::Ready : State::Failed);
            Q_EMIT owner->dictionaryLoaded();
        },
        Qt::QueuedConnection);
}

void HunspellChecker::Engine::checkWords(QStringList batch, quint64 asked)
{
    QHash<QString, bool> verdicts;
    QElapsedTimer sinceHandOver;
    sinceHandOver.start();
    // Posts a copy of the verdicts gathered so far, then empties the map and restarts the timer;
    // with nothing gathered it does nothing.
    const auto handOver = [&] {
        if (verdicts.isEmpty())
            return;
        QMetaObject::invokeMethod(
            owner, [owner = owner, asked, verdicts] { owner->applyVerdicts(asked, verdicts); },
            Qt::QueuedConnection);
        verdicts.clear();
        sinceHandOver.restart();
    };
    for (qsizetype from = 0; from < batch.size(); from += kChunk) {
        {
            QMutexLocker lock(&queueMutex);
            // Checked before each chunk of 256 words, so a stop or a new dictionary abandons the
            // rest of the batch within one chunk.
            if (stop || generation != asked)
                return; // a new dictionary: these words will be asked again
        }
        QMutexLocker lock(&dictionaryMutex);
        // The batch is checked only against the dictionary it was taken for; otherwise the rest is
        // dropped unchecked.
        if (loadedGeneration != asked)
            return;
        const qsizetype to = qMin(from + kChunk, batch.size());
        for (qsizetype i = from; i < to; ++i)
            verdicts.insert(batch.at(i), spellLocked(batch.at(i)));
        // Released after each chunk, so isMisspelt and suggestions on the owner's thread wait at
        // most one chunk.
        lock.unlock();
        if (sinceHandOver.elapsed() >= kHandOverInterval)
            handOver();
    }
    // Hands over whatever is left, so every word of a completed batch reaches applyVerdicts.
    handOver();
}

HunspellChecker::HunspellChecker(SpellingWords &words, QObject *parent)
    : QObject(parent), m_words(words), m_engine(std::make_shared<Engine>())
{
    m_engine->owner = this;
    // The thread's lambda holds its own copy of the shared pointer, so the Engine lives as long as
    // the thread runs.
    m_engine->thread = std::thread([engine = m_engine] { engine->run(); });
    connect(&m_words, &SpellingWords::wordAccepted, this, &HunspellChecker::acceptWord);
}

HunspellChecker::~HunspellChecker()
{
    {
        // Sets stop and wakes the worker under the queue mutex; stop is read only between a load
        // and a chunk, so the join waits for the work in progress.
        QMutexLocker lock(&m_engine->queueMutex);
        m_engine->stop = true;
        m_engine->wake.wakeAll();
    }
    m_engine->thread.join();
}

bool HunspellChecker::isActive() const
{
    return m_enabled && m_state == State::Ready;
}

// activeChanged fires only when isActive() flips, so going from Loading to Failed emits nothing.
void HunspellChecker::setState(State state)
{
    const bool wasActive = isActive();
    m_state = state;
    if (isActive() != wasActive)
        Q_EMIT activeChanged(isActive());
}

void HunspellChecker::setEnabled(bool enabled)
{
    const bool wasActive = isActive();
    m_enabled = enabled;
    if (isActive() != wasActive)
        Q_EMIT activeChanged(isActive());
}

void HunspellChecker::setSkipAllCaps(bool skip)
{
    if (skip == m_skipAllCaps)
        return;
    m_skipAllCaps = skip;
    if (isActive()) {
        // Every block may have words to mark or unmark now.
        Q_EMIT activeChanged(false);
        Q_EMIT activeChanged(true);
    }
}

void HunspellChecker::setDictionary(const DictionaryInfo &dictionary)
{
    // A repeat of the current dictionary is ignored unless the state is NoDictionary; a null
    // dictionary set at the start therefore still goes through and raises the generation.
    if (dictionary == m_dictionary && m_state != State::NoDictionary)
        return;
    m_dictionary = dictionary;
    m_failure.clear();
    m_verdicts.clear();
    m_asked.clear();
    // Raising the generation makes every pending worker result for the old dictionary stale, so
    // the load callback and applyVerdicts discard it.
    ++m_generation;
    requestLoad();
    // A null dictionary queues no load, so the old Hunspell object is dropped here, under
    // dictionaryMutex because the worker may be using it.
    if (dictionary.isNull()) {
        QMutexLocker lock(&m_engine->dictionaryMutex);
        m_engine->hunspell.reset();
        m_engine->codec.reset();
    }
    setState(dictionary.isNull() ? State::NoDictionary : State::Loading);
}

void HunspellChecker::requestLoad()
{
    QMutexLocker lock(&m_engine->queueMutex);
    m_engine->generation = m_generation;
    m_engine->words.clear();
    // While loading is held the request is cleared, and setLoadingHeld(false) calls this again.
    if (m_dictionary.isNull() || m_loadingHeld)
        m_engine->load.reset();
    else
        m_engine->load = m_dictionary;
    m_engine->wake.wakeAll();
}

void HunspellChecker::setLoadingHeld(bool held)
{
    if (held == m_loadingHeld)
        return;
    m_loadingHeld = held;
    // Released while the chosen dictionary waits: it is loaded now, as if just chosen.
    if (!held && m_state == State::Loading)
        requestLoad();
}

HunspellChecker::Verdict HunspellChecker::verdictOf(const QString &word, QStringList &unknown) const
{
    // Most words are known and correct: one lookup. The word lists are asked only about words
    // the dictionary does not hold.
    const auto found = m_verdicts.constFind(word);
    // A correct verdict returns at once; only a misspelt or unknown word is then checked against
    // the word lists.
    if (found != m_verdicts.constEnd() && *found)
        return Verdict::Correct;
    if (m_words.accepts(word))
        return Verdict::Correct;
    // Without a verdict and not accepted, the word is collected for the worker and taken as
    // correct until an answer arrives.
    if (found == m_verdicts.constEnd()) {
        unknown.append(word);
        return Verdict::Unknown;
    }
    return Verdict::Misspelt;
}

QList<SpellChecker::Word> HunspellChecker::misspeltWords(QStringView prose) const
{
    if (!isActive())
        return {};
    // The first call in an event starts the burst and its timer; later calls in the same burst
    // give up once 20 ms have passed and record the skip for endBurst.
    if (!m_inBurst) {
        const_cast<HunspellChecker *>(this)->startBurst();
    } else if (m_burst.elapsed() > kBurstBudget) {
        m_skipped = true;
        return {};
    }
    QList<Word> misspelt;
    QStringList unknown;
    for (const Word &word : proseWords(prose, m_skipAllCaps)) {
        const QString text = prose.mid(word.start, word.length).toString();
        const Verdict whole = verdictOf(text, unknown);
        if (whole == Verdict::Correct)
            continue;
        const QList<Word> parts = hyphenParts(text);
        // A single part means no split, so the word is marked whole or not at all.
        if (parts.size() == 1) {
            if (whole == Verdict::Misspelt)
                misspelt.append(word);
            continue;
        }
        // A hyphenated word the dictionary does not hold whole: its parts are marked one by
        // one ("well-knwn" marks "knwn"). They are asked along with the whole.
        for (const Word &part : parts) {
            const QStringView partText = QStringView(text).mid(part.start, part.length);
            for (const Word &inner : proseWords(partText, m_skipAllCaps)) {
                const QString innerText = partText.mid(inner.start, inner.length).toString();
                // Parts are marked only once the whole word is known to be misspelt. While the
                // whole is unknown, its parts are still collected, so everything is asked in one
                // go. For "well-knwn", only "knwn" is marked, at word.start + part.start +
                // inner.start.
                if (verdictOf(innerText, unknown) == Verdict::Misspelt
                    && whole == Verdict::Misspelt)
                    misspelt.append({word.start + part.start + inner.start, inner.length});
            }
        }
    }
    QStringList toAsk;
    for (const QString &word : std::as_const(unknown)) {
        // m_asked keeps a word from being queued again while its verdict is pending, however many
        // blocks contain it.
        if (!m_asked.contains(word)) {
            m_asked.insert(word);
            toAsk.append(word);
        }
    }
    if (!toAsk.isEmpty()) {
        QMutexLocker lock(&m_engine->queueMutex);
        m_engine->words.append(toAsk);
        m_engine->wake.wakeAll();
    }
    return misspelt;
}

bool HunspellChecker::isMisspelt(QStringView word) const
{
    if (!isActive())
        return false;
    const QString text = word.toString();
    QStringList unknown;
    const Verdict cached = verdictOf(text, unknown);
    if (cached != Verdict::Unknown)
        return cached == Verdict::Misspelt;
    // Without a cached verdict the dictionary is asked here, waiting at most for the worker's
    // current chunk, and the answer is cached.
    QMutexLocker lock(&m_engine->dictionaryMutex);
    // While the current dictionary has not loaded yet, nothing is asked and the word counts as
    // correct.
    if (m_engine->loadedGeneration != m_generation)
        return false;
    const bool correct = m_engine->spellLocked(text);
    m_verdicts.insert(text, correct);
    return !correct;
}

void HunspellChecker::checkNow(QStringView prose) const
{
    if (!isActive())
        return;
    // isMisspelt() asks the dictionary about a word without a verdict and keeps the answer.
    for (const Word &word : proseWords(prose, m_skipAllCaps)) {
        const QStringView text = prose.mid(word.start, word.length);
        isMisspelt(text);
        const QList<Word> parts = hyphenParts(text);
        if (parts.size() == 1)
            continue;
        for (const Word &part : parts) {
            const QStringView partText = text.mid(part.start, part.length);
            for (const Word &inner : proseWords(partText, m_skipAllCaps))
                isMisspelt(partText.mid(inner.start, inner.length));
        }
    }
}

QStringList HunspellChecker::suggestions(const QString &word, int count) const
{
    if (!isActive() || count <= 0)
        return {};
    std::vector<std::string> found;
    QStringList result;
    {
        QMutexLocker lock(&m_engine->dictionaryMutex);
        if (m_engine->loadedGeneration != m_generation || !m_engine->hunspell)
            return {};
        const std::optional<std::string> bytes
            = m_engine->codec->encode(withPlainApostrophes(word));
        if (!bytes)
            return {};
        found = m_engine->hunspell->suggest(*bytes);
        for (const std::string &suggestion : found) {
            QString text = m_engine->codec->decode(suggestion);
            // When the asked word used U+2019, plain apostrophes in each suggestion are turned
            // back into it.
            if (word.contains(QChar(0x2019)))
                text.replace(QLatin1Char('\''), QChar(0x2019));
            // Empty and repeated suggestions (different bytes that decode to the same text) are
            // dropped, and the loop stops once `count` are kept.
            if (!text.isEmpty() && !result.contains(text))
                result.append(text);
            if (result.size() == count)
                break;
        }
    }
    return result;
}

void HunspellChecker::startBurst()
{
    if (!m_inBurst) {
        m_inBurst = true;
        // endBurst runs when control returns to the event loop, so all blocks asked within one
        // event share a burst; a repeat call only restarts the timer, giving a fresh budget.
        QMetaObject::invokeMethod(this, &HunspellChecker::endBurst, Qt::QueuedConnection);
    }
    m_burst.start();
}

void HunspellChecker::endBurst()
{
    m_inBurst = false;
    if (!m_skipped)
        return;
    m_skipped = false;
    if (isActive())
        Q_EMIT blocksSkipped();
}

void HunspellChecker::applyVerdicts(quint64 generation, const QHash<QString, bool> &verdicts)
{
    if (generation != m_generation)
        return;
    QSet<QString> changed;
    for (auto it = verdicts.constBegin(); it != verdicts.constEnd(); ++it) {
        // Answered words leave m_asked, which lets isSettled() become true.
        m_asked.remove(it.key());
        m_verdicts.insert(it.key(), it.value());
        // Until now the word was taken as correct: only a misspelt one changes what is shown.
        if (!it.value())
            changed.insert(it.key());
    }
    if (!changed.isEmpty() && isActive())
        Q_EMIT verdictsChanged(changed);
}

void HunspellChecker::acceptWord(const QString &word)
{
    QSet<QString> changed {word};
    // For a word that starts in lower case, the form with a capital first letter is reported as
    // well, so "quill" also names "Quill".
    if (!word.isEmpty() && word.at(0).isLower()) {
        QString capital = word;
        capital[0] = word.at(0).toUpper();
        changed.insert(capital);
    }
    if (isActive())
        Q_EMIT verdictsChanged(changed);
}
