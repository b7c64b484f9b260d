// Spell checking in the editor: loading a dictionary (time and memory), checking 1 MB and
// 10 MB of prose in the background with the longest event-loop stall meanwhile, and the
// keystroke -> character time with checking on and off; then words typed, each key timed until
// everything it set off (verdicts, the refresh of the blocks, the highlighting) is done.
// Figures only.
//
// The highlighter is the test suite's whole-block one (every block is prose): an upper bound
// for the checker's share, since the editor's highlighter hands it less text. With --markdown
// it is the editor's own (MarkdownHighlighter, which gives blocks off screen their look only
// when they are scrolled into view). --1mb leaves out 10 MB (10 KB and 1 MB are always measured).
// --emphasis puts a word of every sentence in *emphasis*: with the Markdown highlighter every
// paragraph then has formats whether checking is on or off, as most paragraphs of real Markdown do.
//   bench_spelling [--markdown] [--emphasis] [--1mb]

#include "../tests/spelling/wholeblockhighlighter.h"
#include "benchsupport.h"
#include "editor/editorspelling.h"
#include "editor/markdownhighlighter.h"
#include "editor/spellmarks.h"
#include "editor/spellrefresh.h"
#include "spelling/dictionaries.h"
#include "spelling/hunspellchecker.h"
#include "spelling/spellingwords.h"
#include "spelling/wordtokenizer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Words of the dictionary itself (its flags cut off), with about one in 30 misspelt by a
// swapped or dropped letter, in sentences and paragraphs of prose. With `emphasis`, the fourth
// word of every sentence is in *emphasis*, so that every paragraph has a format of its own
// with checking off as well.
QString prose(const DictionaryInfo &dictionary, qsizetype bytes, bool emphasis = false)
{
    QFile dic(dictionary.dicPath);
    QStringList words;
    if (dic.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = dic.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); i += 7) {
            const QString word = QString::fromUtf8(lines.at(i).split('/').value(0)).trimmed();
            if (word.size() > 2 && !word.at(0).isUpper())
                words << word;
        }
    }
    QRandomGenerator random(19);
    QString out;
    out.reserve(bytes);
    int inSentence = 0;
    int inParagraph = 0;
    while (out.size() < bytes) {
        QString word = words.at(random.bounded(words.size()));
        if (random.bounded(30) == 0 && word.size() > 3) {
            const int at = random.bounded(word.size() - 1);
            if (random.bounded(2))
                std::swap(word[at], word[at + 1]);
            else
                word.remove(at, 1);
        }
        if (inSentence == 0)
            word[0] = word.at(0).toUpper();
        if (emphasis && inSentence == 3)
            word = QLatin1Char('*') + word + QLatin1Char('*');
        out += word;
        if (++inSentence == 12) {
            out += QStringLiteral(". ");
            inSentence = 0;
            if (++inParagraph == 5) {
                out += QStringLiteral("\n\n");
                inParagraph = 0;
            }
        } else {
            out += QLatin1Char(' ');
        }
    }
    out.truncate(bytes);
    return out;
}

// The time of a key until its character is painted, and the CPU time the program's thread
// spent on it (on a shared machine the first also holds other programs' turns).
std::pair<double, double> keystroke(QPlainTextEdit *editor)
{
    const double cpu = threadCpuMs();
    QElapsedTimer t;
    t.start();
    QTest::keyClick(editor, Qt::Key_A);
    editor->viewport()->repaint();
    return {t.nsecsElapsed() / 1e6, threadCpuMs() - cpu};
}

