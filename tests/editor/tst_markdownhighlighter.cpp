#include "editor/markdownhighlighter.h"
#include "editor/spellmarks.h"
#include "spelling/spellchecker.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

// The highlighter on a real editor: what it shows, what it hands the spell checker, and how it
// keeps up with edits and big documents without pretending the text changed.
class TestMarkdownHighlighter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void proseRunsGoToTheSpellChecker();
    void misspeltWordShowsOverItsOtherFormat();
    void highlightingIsNoChangeOfText();
    void typingStillSaysItChangedTheText();
    void bigDocumentFirstScreenAtOnceRestLater();
    void fenceOpenedAtTheTopReachesTheEnd();
    void underlineMakesTheLineAboveAHeading();
    void newDictionaryRechecksEverything();
    void linesScrolledIntoViewGetTheirLook();
    void blockAskedFromOutsideGetsItsMarks();
    void askFromOutsideTouchesOnlyItsBlock();
    void wordBeingTypedIsCheckedWhenFinished_data();
    void wordBeingTypedIsCheckedWhenFinished();
    void markedWordIsUnmarkedOnlyWhileTypedIn();
    void editsThatAreNotTypingAreCheckedAtOnce();
    void typingAWordAsksAboutNothingElse();
    void marksAreNoFormats();
    void marksOutliveTheBlocksHighlighting();
    void marksArePaintedUnderTheirWords_data();
    void marksArePaintedUnderTheirWords();
    void marksFollowScrollingAndTheFont();

private:
    QPlainTextEdit *m_editor = nullptr;
};

namespace {

// Says that the words of `wrong` are misspelt, and notes every run it is asked about.
class FakeSpellChecker : public SpellChecker
{
public:
    QStringList wrong;
    mutable QStringList asked;
    bool active = true;

    bool isActive() const override { return active; }
    QList<Word> misspeltWords(QStringView prose) const override
    {
        asked << prose.toString();
        QList<Word> found;
        static const QRegularExpression word(QStringLiteral("\\w+"));
        auto it = word.globalMatch(prose);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (wrong.contains(m.captured()))
                found.append({m.capturedStart(), m.capturedLength()});
        }
        return found;
    }
};

// The format the highlighter gave character `pos` of line `line`.
QTextCharFormat formatAt(QPlainTextEdit *editor, int line, int pos)
{
    const QTextBlock block = editor->document()->findBlockByNumber(line);
    QTextCharFormat format;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (pos >= range.start && pos < range.start + range.length)
            format = range.format;
    }
    return format;
}

bool isCode(QPlainTextEdit *editor, int line)
{
    return formatAt(editor, line, 0).foreground()
        == HighlightTheme::fromPalette(editor->palette()).format(SpanKind::Code).foreground();
}

// The misspelt ranges (start, length) of line `line`.
QList<QPair<int, int>> marksOf(QPlainTextEdit *editor, int line)
{
    QList<QPair<int, int>> marks;
    for (const SpellMarks::Mark &mark : SpellMarks::of(editor->document()->findBlockByNumber(line)))
        marks.append({mark.start, mark.length});
    return marks;
}

// Character `pos` of line `line` is in a word marked misspelt.
bool isMarked(QPlainTextEdit *editor, int line, int pos)
{
    const QList<QPair<int, int>> marks = marksOf(editor, line);
    return std::any_of(marks.begin(), marks.end(), [pos](const QPair<int, int> &mark) {
        return pos >= mark.first && pos < mark.first + mark.second;
    });
}

// Types `keys` into `editor` one key at a time; '<' is Backspace, '>' is Delete.
void typeKeys(QPlainTextEdit *editor, const QString &keys)
{
    for (const QChar key : keys) {
        if (key == QLatin1Char('<'))
            QTest::keyClick(editor, Qt::Key_Backspace);
        else if (key == QLatin1Char('>'))
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, QString(key));
    }
}

void moveCaret(QPlainTextEdit *editor, int position)
{
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(position);
    editor->setTextCursor(cursor);
}

// Scrolls `editor` so that line `line` is on screen (the caret goes there).
void scrollTo(QPlainTextEdit *editor, int line)
{
    editor->setTextCursor(QTextCursor(editor->document()->findBlockByNumber(line)));
}

QString lines(int count, const QString &line)
{
    QStringList out;
    for (int n = 0; n < count; ++n)
        out << line;
    return out.join(QLatin1Char('\n'));
}

