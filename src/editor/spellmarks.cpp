#include "editor/spellmarks.h"

#include "editor/editorgeometry.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

QList<SpellMarks::Mark> SpellMarks::of(const QTextBlock &block)
{
    const auto *marks = dynamic_cast<const SpellMarks *>(block.userData());
    return marks ? marks->m_marks : QList<Mark>();
}

bool SpellMarks::store(QTextBlock block, QList<Mark> marks)
{
    auto *data = dynamic_cast<SpellMarks *>(block.userData());
    if (!data) {
        if (marks.isEmpty())
            return false;
        data = new SpellMarks;
        block.setUserData(data); // the block owns it
    }
    if (data->m_marks == marks)
        return false;
    data->m_marks = std::move(marks);
    data->m_isPlaced = false;
    return true;
}

namespace {

// The font the text at `position` of `block` is drawn in: the document's own format there,
// with the highlighter's formats merged over it, as the layout shapes it.
QFont fontAt(const QTextBlock &block, const QTextLayout *layout, int position,
             const QFont &documentFont)
{
    QTextCharFormat format = block.charFormat();
    const int at = block.position() + position;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(at)) {
            format = fragment.charFormat();
            break;
        }
    }
    for (const QTextLayout::FormatRange &range : layout->formats()) {
        if (position >= range.start && position < range.start + range.length)
            format.merge(range.format);
    }
    // What a format leaves unsaid (the family, the size...) is the document's.
    return format.font().resolve(documentFont);
}

} // namespace

namespace {

// What the places of marks in `layout` depend on besides the formats and the font: the text
// (its revision), the tab stops, and where each line starts, ends and how wide it is.
QList<qreal> linesOf(const QTextBlock &block, const QTextLayout *layout)
{
    QList<qreal> lines {qreal(block.revision()), layout->textOption().tabStopDistance(),
                        qreal(layout->lineCount())};
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        lines << line.textStart() << line.textLength() << line.x() << line.width()
              << line.naturalTextWidth();
    }
    return lines;
}

} // namespace

QList<SpellMarks::Placed> SpellMarks::placedIn(const QTextBlock &block, const QFont &documentFont)
{
    auto *data = dynamic_cast<SpellMarks *>(block.userData());
    const QTextLayout *layout = block.layout();
    if (!data || data->m_marks.isEmpty() || !layout)
        return {};
    QList<qreal> lines = linesOf(block, layout);
    QList<QTextLayout::FormatRange> formats = layout->formats();
    if (data->m_isPlaced && data->m_placedLines == lines && data->m_placedFormats == formats
        && data->m_placedFont == documentFont)
        return data->m_placed;
    QList<Placed> placed;
    for (const Mark &mark : std::as_const(data->m_marks)) {
        const QFontMetricsF font(fontAt(block, layout, mark.start, documentFont));
        // A word may be broken over lines: a place on each.
        const int end = mark.start + mark.length;
        int from = mark.start;
        while (from < end) {
            const QTextLine line = layout->lineForTextPosition(from);
            if (!line.isValid())
                break;
            const int to = qMin(end, line.textStart() + line.textLength());
            if (to <= from)
                break;
            const qreal left = line.cursorToX(from);
            const qreal right = line.cursorToX(to);
            placed.append({line.lineNumber(),
                           qMin(left, right),
                           qAbs(right - left),
                           {font.underlinePos(), font.lineWidth(), font.descent()}});
            from = to;
        }
    }
    data->m_placed = placed;
    data->m_placedLines = std::move(lines);
    data->m_placedFormats = std::move(formats);
    data->m_placedFont = documentFont;
    data->m_isPlaced = true;
    return placed;
}

