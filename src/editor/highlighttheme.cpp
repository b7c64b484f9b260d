/*
 * Turns a palette into a text format for each SpanKind of the Markdown highlighter, plus one for
 * misspelt words. fromPalette decides whether the background is dark by comparing the Base and
 * Text lightness. It then uses deeper hues on a light background and paler ones on a dark one, and
 * mixes text towards background for the faded kinds. format() hands out a copy of the stored
 * format for a kind and adds an underline to level 1 headings. isDarkPalette is a separate test
 * that uses the Window and Base lightness together.
 */
#include "editor/highlighttheme.h"

#include <QFont>

namespace {

// `colour` moved `amount` (0..1) of the way towards `towards`.
QColor mixed(const QColor &colour, const QColor &towards, qreal amount)
{
    // Each channel is moved in a straight line: black text moved 0.55 towards white gives 0.55 in
    // every channel, a mid grey.
    return QColor::fromRgbF(colour.redF() + (towards.redF() - colour.redF()) * amount,
                            colour.greenF() + (towards.greenF() - colour.greenF()) * amount,
                            colour.blueF() + (towards.blueF() - colour.blueF()) * amount);
}

QTextCharFormat coloured(const QColor &colour)
{
    // Only the foreground is set, so font weight, style and the rest come from the editor's text.
    QTextCharFormat format;
    format.setForeground(colour);
    return format;
}

} // namespace

bool isDarkPalette(const QPalette &palette)
{
    // Each lightness is 0..255, so this means their average is under half: Window 40 and Base 30
    // sum to 70, dark.
    return palette.color(QPalette::Window).lightness() + palette.color(QPalette::Base).lightness()
        < 255;
}

HighlightTheme HighlightTheme::fromPalette(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    // The background is dark when it is less light than the text.
    const bool dark = base.lightness() < text.lightness();
    // Hues picked for contrast against the background: deeper on light, paler on dark.
    const auto hue = [dark](const char *onLight, const char *onDark) {
        return QColor(QLatin1String(dark ? onDark : onLight));
    };
    // Faded markup sits 55% of the way to the background; quotes at 30% stay more readable.
    const QColor muted = mixed(text, base, 0.55);
    const QColor code = hue("#0b6a3a", "#8fd19e");
    const QColor math = hue("#7a3e9d", "#d4a5f0");
    const QColor meta = hue("#8a5a00", "#e8c06a");
    const QColor quote = mixed(text, base, 0.3);
    QColor link = palette.color(QPalette::Link);
    // A palette link colour within 90 lightness of the background is replaced: Base 250 and link
    // 200 differ by 50, so the fixed hue is used.
    if (qAbs(link.lightness() - base.lightness()) < 90)
        link = hue("#1a55b0", "#8ab4f8");

    HighlightTheme theme;
    auto &f = theme.m_formats;
    f[int(SpanKind::Markup)] = coloured(muted);
    // Headings, emphasis, strong and strikethrough set only font properties, so they keep the
    // colour of the text around them.
    f[int(SpanKind::Heading)].setFontWeight(QFont::Bold);
    f[int(SpanKind::Emphasis)].setFontItalic(true);
    f[int(SpanKind::Strong)].setFontWeight(QFont::Bold);
    f[int(SpanKind::Strikethrough)].setFontStrikeOut(true);
    f[int(SpanKind::Code)] = coloured(code);
    f[int(SpanKind::LinkText)] = coloured(link);
    f[int(SpanKind::LinkTarget)] = coloured(muted);
    f[int(SpanKind::LinkTarget)].setFontUnderline(true);
    f[int(SpanKind::Image)] = coloured(link);
    f[int(SpanKind::Image)].setFontItalic(true);
    f[int(SpanKind::Url)] = coloured(link);
    f[int(SpanKind::Url)].setFontUnderline(true);
    f[int(SpanKind::BlockQuote)] = coloured(quote);
    f[int(SpanKind::BlockQuote)].setFontItalic(true);
    f[int(SpanKind::ListMarker)] = coloured(meta);
    f[int(SpanKind::ListMarker)].setFontWeight(QFont::Bold);
    f[int(SpanKind::MetadataKey)] = coloured(meta);
    f[int(SpanKind::MetadataKey)].setFontWeight(QFont::Bold);
    f[int(SpanKind::MetadataValue)] = coloured(meta);
    f[int(SpanKind::NoteReference)] = coloured(meta);
    f[int(SpanKind::NoteDefinition)] = coloured(meta);
    f[int(SpanKind::NoteDefinition)].setFontWeight(QFont::Bold);
    f[int(SpanKind::CriticInsert)] = coloured(hue("#116611", "#7fd67f"));
    f[int(SpanKind::CriticInsert)].setFontUnderline(true);
    f[int(SpanKind::CriticDelete)] = coloured(hue("#b01818", "#ff8a80"));
    f[int(SpanKind::CriticDelete)].setFontStrikeOut(true);
    // A highlight changes only the background, keeping the text colour.
    f[int(SpanKind::CriticHighlight)].setBackground(hue("#fff2a8", "#5c4f00"));
    f[int(SpanKind::CriticComment)] = coloured(muted);
    f[int(SpanKind::CriticComment)].setFontItalic(true);
    f[int(SpanKind::Toc)] = coloured(meta);
    f[int(SpanKind::Toc)].setFontWeight(QFont::Bold);
    f[int(SpanKind::Transclusion)] = coloured(meta);
    f[int(SpanKind::Transclusion)].setFontUnderline(true);
    f[int(SpanKind::Math)] = coloured(math);
    f[int(SpanKind::Html)] = coloured(muted);

    // Misspelt words get a red spell-check underline, which can be combined with whatever span
    // format the word already has.
    theme.m_misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    theme.m_misspelt.setUnderlineColor(Qt::red);
    return theme;
}

QTextCharFormat HighlightTheme::format(SpanKind kind, int level) const
{
    // A copy, so the level change below never alters the stored format.
    QTextCharFormat format = m_formats[size_t(kind)];
    // The two top levels stand out a little more: a line under them is the page's habit.
    if (kind == SpanKind::Heading && level == 1)
        format.setFontUnderline(true);
    return format;
}