// The pixels of `image` in `area` that are the spelling marks' red (a wave is drawn smoothed:
// its pixels are red on the white page, nothing else the tests show is).
int redPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110)
                ++count;
        }
    }
    return count;
}

// What the editor shows now, painted as on screen.
QImage shown(QPlainTextEdit *editor)
{
    return editor->viewport()->grab().toImage();
}

// The band under a stretch where its wave is drawn.
QRect waveBand(const SpellMarkStretch &stretch)
{
    return QRectF(stretch.x, stretch.baseline, stretch.width, stretch.font.descent + 1)
        .toAlignedRect();
}

} // namespace

void TestMarkdownHighlighter::init()
{
    m_editor = new QPlainTextEdit;
    m_editor->resize(600, 400);
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor));
}

void TestMarkdownHighlighter::cleanup()
{
    delete m_editor;
}

void TestMarkdownHighlighter::proseRunsGoToTheSpellChecker()
{
    FakeSpellChecker spelling;
    auto *highlighter = new MarkdownHighlighter(m_editor, &spelling);
    m_editor->setPlainText(QStringLiteral("Title: Teh Doc\n\nSome teh words `teh code` and "
                                          "http://teh.org\n```\nteh\n```\n# A teh [^teh]"));
    QTRY_VERIFY(highlighter->isSettled());
    QCOMPARE(spelling.asked, (QStringList {"Teh Doc", "Some teh words", "and", "A teh"}));
}

void TestMarkdownHighlighter::misspeltWordShowsOverItsOtherFormat()
{
    FakeSpellChecker spelling;
    spelling.wrong = {QStringLiteral("teh")};
    auto *highlighter = new MarkdownHighlighter(m_editor, &spelling);
    m_editor->setPlainText(QStringLiteral("Some teh words `teh`\n# A teh heading"));
    QTRY_VERIFY(highlighter->isSettled());
    QVERIFY(isMarked(m_editor, 0, 5));
    QVERIFY(!isMarked(m_editor, 0, 0)); // "Some"
    QVERIFY(!isMarked(m_editor, 0, 16)); // code
    // The heading keeps its look under the mark.
    QVERIFY(isMarked(m_editor, 1, 4));
    QCOMPARE(formatAt(m_editor, 1, 4).fontWeight(), int(QFont::Bold));

    // Checking off: nothing underlined once the text is highlighted again.
    spelling.active = false;
    highlighter->rehighlightEverything();
    QTRY_VERIFY(highlighter->isSettled());
    QVERIFY(!isMarked(m_editor, 0, 5));
}

void TestMarkdownHighlighter::highlightingIsNoChangeOfText()
{
    // The live preview, the save tick and the title follow textChanged and the modified state:
    // colouring the text, now or in the background, is neither.
    auto *highlighter = new MarkdownHighlighter(m_editor);
    m_editor->setPlainText(lines(5000, QStringLiteral("# heading *with* `code`")));
    QSignalSpy changes(m_editor, &QPlainTextEdit::textChanged);
    QSignalSpy settled(highlighter, &MarkdownHighlighter::settled);
    QVERIFY(settled.wait(20000));
    QCOMPARE(changes.count(), 0);
    QVERIFY(!m_editor->document()->isModified());
    QCOMPARE(m_editor->document()->availableUndoSteps(), 0);
}

void TestMarkdownHighlighter::typingStillSaysItChangedTheText()
{
    // Highlighting inside the edit's own change must not swallow the edit's signals: the
    // title's marker and the recovery copy follow them.
    auto *highlighter = new MarkdownHighlighter(m_editor);
    m_editor->setPlainText(QStringLiteral("# Title\n\ntext"));
    m_editor->document()->setModified(false);
    QTRY_VERIFY(highlighter->isSettled());
    QSignalSpy modified(m_editor->document(), &QTextDocument::modificationChanged);
    QSignalSpy changed(m_editor, &QPlainTextEdit::textChanged);
    m_editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(m_editor, QStringLiteral("*x*"));
    QCOMPARE(modified.count(), 1);
    // Each key says so, and at most once more for its highlighting, as QSyntaxHighlighter
    // itself does.
    QVERIFY2(changed.count() >= 3 && changed.count() <= 6,
             qPrintable(QString::number(changed.count())));
    QCOMPARE(formatAt(m_editor, 2, 5).fontItalic(), true);
}