QList<SpellMarkStretch> spellMarkStretches(const QPlainTextEdit *editor, const QRect &area)
{
    QList<SpellMarkStretch> stretches;
    const QTextDocument *document = editor->document();
    QAbstractTextDocumentLayout *documentLayout = document->documentLayout();
    const QFont documentFont = document->defaultFont();
    const qreal bottom = editor->viewport()->height();
    // The blocks as QPlainTextEdit's own paint places them: from the first visible block down,
    // each below the one before.
    QPointF offset = EditorGeometry::contentOffset(editor);
    for (QTextBlock block = EditorGeometry::firstVisibleBlock(editor);
         block.isValid() && offset.y() <= bottom; block = block.next()) {
        const QRectF rect = documentLayout->blockBoundingRect(block).translated(offset);
        offset.ry() += rect.height();
        if (!block.isVisible() || rect.bottom() < area.top() || rect.top() > area.bottom())
            continue;
        const QList<SpellMarks::Placed> placed = SpellMarks::placedIn(block, documentFont);
        if (placed.isEmpty())
            continue;
        const QTextLayout *layout = block.layout();
        const QPointF position = rect.topLeft() + layout->position();
        for (const SpellMarks::Placed &place : placed) {
            const QTextLine line = layout->lineAt(place.lineNumber);
            SpellMarkStretch stretch;
            stretch.blockNumber = block.blockNumber();
            stretch.lineNumber = place.lineNumber;
            stretch.x = position.x() + place.x;
            stretch.width = place.width;
            // The baseline the line's text is drawn on.
            stretch.baseline = position.y() + line.y() + line.ascent()
                + (line.leadingIncluded() ? qMax(qreal(0), line.leading()) : 0);
            stretch.font = place.font;
            stretches.append(stretch);
        }
    }
    return stretches;
}

namespace {

// One tile of the wave, `radius` high above and below its middle, drawn with `pen`: half
// waves of a width of the golden ratio times the radius (at least 2 pixels), as many as fill
// about 100 pixels. Tiles are kept in the pixmap cache, as the same few are drawn again and
// again.
QPixmap waveTile(qreal radius, const QPen &pen)
{
    const qreal base = qMax(qreal(1), radius);
    const QString key = QStringLiteral("quillweave-spellmark-%1-%2-%3")
                            .arg(pen.color().name(QColor::HexArgb))
                            .arg(base)
                            .arg(pen.widthF());
    QPixmap tile;
    if (QPixmapCache::find(key, &tile))
        return tile;
    const qreal halfWave = qMax(qreal(2), base * 1.61803399);
    const int width = int(std::ceil(100 / (2 * halfWave)) * (2 * halfWave));
    const qreal height = std::floor(base * 2) / 2;
    QPainterPath path;
    qreal x = 0;
    qreal peak = height;
    while (x < width) {
        x += halfWave;
        peak = -peak;
        path.quadTo(x - halfWave / 2, peak, x, 0);
    }
    tile = QPixmap(width, int(height * 2));
    tile.fill(Qt::transparent);
    {
        QPen wavePen = pen;
        wavePen.setCapStyle(Qt::SquareCap);
        // A thick underline pen would fill the wave in.
        wavePen.setWidthF(qMin(wavePen.widthF(), 0.8 * height));
        QPainter painter(&tile);
        painter.setPen(wavePen);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(0, height);
        painter.drawPath(path);
    }
    QPixmapCache::insert(key, tile);
    return tile;
}

} // namespace

void paintSpellMarks(QPainter &painter, const QPlainTextEdit *editor,
                     const QList<SpellMarkStretch> &stretches, const QColor &color)
{
    // The wave starts where the text's own underlines would start theirs: the editor sets its
    // painter's brush origin to its content offset.
    const qreal originX = EditorGeometry::contentOffset(editor).x();
    QPixmap tile;
    const SpellMarkStretch *tileFor = nullptr; // the stretch `tile` was made for
    for (const SpellMarkStretch &stretch : stretches) {
        // Within the descent, below the baseline: never into the line below.
        const SpellMarkFont &font = stretch.font;
        const qreal room = font.descent - 1;
        if (!tileFor || tileFor->font != font) {
            QPen pen(color);
            pen.setWidthF(font.lineThickness);
            pen.setCapStyle(Qt::FlatCap);
            tile = waveTile(qMin(qMax(font.underlinePosition, pen.widthF()), room / 2), pen);
            tileFor = &stretch;
        }
        painter.save();
        painter.translate(0, stretch.baseline + 1);
        painter.setBrushOrigin(QPointF(originX, 0));
        painter.fillRect(int(stretch.x), 0, int(std::ceil(stretch.width)),
                         qMin(tile.height(), int(std::floor(room))), tile);
        painter.restore();
    }
}
