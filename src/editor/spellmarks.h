#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextLayout>

class QPainter;
class QPlainTextEdit;

// What a wave under a word takes from the font the word is drawn in: where its underline goes,
// how thick, and its descent.
struct SpellMarkFont
{
    qreal underlinePosition = 0;
    qreal lineThickness = 0;
    qreal descent = 0;
    friend bool operator==(const SpellMarkFont &, const SpellMarkFont &) = default;
};

// The misspelt words of one block, as its highlighter last found them.
//
// They are kept beside the block, not in its formats. A format range, even one that only
// underlines, is part of the block's layout: setting it lays the block out again and cuts its
// text into more pieces to shape, on every key typed in a paragraph that has a misspelt word.
// Kept here, a mark costs nothing until it is painted, and only the blocks on screen are
// painted (see paintSpellMarks()).
//
// The highlighter that finds the marks stores them whenever it highlights a block; a block it
// has not reached keeps the marks it had, as it keeps its formats.
class SpellMarks : public QTextBlockUserData
{
public:
    struct Mark
    {
        int start = 0; // in the block
        int length = 0;
        friend bool operator==(const Mark &, const Mark &) = default;
    };

    // `block`'s marks, in order (none for a block never checked).
    static QList<Mark> of(const QTextBlock &block);
    // Gives `block` the marks `marks`; whether they differ from those it had. QTextBlock's
    // user data is not part of the text: the document does not say it changed.
    static bool store(QTextBlock block, QList<Mark> marks);

    // Where a mark, or the part of it on one line, lies in the block's layout.
    struct Placed
    {
        int lineNumber = 0;
        qreal x = 0; // from the layout's left
        qreal width = 0;
        SpellMarkFont font;
    };
    // Where `block`'s marks lie in its layout, `documentFont` the document's font. Finding a
    // place shapes the line's text again (a layout keeps no glyphs once it is drawn), so the
    // places are kept until the text, its formats, the font or the lines change.
    static QList<Placed> placedIn(const QTextBlock &block, const QFont &documentFont);

private:
    QList<Mark> m_marks;
    // placedIn()'s last answer and what it depended on.
    QList<Placed> m_placed;
    QList<qreal> m_placedLines;
    QList<QTextLayout::FormatRange> m_placedFormats;
    QFont m_placedFont;
    bool m_isPlaced = false;
};

// One stretch of wavy line as it is painted under a misspelt word, in the editor's viewport: a
// word broken over two lines is two stretches.
struct SpellMarkStretch
{
    int blockNumber = 0;
    int lineNumber = 0; // of the block's layout
    qreal x = 0;
    qreal width = 0;
    qreal baseline = 0;
    SpellMarkFont font;
};

// The stretches of the marks of the blocks on screen that meet `area` (viewport coordinates),
// as they lie now; the blocks' layouts must be up to date (as they are when the editor paints).
QList<SpellMarkStretch> spellMarkStretches(const QPlainTextEdit *editor, const QRect &area);

// Paints a red wavy line under each of the stretches, as Qt paints a SpellCheckUnderline in a
// text: the same wave, at the same place. `painter` paints on the editor's viewport.
void paintSpellMarks(QPainter &painter, const QPlainTextEdit *editor,
                     const QList<SpellMarkStretch> &stretches, const QColor &color);