void TestMarkdownHighlighter::bigDocumentFirstScreenAtOnceRestLater()
{
    auto *highlighter = new MarkdownHighlighter(m_editor);
    const int count = 200000;
    m_editor->setPlainText(lines(count, QStringLiteral("    indented code after a blank line")));
    // The top is highlighted before setPlainText returns; the end waits its turn.
    QVERIFY(isCode(m_editor, 0));
    QVERIFY(isCode(m_editor, 10));
    QVERIFY(!isCode(m_editor, count - 1));
    QVERIFY(!highlighter->isSettled());
    QSignalSpy settled(highlighter, &MarkdownHighlighter::settled);
    QVERIFY(settled.wait(60000));
    // Off screen a line waits for its look; shown, it has it before anything is painted.
    const QTextBlock last = m_editor->document()->lastBlock();
    QVERIFY(!highlighter->hasLook(last));
    scrollTo(m_editor, count - 1);
    QVERIFY(highlighter->hasLook(last));
    QVERIFY(isCode(m_editor, count - 1));
}

void TestMarkdownHighlighter::fenceOpenedAtTheTopReachesTheEnd()
{
    auto *highlighter = new MarkdownHighlighter(m_editor);
    const int count = 50000;
    m_editor->setPlainText(QStringLiteral("text\n") + lines(count, QStringLiteral("plain words")));
    QTRY_VERIFY_WITH_TIMEOUT(highlighter->isSettled(), 20000);
    QVERIFY(!isCode(m_editor, count));

    QTextCursor cursor(m_editor->document());
    cursor.insertText(QStringLiteral("```\n"));
    QVERIFY(isCode(m_editor, 1)); // at once
    QTRY_VERIFY_WITH_TIMEOUT(highlighter->isSettled(), 20000);
    const QTextBlock last = m_editor->document()->lastBlock();
    QVERIFY(highlighter->isInsideFence(last)); // the state, though off screen
    scrollTo(m_editor, count);
    QVERIFY(isCode(m_editor, count));

    // Closed again a little further down: the lines after the closing fence are text again.
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, 3);
    cursor.insertText(QStringLiteral("```\n"));
    QTRY_VERIFY_WITH_TIMEOUT(highlighter->isSettled(), 20000);
    QVERIFY(!highlighter->isInsideFence(last));
    QVERIFY(!isCode(m_editor, count + 1)); // on screen
    scrollTo(m_editor, 0);
    QVERIFY(isCode(m_editor, 2));
    QVERIFY(!isCode(m_editor, 5));
}

void TestMarkdownHighlighter::underlineMakesTheLineAboveAHeading()
{
    auto *highlighter = new MarkdownHighlighter(m_editor);
    m_editor->setPlainText(QStringLiteral("Title\n"));
    QTRY_VERIFY(highlighter->isSettled());
    QVERIFY(formatAt(m_editor, 0, 0).fontWeight() != QFont::Bold);
    m_editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(m_editor, QStringLiteral("==="));
    QCOMPARE(formatAt(m_editor, 0, 0).fontWeight(), int(QFont::Bold));
    QTest::keyClick(m_editor, Qt::Key_Backspace);
    QTest::keyClick(m_editor, Qt::Key_Backspace);
    QTest::keyClick(m_editor, Qt::Key_Backspace);
    QVERIFY(formatAt(m_editor, 0, 0).fontWeight() != QFont::Bold);
}

void TestMarkdownHighlighter::newDictionaryRechecksEverything()
{
    auto *highlighter = new MarkdownHighlighter(m_editor);
    m_editor->setPlainText(lines(3000, QStringLiteral("a colour word")));
    QTRY_VERIFY_WITH_TIMEOUT(highlighter->isSettled(), 20000);
    QVERIFY(!isMarked(m_editor, 2999, 3));
    FakeSpellChecker american;
    american.wrong = {QStringLiteral("colour")};
    highlighter->setSpellChecker(&american);
    QVERIFY(isMarked(m_editor, 0, 3)); // on screen: at once
    QTRY_VERIFY_WITH_TIMEOUT(highlighter->isSettled(), 20000);
    scrollTo(m_editor, 2999); // the rest when shown
    QVERIFY(isMarked(m_editor, 2999, 3));
    highlighter->setSpellChecker(nullptr);
}

