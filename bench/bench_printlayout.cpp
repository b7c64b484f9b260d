// Times the print layout of large texts, to show that it grows in step with the text.
//
// Texts: prose in paragraphs and one paragraph without line ends, of 1 MB and 10 MB. Measures:
// a fixed width per character, and Courier 14 measured with QFontMetricsF on a 1200 dpi PDF
// device (the units a high-resolution printer uses). Each layout runs three times; the fastest
// run is shown.
//
//   bench_printlayout [megabytes...]      default: 1 10

#include "export/printlayout.h"

#include <QElapsedTimer>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRuns = 3;

// Builds exactly `size` characters from the word list. A fixed seed gives the same text on every
// run. With `paragraphs`, a blank line follows every 30 to 149 words; without, words are joined by
// spaces only, so the text has no line end at all.
QString makeText(qsizetype size, bool paragraphs)
{
    static const QStringList words
        = {"a",          "the",   "print", "of",     "page",      "line",     "Markdown",
           "editor",     "width", "blank", "wraps",  "monospace", "to",       "printer",
           "characters", "and",   "is",    "layout", "text",      "paragraph"};
    QRandomGenerator random(42);
    QString text;
    // The extra 64 leave room for the last word and its separator, which may pass `size` before
    // the loop stops.
    text.reserve(size + 64);
    int wordsInParagraph = 0;
    int paragraphLength = random.bounded(30, 150);
    while (text.size() < size) {
        text += words.at(random.bounded(int(words.size())));
        if (paragraphs && ++wordsInParagraph == paragraphLength) {
            text += QLatin1String("\n\n");
            wordsInParagraph = 0;
            paragraphLength = random.bounded(30, 150);
        } else {
            text += QLatin1Char(' ');
        }
    }
    // The loop ends once the text reaches `size`, so cutting here drops part of the last word; a
    // request of 1e6 gives exactly 1,000,000 characters.
    text.truncate(size);
    return text;
}

// Lays the text out kRuns times and keeps the shortest time. Pages and lines come from the last
// layout of the same text.
void run(const char *kind, const QString &text, const char *measureName,
         const TextWidthFunction &width, double pageWidth, double pageHeight, double lineHeight)
{
    qint64 best = -1;
    qsizetype pages = 0;
    qsizetype lines = 0;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QList<QStringList> laidOut
            = layoutPrintPages(text, pageWidth, pageHeight, lineHeight, width);
        const qint64 elapsed = timer.nsecsElapsed();
        if (best < 0 || elapsed < best)
            best = elapsed;
        pages = laidOut.size();
        lines = 0;
        for (const QStringList &page : laidOut)
            lines += page.size();
    }
    // The MB column counts characters, not bytes. Nanoseconds per character are the best time over
    // the length, so 50 ms for 1e6 characters gives 50.0.
    std::printf("%-18s %6.1f MB  %-14s %9.1f ms  %7lld pages  %8lld lines  %6.1f ns/char\n", kind,
                double(text.size()) / 1e6, measureName, double(best) / 1e6,
                static_cast<long long>(pages), static_cast<long long>(lines),
                double(best) / double(text.size()));
    // Flushed so that each row appears as it finishes, since the 10 MB layouts take a while.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless a platform is already set, so the benchmark runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QList<double> sizes;
    // Each argument is read as a number of megabytes, so 0.5 gives 500,000 characters.
    for (const QString &argument : app.arguments().mid(1))
        sizes << argument.toDouble();
    if (sizes.isEmpty())
        sizes = {1, 10};

    // A 1200 dpi device for the printer's units; nothing is painted on it.
    QTemporaryDir dir;
    QPdfWriter device(dir.filePath(QStringLiteral("unused.pdf")));
    device.setResolution(1200);
    QFont font(QStringLiteral("Courier"));
    font.setPointSizeF(14);
    // Metrics of the PDF device give lengths in its 1200 dpi pixels, the same units as the page
    // size below.
    const QFontMetricsF metrics(font, &device);
    const double pageWidth = device.width();
    const double pageHeight = device.height();
    const double lineHeight = metrics.lineSpacing();
    // The advance of "M" serves as the per-character width of the fixed measure.
    const double charWidth = metrics.horizontalAdvance(QStringLiteral("M"));

    std::printf("page %.0f x %.0f, Courier 14 (%s): line height %.3f, character width %.3f, "
                "%d lines a page\n\n",
                pageWidth, pageHeight, qPrintable(QFontInfo(font).family()), lineHeight, charWidth,
                printLinesPerPage(pageHeight, lineHeight));

    // Costs only a multiplication, with no font lookup.
    const TextWidthFunction fixed = [charWidth](QStringView piece) {
        return charWidth * double(piece.size());
    };
    // Copies each piece to a QString before measuring it, and that copy is part of the measured
    // time.
    const TextWidthFunction real = [&metrics](QStringView piece) {
        return metrics.horizontalAdvance(piece.toString());
    };

    for (const bool paragraphs : {true, false}) {
        for (const double megabytes : sizes) {
            const QString text = makeText(qsizetype(megabytes * 1e6), paragraphs);
            const char *kind = paragraphs ? "prose" : "one paragraph";
            run(kind, text, "fixed", fixed, pageWidth, pageHeight, lineHeight);
            run(kind, text, "QFontMetricsF", real, pageWidth, pageHeight, lineHeight);
        }
    }
    return 0;
}
