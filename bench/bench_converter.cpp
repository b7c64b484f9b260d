// How long a conversion to HTML takes, and what RunConverter adds to the converter's own time
// (the shell, the temporary file, the rename). Prints figures; asserts nothing.
//
// For generated documents of about 10 KB, 100 KB and 1 MB it runs, five times each and in turn:
//   direct        the shipped converter script started by QProcess, standard output to a file
//   RunConverter  the same conversion through the converter bridge
// and prints the median of each and their ratio.

#include "converter/runconverter.h"
#include "files/fileitem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Five runs per figure, an odd count, so the median below is the middle run itself.
constexpr int kRuns = 5;

// A small linear congruential generator: the same document on every run of the benchmark.
class Words
{
public:
    // Advances the state, then indexes the 24 words with bits 16 and up of it, so the same seed
    // gives the same word sequence and the same documents on every run.
    QByteArray next()
    {
        static const char *const words[]
            = {"the",    "mill",   "river",  "walked",  "bread",   "morning", "quiet", "stone",
               "bridge", "letter", "garden", "winter",  "lantern", "village", "slow",  "road",
               "market", "window", "copper", "harbour", "evening", "field",   "notes", "ink"};
        m_state = m_state * 1103515245u + 12345u;
        return words[(m_state >> 16) % (sizeof(words) / sizeof(words[0]))];
    }
    // Makes length words, the first capitalised, ending in a period; index i gets single asterisks
    // when i % 9 == 4 and double ones when i % 13 == 7, so a length of 8 marks indexes 4 and 7.
    // Where both would hold, the single asterisks win.
    QByteArray sentence(int length)
    {
        const QByteArray first = next();
        QByteArray text = first.left(1).toUpper() + first.mid(1);
        for (int i = 1; i < length; ++i) {
            text += ' ';
            if (i % 9 == 4)
                text += '*' + next() + '*';
            else if (i % 13 == 7)
                text += "**" + next() + "**";
            else
                text += next();
        }
        return text + '.';
    }

private:
    quint32 m_state = 20260303u;
};

// A section of a writer's notes: heading, paragraphs, a list, a table, a footnote, code.
QByteArray section(Words &words, int n)
{
    const QByteArray num = QByteArray::number(n);
    QByteArray text = "## Section " + num + ": " + words.next() + ' ' + words.next() + "\n\n";
    // Four sentences of 8, 11, 14 and 10 words per paragraph, from 8 + (s * 3) % 7, and the second
    // paragraph also carries this section's footnote reference.
    for (int p = 0; p < 3; ++p) {
        for (int s = 0; s < 4; ++s)
            text += words.sentence(8 + (s * 3) % 7) + ' ';
        if (p == 1)
            text += "See the note.[^n" + num + "]";
        text += "\n\n";
    }
    for (int i = 0; i < 4; ++i)
        text += "- " + words.sentence(5) + "\n";
    // The colon in the third separator right-aligns Cost; section 3's rows cost 3.50, 4.50 and
    // 5.50.
    text += "\n| Item | Place | Cost |\n|------|-------|-----:|\n";
    for (int i = 0; i < 3; ++i)
        text += "| " + words.next() + " | " + words.next() + " | " + QByteArray::number(n + i)
            + ".50 |\n";
    text += "\n```python\ndef total_" + num + "(costs):\n    return sum(costs)\n```\n\n";
    text += "[^n" + num + "]: " + words.sentence(10) + "\n\n";
    return text;
}

// Appends whole sections until the target is reached, so the text overshoots by up to one section,
// which is why rows print text.size(). A fresh Words per call makes every size start with the same
// text.
QByteArray document(qsizetype size)
{
    Words words;
    QByteArray text = "Title: Benchmark notes\nAuthor: Quillweave\n\n# Notes\n\n";
    for (int n = 1; text.size() < size; ++n)
        text += section(words, n);
    return text;
}

// Sorts a copy; index size / 2 is the middle value for odd counts and the upper middle for even
// ones, and values must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// 1048576 bytes prints as 1.00 MB and 10240 as 10.0 KB.
QString sizeName(qsizetype bytes)
{
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 2);
    return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Both ways use this staged folder: the script path for the direct runs, the base folder for
    // RunConverter.
    const FileItem base(QStringLiteral(QW_STAGE_DIR));
    const QString script = base.path() + QStringLiteral("/libexec/quillweave/multimarkdown");
    QTemporaryDir dir;
    if (!dir.isValid() || !QFile::exists(script)) {
        std::fprintf(stderr, "bench_converter: no scratch folder or no converter at %s\n",
                     qPrintable(script));
        return 1;
    }

    std::printf("Converter to HTML, median of %d runs each (seconds)\n", kRuns);
    std::printf("%-10s %12s %14s %8s %10s\n", "document", "direct", "RunConverter", "ratio",
                "HTML");
    for (const qsizetype target :
         {qsizetype(10 * 1024), qsizetype(100 * 1024), qsizetype(1024 * 1024)}) {
        const QByteArray text = document(target);
        const FileItem input(dir.filePath(QStringLiteral("notes %1.md").arg(target)));
        QFile file(input.path());
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            std::fprintf(stderr, "bench_converter: cannot write %s\n", qPrintable(input.path()));
            return 1;
        }
        file.close();
        const FileItem directOut(dir.filePath(QStringLiteral("direct.html")));
        const FileItem bridgeOut(dir.filePath(QStringLiteral("bridge.html")));

        std::vector<double> direct;
        std::vector<double> bridge;
        for (int run = 0; run < kRuns; ++run) {
            QProcess process;
            process.setStandardOutputFile(directOut.path());
            process.setStandardErrorFile(QProcess::nullDevice());
            QElapsedTimer timer;
            // The timer starts before start(), so process creation is counted; standard error is
            // discarded and the wait has no limit.
            timer.start();
            process.start(script, {input.path()});
            // A run that does not finish or exits nonzero ends the whole benchmark with status 1.
            if (!process.waitForFinished(-1) || process.exitCode() != 0) {
                std::fprintf(stderr, "bench_converter: the converter failed\n");
                return 1;
            }
            direct.push_back(timer.nsecsElapsed() / 1e9);

            timer.restart();
            // Same input and format as the direct run; bridge.html is overwritten each run.
            const ConverterResult result = RunConverter(base, TargetFormat::Html, input, bridgeOut);
            bridge.push_back(timer.nsecsElapsed() / 1e9);
            if (!result.ok) {
                std::fprintf(stderr, "bench_converter: RunConverter failed: %s\n",
                             qPrintable(result.errorText));
                return 1;
            }
        }
        const double d = median(direct);
        const double b = median(bridge);
        // The ratio is bridge over direct: 0.060 s against 0.050 s prints 1.200. The HTML column
        // is the size of the last bridge output.
        std::printf("%-10s %12.3f %14.3f %8.3f %10s\n", qPrintable(sizeName(text.size())), d, b,
                    b / d, qPrintable(sizeName(QFile(bridgeOut.path()).size())));
        // Flushed per row so each size appears as soon as it is done, even when stdout is a pipe.
        std::fflush(stdout);
    }
    return 0;
}