void TestMarkdownHighlighter::linesScrolledIntoViewGetTheirLook()
{
    // A page at a time through a document whose lines depend on the ones above them: every
    // line shown has the look of its place (code inside the fences, a heading outside).
    auto *highlighter = new MarkdownHighlighter(m_editor);
    QStringList text;
    for (int section = 0; section < 400; ++section)
        text << QStringLiteral("# Heading %1").arg(section) << QStringLiteral("```")
             << QStringLiteral("# not a heading") << QStringLiteral("```");
    m_editor->setPlainText(text.join(QLatin1Char('\n')));
    QTRY_VERIFY_WITH_TIMEOUT(highlighter->isSettled(), 20000);
    const auto headingAt = [this](int line) {
        return formatAt(m_editor, line, 3).fontWeight() == QFont::Bold;
    };
    for (int top = 0; top < text.size(); top += 97) {
        m_editor->verticalScrollBar()->setValue(top);
        const int first = m_editor->cursorForPosition(QPoint(0, 0)).blockNumber();
        const int shown
            = m_editor->cursorForPosition(QPoint(0, m_editor->viewport()->height())).blockNumber();
        QVERIFY(shown > first);
        for (int line = first; line <= shown; ++line) {
            const bool inFence = line % 4 == 2;
            QVERIFY2(highlighter->hasLook(m_editor->document()->findBlockByNumber(line)),
                     qPrintable(QString::number(line)));
            QCOMPARE(isCode(m_editor, line), inFence);
            QCOMPARE(headingAt(line), line % 4 == 0);
        }
    }
}

void TestMarkdownHighlighter::blockAskedFromOutsideGetsItsMarks()
{
    // The checker's answer for a word changed (its verdict came back from the worker): the
    // blocks holding it are asked for again with QSyntaxHighlighter::rehighlightBlock().
    FakeSpellChecker spelling;
    auto *highlighter = new MarkdownHighlighter(m_editor, &spelling);
    m_editor->setPlainText(lines(3000, QStringLiteral("a colour word")));
    QTRY_VERIFY_WITH_TIMEOUT(highlighter->isSettled(), 20000);
    spelling.wrong = {QStringLiteral("colour")};
    QTextDocument *document = m_editor->document();

    // On screen: marked at once, and only the block asked for.
    highlighter->rehighlightBlock(document->findBlockByNumber(1));
    QVERIFY(isMarked(m_editor, 1, 3));
    QVERIFY(!isMarked(m_editor, 2, 3));

    // Off screen: when it is shown.
    highlighter->rehighlightBlock(document->findBlockByNumber(2000));
    QVERIFY(!highlighter->hasLook(document->findBlockByNumber(2000)));
    scrollTo(m_editor, 2000);
    QVERIFY(isMarked(m_editor, 2000, 3));
}

void TestMarkdownHighlighter::askFromOutsideTouchesOnlyItsBlock()
{
    // QSyntaxHighlighter goes on to the next block whenever a block's user state changes; an
    // outside request must not set off a walk through every block that has its look.
    auto *highlighter = new MarkdownHighlighter(m_editor);
    const int count = 600;
    m_editor->setPlainText(lines(count, QStringLiteral("words and words")));
    QTRY_VERIFY_WITH_TIMEOUT(highlighter->isSettled(), 20000);
    for (int line = 0; line < count; line += 10)
        scrollTo(m_editor, line);
    scrollTo(m_editor, count - 1);
    scrollTo(m_editor, 0);
    QTextDocument *document = m_editor->document();
    for (int line = 0; line < count; ++line)
        QVERIFY2(highlighter->hasLook(document->findBlockByNumber(line)),
                 qPrintable(QString::number(line)));

    highlighter->rehighlightBlock(document->findBlockByNumber(300));
    QVERIFY(!highlighter->hasLook(document->findBlockByNumber(300)));
    for (int line = 301; line < count; ++line)
        QVERIFY2(highlighter->hasLook(document->findBlockByNumber(line)),
                 qPrintable(QString::number(line)));
}

using Marks = QList<QPair<int, int>>;