// A key typed, from the key until everything it set off is done: the checker's verdicts, the
// refresh of the blocks holding a word found misspelt, the highlighter's background pass.
double keystrokeSettled(QPlainTextEdit *editor, Qt::Key key, const std::function<bool()> &settled)
{
    QElapsedTimer t;
    t.start();
    QTest::keyClick(editor, key);
    editor->viewport()->repaint();
    while (!settled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const DictionaryInfo english
        = matchDictionary(findDictionaries(dictionaryFolders()), QStringLiteral("en_US"));
    if (english.isNull()) {
        std::printf("no en_US dictionary installed: nothing to measure\n");
        return 0;
    }
    SpellingWords words({});

    // One dictionary: time to ready and what it adds to the resident memory.
    {
        const long before = residentKb();
        HunspellChecker checker(words);
        QElapsedTimer t;
        t.start();
        checker.setDictionary(english);
        (void)QTest::qWaitFor([&] { return checker.isActive(); }, 60000);
        std::printf("dictionary %s: ready in %lld ms, resident memory +%.1f MB\n",
                    qPrintable(english.code), t.elapsed(), (residentKb() - before) / 1024.0);
    }

    // QW_BENCH_CHECKER_ONLY=1: the checker alone on 1 MB of blocks, cold then warm, without
    // an editor.
    if (qEnvironmentVariableIsSet("QW_BENCH_CHECKER_ONLY")) {
        HunspellChecker checker(words);
        checker.setDictionary(english);
        (void)QTest::qWaitFor([&] { return checker.isActive(); }, 60000);
        const QString text = prose(english, 1 << 20);
        const QStringList blocks = text.split(QLatin1Char('\n'));
        {
            QElapsedTimer t;
            t.start();
            qsizetype n = 0;
            for (const QString &block : blocks)
                n += proseWords(block).size();
            std::printf("words alone: %lld words in %.1f ms\n", static_cast<long long>(n),
                        t.nsecsElapsed() / 1e6);
        }
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            for (const QString &block : blocks)
                checker.misspeltWords(block);
            std::printf("round %d: %.1f ms\n", round, t.nsecsElapsed() / 1e6);
            (void)QTest::qWaitFor([&] { return checker.isSettled(); }, 60000);
        }
        return 0;
    }

    const QStringList args = app.arguments();
    const bool markdown = args.contains(QStringLiteral("--markdown"));
    const bool emphasis = args.contains(QStringLiteral("--emphasis"));
    std::printf("highlighter: %s; %s\n", markdown ? "the editor's (Markdown)" : "whole blocks",
                emphasis ? "a word in emphasis in every sentence" : "plain prose");
    // 10 KB beside 1 MB tells what checking adds to a keystroke from what the document's size adds.
    QList<qsizetype> sizes {qsizetype(10) << 10, qsizetype(1) << 20};
    if (!args.contains(QStringLiteral("--1mb")))
        sizes << (qsizetype(10) << 20);
    for (const qsizetype size : sizes) {
        const QString text = prose(english, size, emphasis);
        for (const bool checking : {false, true}) {
            QPlainTextEdit editor;
            editor.setFont(QFont(QStringLiteral("Courier"), 14));
            editor.setLineWrapMode(QPlainTextEdit::WidgetWidth);
            editor.resize(600, 800);
            editor.show();
            EditorSpelling spelling(&editor, words, dictionaryFolders());
            spelling.chooseLanguage(english.code);
            spelling.setCheckWhileTyping(checking);
            HunspellChecker *checker = spelling.checker();
            if (checking)
                (void)QTest::qWaitFor([&] { return checker->isActive(); }, 60000);
            MarkdownHighlighter *highlighter = nullptr;
            if (markdown) {
                highlighter = new MarkdownHighlighter(&editor, checker);
                spelling.refresh()->setHighlighter(highlighter);
            } else {
                new WholeBlockHighlighter(editor.document(), checker);
            }

            LatenessProbe probe(5);
            QElapsedTimer t;
            t.start();
            editor.setPlainText(text);
            const double open = t.nsecsElapsed() / 1e6;
            // The open is one call (the editor and its highlighter); the checking after it runs
            // between events, where the probe sees it.
            probe.start();
            (void)QTest::qWaitFor(
                [&] {
                    return checker->isSettled() && spelling.refresh()->isIdle()
                        && (!highlighter || highlighter->isSettled());
                },
                600000);
            const double checked = t.nsecsElapsed() / 1e6;
            const double stall = probe.stop();
            const double stallCpu = probe.worstCpu();

            int marked = 0;
            for (QTextBlock b = editor.document()->firstBlock(); b.isValid(); b = b.next())
                marked += int(SpellMarks::of(b).size());

            // Keys in the middle of the document.
            QTextCursor middle(editor.document());
            middle.setPosition(int(text.size() / 2));
            editor.setTextCursor(middle);
            editor.centerCursor();
            QList<double> keys;
            QList<double> keysCpu;
            for (int i = 0; i < 40; ++i) {
                const auto [wall, cpu] = keystroke(&editor);
                keys << wall;
                keysCpu << cpu;
                QCoreApplication::processEvents();
            }
            // Words typed ("aaaaaa "), each key until what it set off is done: a word finished
            // is asked about, found misspelt, and the blocks holding it are highlighted again.
            const auto settled = [&] {
                return checker->isSettled() && spelling.refresh()->isIdle()
                    && (!highlighter || highlighter->isSettled());
            };
            QList<double> settledKeys;
            for (int i = 1; i <= 35; ++i)
                settledKeys << keystrokeSettled(&editor, i % 7 ? Qt::Key_A : Qt::Key_Space,
                                                settled);
            std::printf("%4lld KB, checking %-3s: open %.0f ms; checked in the background after "
                        "%.0f ms, longest event-loop stall meanwhile %.1f ms (CPU %.1f ms); %d "
                        "marks; keystroke -> character median %.2f ms (CPU %.2f ms), worst %.2f "
                        "ms; typing words, keystroke -> all it set off done median %.2f ms, worst "
                        "%.2f ms\n",
                        static_cast<long long>(size / 1024), checking ? "on" : "off", open,
                        checking ? checked : 0.0, checking ? stall : 0.0, checking ? stallCpu : 0.0,
                        marked, median(keys), median(keysCpu),
                        *std::max_element(keys.begin(), keys.end()), median(settledKeys),
                        *std::max_element(settledKeys.begin(), settledKeys.end()));
        }
    }
    return 0;
}
