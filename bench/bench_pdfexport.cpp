// Prints how long File > Export as PDF takes and how much memory it needs, for documents of
// 100 KB and 1 MB of prose, and of prose with a formula in every section (all of which the
// export typesets, where the pane typesets only near the view). Time: from start() to the
// PDF on disk, the converter, the page load, the typesetting and the engine's printing
// included; the first export (the web engine's start) is timed apart. Memory: the peak of
// the resident memory of this program and all its web engine processes, sampled every 100 ms.
// 100 KB runs three times (the median is printed), 1 MB once: a run takes minutes.
// Figures only; nothing is asserted.

#include "benchsupport.h"
#include "document/pdfexport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

// Resident kilobytes of process `pid` (0 when gone).
qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

qint64 parentOf(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // pid (comm) state ppid ...: the name may hold blanks, so read after its last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
}

// This program and all its descendants (the web engine's processes), in kilobytes.
qint64 treeResidentKb()
{
    QList<qint64> tree {::getpid()};
    QList<QPair<qint64, qint64>> all; // pid, parent
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number)
            all.append({pid, parentOf(entry)});
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto &[pid, parent] : all) {
            if (!tree.contains(pid) && tree.contains(parent)) {
                tree.append(pid);
                grew = true;
            }
        }
    }
    qint64 total = 0;
    for (qint64 pid : tree)
        total += residentKb(pid);
    return total;
}

QByteArray withMath(qsizetype bytes)
{
    QByteArray out = "# Benchmark with math\n\n";
    for (int n = 1; out.size() < bytes; ++n) {
        const QByteArray k = QByteArray::number(n);
        out += "## Section " + k + "\n\nSome prose with *emphasis* and \\\\(x_{" + k
            + "}^2 + \\alpha\\\\), then a display:\n\n\\\\[\\sum_{i=1}^{" + k
            + "} \\frac{i}{2} \\le \\int_0^1 f(t)\\,dt\\\\]\n\n";
    }
    out.truncate(bytes);
    // A formula cut in two would stay TeX; the cut is at a paragraph's end.
    out.truncate(out.lastIndexOf("\n\n") + 2);
    return out;
}

struct Run
{
    double ms = -1;
    qint64 peakKb = 0;
    qint64 bytes = 0;
};

Run exportOnce(PdfExport &pdf, const FileItem &document, const FileItem &target)
{
    QFile::remove(target.path());
    Run run;
    QTimer sampler;
    sampler.setInterval(100);
    QObject::connect(&sampler, &QTimer::timeout, &sampler,
                     [&run] { run.peakKb = qMax(run.peakKb, treeResidentKb()); });
    QSignalSpy finished(&pdf, &PdfExport::finished);
    QSignalSpy failed(&pdf, &PdfExport::failed);
    QElapsedTimer timer;
    timer.start();
    sampler.start();
    pdf.start(FileItem(QStringLiteral(QW_STAGE_DIR)), document, target,
              PdfExport::layoutFor(QLocale()));
    while (finished.isEmpty() && failed.isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    run.ms = timer.nsecsElapsed() / 1e6;
    sampler.stop();
    run.peakKb = qMax(run.peakKb, treeResidentKb());
    if (!failed.isEmpty()) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(failed.first().at(1).toString()));
        run.ms = -1;
    }
    run.bytes = QFileInfo(target.path()).size();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QWidget pane;
    pane.resize(600, 800);
    PdfExport pdf(&pane, nullptr);

    const FileItem warmDoc(dir.filePath(QStringLiteral("warm.md")));
    QFile warm(warmDoc.path());
    if (!warm.open(QIODevice::WriteOnly) || warm.write("# Warm\n\n\\\\(x\\\\)\n") < 0)
        return 1;
    warm.close();
    const qint64 idleKb = treeResidentKb();
    const Run first = exportOnce(pdf, warmDoc, FileItem(dir.filePath(QStringLiteral("warm.pdf"))));
    std::printf("resident before the first export: %lld MB\n", idleKb / 1024);
    std::printf("first export (web engine start) of a one-line document: %.0f ms, peak %lld MB\n",
                first.ms, first.peakKb / 1024);
    std::printf("%-26s %10s %12s %10s %10s\n", "document", "median ms", "peak MB", "pages KB",
                "runs");

    const struct
    {
        const char *name;
        QByteArray text;
        int runs;
    } documents[] = {
        {"100 KB prose", benchDocument(100 * 1024, true), 3},
        {"100 KB prose with math", withMath(100 * 1024), 3},
        {"1 MB prose", benchDocument(1024 * 1024, true), 1},
        {"1 MB prose with math", withMath(1024 * 1024), 1},
    };
    for (const auto &doc : documents) {
        const FileItem document(dir.filePath(QStringLiteral("doc.md")));
        QFile file(document.path());
        if (!file.open(QIODevice::WriteOnly) || file.write(doc.text) != doc.text.size())
            return 1;
        file.close();
        QList<double> times;
        qint64 peak = 0;
        qint64 bytes = 0;
        for (int i = 0; i < doc.runs; ++i) {
            const Run run = exportOnce(pdf, document, FileItem(dir.filePath("doc.pdf")));
            times << run.ms;
            peak = qMax(peak, run.peakKb);
            bytes = run.bytes;
        }
        std::printf("%-26s %10.0f %12lld %10lld %10d\n", doc.name, median(times), peak / 1024,
                    bytes / 1024, doc.runs);
        std::fflush(stdout);
    }
    return 0;
}