void TestMarkdownHighlighter::wordBeingTypedIsCheckedWhenFinished_data()
{
    // A word is typed (or changed) at the caret on line 0: it is neither marked nor asked about
    // until the caret leaves it, in one of the ways a writer does.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<Marks>("whileTyping"); // on line 0
    QTest::addColumn<Marks>("finished"); // on line 0
    // "teh" is misspelt; so are "tehm" and "thm".
    QTest::newRow("space typed after it") << "Some " << 5 << "teh"
                                          << "space" << Marks {} << Marks {{5, 3}};
    QTest::newRow("full stop typed after it") << "Some " << 5 << "teh"
                                              << "full stop" << Marks {} << Marks {{5, 3}};
    QTest::newRow("a new line") << "Some " << 5 << "teh"
                                << "return" << Marks {} << Marks {{5, 3}};
    QTest::newRow("caret moved off with a key") << "Some " << 5 << "teh"
                                                << "home" << Marks {} << Marks {{5, 3}};
    QTest::newRow("caret put elsewhere with the mouse") << "Some " << 5 << "teh"
                                                        << "click" << Marks {} << Marks {{5, 3}};
    QTest::newRow("caret put on another line") << "Some \nmore" << 5 << "teh"
                                               << "other line" << Marks {} << Marks {{5, 3}};
    QTest::newRow("other misspelt words stay marked")
        << "thm and  thm" << 8 << "teh"
        << "space" << Marks {{0, 3}, {12, 3}} << Marks {{0, 3}, {8, 3}, {13, 3}};
    QTest::newRow("typed in the middle of a word") << "Some thm words" << 6 << "e"
                                                   << "home" << Marks {} << Marks {{5, 4}};
    QTest::newRow("letter deleted with Backspace") << "Some tehmx words" << 10 << "<"
                                                   << "home" << Marks {} << Marks {{5, 4}};
    QTest::newRow("letter deleted with Delete") << "Some tehxm words" << 8 << ">"
                                                << "home" << Marks {} << Marks {{5, 4}};
    QTest::newRow("hyphenated word typed whole") << "A well-" << 7 << "teh"
                                                 << "space" << Marks {} << Marks {{7, 3}};
    // (The fake checker's words end at the apostrophe.)
    QTest::newRow("apostrophe inside the word") << "Some " << 5 << "teh'm"
                                                << "space" << Marks {} << Marks {{5, 3}};
}

void TestMarkdownHighlighter::wordBeingTypedIsCheckedWhenFinished()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, leave);
    QFETCH(Marks, whileTyping);
    QFETCH(Marks, finished);
    FakeSpellChecker spelling;
    spelling.wrong = {QStringLiteral("teh"), QStringLiteral("tehm"), QStringLiteral("thm")};
    auto *highlighter = new MarkdownHighlighter(m_editor, &spelling);
    m_editor->setPlainText(text);
    QTRY_VERIFY(highlighter->isSettled());
    moveCaret(m_editor, caret);
    spelling.asked.clear();

    typeKeys(m_editor, keys);
    QCOMPARE(marksOf(m_editor, 0), whileTyping);
    const QString typed = highlighter->typedWord().selectedText();
    QVERIFY(!typed.isEmpty());
    // Not one of its beginnings was asked about ("t", "te", "teh" for "teh").
    static const QRegularExpression word(QStringLiteral("\\w+"));
    QSet<QString> beginnings;
    for (auto it = word.globalMatch(typed); it.hasNext();) {
        const QString part = it.next().captured();
        for (int n = 1; n <= part.size(); ++n)
            beginnings.insert(part.left(n));
    }
    for (const QString &run : std::as_const(spelling.asked)) {
        for (auto it = word.globalMatch(run); it.hasNext();)
            QVERIFY2(!beginnings.contains(it.next().captured()), qPrintable(run));
    }

    if (leave == QLatin1String("space")) {
        QTest::keyClick(m_editor, Qt::Key_Space);
    } else if (leave == QLatin1String("full stop")) {
        QTest::keyClicks(m_editor, QStringLiteral("."));
    } else if (leave == QLatin1String("return")) {
        QTest::keyClick(m_editor, Qt::Key_Return);
    } else if (leave == QLatin1String("home")) {
        QTest::keyClick(m_editor, Qt::Key_Home);
    } else if (leave == QLatin1String("click")) {
        const QRect start = m_editor->cursorRect(QTextCursor(m_editor->document()));
        QTest::mouseClick(m_editor->viewport(), Qt::LeftButton, {}, start.center());
        QCOMPARE(m_editor->textCursor().position(), 0);
    } else if (leave == QLatin1String("other line")) {
        QTest::keyClick(m_editor, Qt::Key_Down);
        QCOMPARE(m_editor->textCursor().blockNumber(), 1);
    }
    QVERIFY(highlighter->typedWord().isNull());
    QCOMPARE(marksOf(m_editor, 0), finished);
}

void TestMarkdownHighlighter::markedWordIsUnmarkedOnlyWhileTypedIn()
{
    // A word marked when the document was opened keeps its mark with the caret on it, and
    // loses it while it is being corrected.
    FakeSpellChecker spelling;
    spelling.wrong = {QStringLiteral("teh"), QStringLiteral("tehh")};
    auto *highlighter = new MarkdownHighlighter(m_editor, &spelling);
    m_editor->setPlainText(QStringLiteral("teh words"));
    QTRY_VERIFY(highlighter->isSettled());
    QCOMPARE(m_editor->textCursor().position(), 0);
    QCOMPARE(marksOf(m_editor, 0), (Marks {{0, 3}}));
    moveCaret(m_editor, 3);
    QCOMPARE(marksOf(m_editor, 0), (Marks {{0, 3}}));
    QVERIFY(highlighter->typedWord().isNull());

    QTest::keyClicks(m_editor, QStringLiteral("h"));
    QCOMPARE(marksOf(m_editor, 0), Marks {});
    QCOMPARE(highlighter->typedWord().selectedText(), QStringLiteral("tehh"));
    // Moving inside the word is still typing it; leaving it ends that.
    QTest::keyClick(m_editor, Qt::Key_Left);
    QCOMPARE(marksOf(m_editor, 0), Marks {});
    QTest::keyClick(m_editor, Qt::Key_End);
    QCOMPARE(marksOf(m_editor, 0), (Marks {{0, 4}}));

    // Finished from outside (the context menu): marked though the caret is still in it.
    moveCaret(m_editor, 4);
    QTest::keyClick(m_editor, Qt::Key_Backspace);
    QCOMPARE(marksOf(m_editor, 0), Marks {});
    highlighter->finishTypedWord();
    QVERIFY(highlighter->typedWord().isNull());
    QCOMPARE(marksOf(m_editor, 0), (Marks {{0, 3}}));
}

void TestMarkdownHighlighter::editsThatAreNotTypingAreCheckedAtOnce()
{
    FakeSpellChecker spelling;
    spelling.wrong = {QStringLiteral("teh")};
    auto *highlighter = new MarkdownHighlighter(m_editor, &spelling);
    m_editor->setPlainText(QStringLiteral("Some words\nmiddle\nmore words"));
    QTRY_VERIFY(highlighter->isSettled());

    // Text put in at the caret that is more than the word at its end: a paste.
    m_editor->moveCursor(QTextCursor::End);
    m_editor->insertPlainText(QStringLiteral(" and teh"));
    QVERIFY(highlighter->typedWord().isNull());
    QCOMPARE(marksOf(m_editor, 2), (Marks {{15, 3}}));

    // A word being typed, then the text changed two lines below by another cursor (a
    // replacement): the word is finished and its line checked.
    moveCaret(m_editor, 10);
    QTest::keyClicks(m_editor, QStringLiteral(" teh"));
    QCOMPARE(marksOf(m_editor, 0), Marks {});
    QTextCursor elsewhere(m_editor->document()->findBlockByNumber(2));
    elsewhere.insertText(QStringLiteral("yet "));
    QCOMPARE(m_editor->textCursor().position(), 14);
    QVERIFY(highlighter->typedWord().isNull());
    QCOMPARE(marksOf(m_editor, 0), (Marks {{11, 3}}));
    QCOMPARE(marksOf(m_editor, 2), (Marks {{19, 3}}));
}

void TestMarkdownHighlighter::typingAWordAsksAboutNothingElse()
{
    // Keys typed into a word leave the rest of its line as it was: its words are not asked
    // about again, and its marks move with the text.
    FakeSpellChecker spelling;
    spelling.wrong = {QStringLiteral("teh")};
    auto *highlighter = new MarkdownHighlighter(m_editor, &spelling);
    m_editor->setPlainText(QStringLiteral("teh colour and  and teh"));
    QTRY_VERIFY(highlighter->isSettled());
    moveCaret(m_editor, 15);
    typeKeys(m_editor, QStringLiteral("w")); // the first key: the line without the word
    spelling.asked.clear();
    typeKeys(m_editor, QStringLiteral("ord<<<o"));
    QCOMPARE(spelling.asked, QStringList {});
    QCOMPARE(marksOf(m_editor, 0), (QList<QPair<int, int>> {{0, 3}, {22, 3}}));

    // An answer changed while the word is typed (a verdict back from the worker): the line is
    // asked for again from outside, and the keys after that keep the new answer.
    spelling.wrong << QStringLiteral("colour");
    highlighter->rehighlightBlock(m_editor->document()->firstBlock());
    const QList<QPair<int, int>> withColour {{0, 3}, {4, 6}, {22, 3}};
    QCOMPARE(marksOf(m_editor, 0), withColour);
    typeKeys(m_editor, QStringLiteral("r<"));
    QCOMPARE(marksOf(m_editor, 0), withColour);
    // A key that is not typing the word (it ends it): the whole line is asked about.
    spelling.asked.clear();
    typeKeys(m_editor, QStringLiteral(" "));
    QCOMPARE(spelling.asked, QStringList {QStringLiteral("teh colour and wo  and teh")});
    QCOMPARE(marksOf(m_editor, 0), (QList<QPair<int, int>> {{0, 3}, {4, 6}, {23, 3}}));
}

void TestMarkdownHighlighter::marksAreNoFormats()
{
    // The layout of a line is the same with checking on and off: a mark is drawn over it.
    const QString text = QStringLiteral("Some teh *words* and teh\n# A teh heading");
    new MarkdownHighlighter(m_editor);
    m_editor->setPlainText(text);
    QList<QList<QTextLayout::FormatRange>> unchecked;
    for (int line = 0; line < 2; ++line)
        unchecked << m_editor->document()->findBlockByNumber(line).layout()->formats();
    delete m_editor;
    init();

    FakeSpellChecker spelling;
    spelling.wrong = {QStringLiteral("teh")};
    auto *highlighter = new MarkdownHighlighter(m_editor, &spelling);
    m_editor->setPlainText(text);
    QTRY_VERIFY(highlighter->isSettled());
    QCOMPARE(marksOf(m_editor, 0), (QList<QPair<int, int>> {{5, 3}, {21, 3}}));
    QCOMPARE(marksOf(m_editor, 1), (QList<QPair<int, int>> {{4, 3}}));
    for (int line = 0; line < 2; ++line)
        QCOMPARE(m_editor->document()->findBlockByNumber(line).layout()->formats(),
                 unchecked.at(line));
}

void TestMarkdownHighlighter::marksOutliveTheBlocksHighlighting()
{
    // A line highlighted again, for any reason, is checked again: its marks are still there,
    // where the words now are.
    FakeSpellChecker spelling;
    spelling.wrong = {QStringLiteral("teh")};
    auto *highlighter = new MarkdownHighlighter(m_editor, &spelling);
    m_editor->setPlainText(QStringLiteral("A teh line\n---\nmore"));
    QTRY_VERIFY(highlighter->isSettled());
    const QList<QPair<int, int>> marked {{2, 3}};
    QCOMPARE(marksOf(m_editor, 0), marked);
    QVERIFY(formatAt(m_editor, 0, 2).fontWeight() == QFont::Bold); // a heading, by the "---"

    // Asked from outside (a verdict changed elsewhere).
    highlighter->rehighlightBlock(m_editor->document()->firstBlock());
    QCOMPARE(marksOf(m_editor, 0), marked);
    // The line below edited: the heading's line is given its look again.
    moveCaret(m_editor, m_editor->document()->findBlockByNumber(2).position());
    QTest::keyClicks(m_editor, QStringLiteral("x"));
    QCOMPARE(marksOf(m_editor, 0), marked);
    // Every line highlighted again (the theme changed).
    highlighter->setTheme(HighlightTheme::fromPalette(m_editor->palette()));
    QCOMPARE(marksOf(m_editor, 0), marked);
    // Its own text edited before the word: the mark moves with it.
    moveCaret(m_editor, 0);
    QTest::keyClick(m_editor, Qt::Key_Delete);
    QCOMPARE(marksOf(m_editor, 0), (QList<QPair<int, int>> {{1, 3}}));
    QVERIFY(redPixels(shown(m_editor), m_editor->viewport()->rect()) > 0);
}

void TestMarkdownHighlighter::marksArePaintedUnderTheirWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("word"); // where the misspelt word starts in the text
    QTest::addColumn<bool>("wrapped"); // shown on a line after the block's first

    const QString filler = QStringLiteral("many words go before it ").repeated(8);
    QTest::newRow("plain prose") << QStringLiteral("Some teh words") << 5 << false;
    QTest::newRow("in emphasis") << QStringLiteral("Some *teh* words") << 6 << false;
    QTest::newRow("in a heading") << QStringLiteral("# Some teh words") << 7 << false;
    QTest::newRow("on a wrapped line")
        << filler + QStringLiteral("teh words") << int(filler.size()) << true;
    QTest::newRow("in the third block") << QStringLiteral("a\n\nand teh") << 7 << false;
}

void TestMarkdownHighlighter::marksArePaintedUnderTheirWords()
{
    QFETCH(QString, text);
    QFETCH(int, word);
    QFETCH(bool, wrapped);
    FakeSpellChecker spelling;
    spelling.wrong = {QStringLiteral("teh")};
    auto *highlighter = new MarkdownHighlighter(m_editor, &spelling);
    m_editor->setPlainText(text);
    QTRY_VERIFY(highlighter->isSettled());

    const QList<SpellMarkStretch> stretches
        = spellMarkStretches(m_editor, m_editor->viewport()->rect());
    QCOMPARE(stretches.size(), 1);
    const SpellMarkStretch stretch = stretches.first();
    // Under the word: from its first letter to its last, below the baseline of its line.
    QTextCursor start(m_editor->document());
    start.setPosition(word);
    QTextCursor end(m_editor->document());
    end.setPosition(word + 3);
    const QRect first = m_editor->cursorRect(start);
    const QRect last = m_editor->cursorRect(end);
    QCOMPARE(stretch.blockNumber, start.blockNumber());
    const int line
        = start.block().layout()->lineForTextPosition(start.positionInBlock()).lineNumber();
    QCOMPARE(stretch.lineNumber, line);
    QCOMPARE(line > 0, wrapped);
    QVERIFY2(qAbs(stretch.x - first.left()) <= 1, qPrintable(QString::number(stretch.x)));
    QVERIFY(qAbs(stretch.x + stretch.width - last.left()) <= 1);
    QVERIFY(stretch.baseline > first.top() && stretch.baseline < first.bottom());
    QVERIFY(stretch.font.descent > 1 && stretch.font.lineThickness > 0);

    // Painted there, and nowhere else.
    const QImage image = shown(m_editor);
    const QRect band = waveBand(stretch);
    QVERIFY(redPixels(image, band) > stretch.width / 2);
    QCOMPARE(redPixels(image, image.rect()), redPixels(image, band));

    // Checking switched off: the marks go, from the screen too.
    spelling.active = false;
    highlighter->rehighlightEverything();
    QCOMPARE(marksOf(m_editor, start.blockNumber()), (QList<QPair<int, int>> {}));
    QCOMPARE(redPixels(shown(m_editor), m_editor->viewport()->rect()), 0);
}

void TestMarkdownHighlighter::marksFollowScrollingAndTheFont()
{
    FakeSpellChecker spelling;
    spelling.wrong = {QStringLiteral("teh")};
    auto *highlighter = new MarkdownHighlighter(m_editor, &spelling);
    m_editor->setPlainText(lines(3000, QStringLiteral("a teh word")));
    QTRY_VERIFY_WITH_TIMEOUT(highlighter->isSettled(), 20000);

    // Every line on screen has its wave, at the word, wherever the page is scrolled to.
    const auto eachLineMarked = [this] {
        const auto [first, last]
            = std::pair(m_editor->cursorForPosition(QPoint(0, 0)).blockNumber(),
                        m_editor->cursorForPosition(QPoint(0, m_editor->viewport()->height() - 1))
                            .blockNumber());
        const QList<SpellMarkStretch> stretches
            = spellMarkStretches(m_editor, m_editor->viewport()->rect());
        if (stretches.size() != last - first + 1)
            return false;
        const QImage image = shown(m_editor);
        for (const SpellMarkStretch &stretch : stretches) {
            QTextCursor word(m_editor->document()->findBlockByNumber(stretch.blockNumber));
            word.setPosition(word.position() + 2);
            if (qAbs(stretch.x - m_editor->cursorRect(word).left()) > 1
                || stretch.baseline < m_editor->cursorRect(word).top()
                || stretch.baseline > m_editor->cursorRect(word).bottom())
                return false;
            // The last line may be cut by the bottom of the screen.
            if (waveBand(stretch).bottom() < image.height()
                && redPixels(image, waveBand(stretch)) == 0)
                return false;
        }
        return true;
    };
    QVERIFY(eachLineMarked());
    scrollTo(m_editor, 2000);
    QVERIFY(eachLineMarked());
    m_editor->verticalScrollBar()->setValue(m_editor->verticalScrollBar()->value() + 3);
    QVERIFY(eachLineMarked());

    // A larger font: the marks grow with the words.
    const qreal before = spellMarkStretches(m_editor, m_editor->viewport()->rect()).value(0).width;
    QFont font = m_editor->font();
    font.setPointSize(font.pointSize() * 2);
    m_editor->setFont(font);
    QTRY_VERIFY(spellMarkStretches(m_editor, m_editor->viewport()->rect()).value(0).width
                > before * 1.5);
    QVERIFY(eachLineMarked());
}

QTEST_MAIN(TestMarkdownHighlighter)
#include "tst_markdownhighlighter.moc"
