/*
 * Provides two print surfaces for the print tests. RecordingSurface wraps the surface of another
 * Printing: each call first writes its arguments or results into a shared PrintRecord and then
 * passes the call on. FixedSurface answers measurements from fixed Metrics and throws drawing
 * away. RecordingPrinting::openPrinterDialog counts the dialog and wraps the inner job's surface
 * only when the inner dialog gave one, so a cancelled dialog starts no job.
 */
#include "fakeprinting.h"

namespace {

class RecordingSurface : public PrintSurface
{
public:
    RecordingSurface(std::unique_ptr<PrintSurface> inner, PrintRecord &record)
        : m_inner(std::move(inner)), m_record(record)
    {
        // A job counts as started on construction, with an empty first page already open, so pages
        // always holds one more entry than nextPage calls.
        ++m_record.jobsStarted;
        m_record.pages.append(QList<PrintRecord::Drawn>());
    }
    ~RecordingSurface() override
    {
        // The inner surface is destroyed first, so jobsEnded rises only after it is gone.
        m_inner.reset();
        ++m_record.jobsEnded;
    }

    double pageWidth() const override
    {
        m_record.pageWidth = m_inner->pageWidth();
        return m_record.pageWidth;
    }
    double pageHeight() const override
    {
        m_record.pageHeight = m_inner->pageHeight();
        return m_record.pageHeight;
    }
    void setFont(const QString &family, double pointSize) override
    {
        m_record.fontFamily = family;
        m_record.fontSize = pointSize;
        m_inner->setFont(family, pointSize);
        // charWidth is measured through the inner surface right after the font is set, so it
        // reflects that font.
        m_record.charWidth = m_inner->textWidth(u"M");
    }
    double lineHeight() const override
    {
        noteUse();
        m_record.lineHeight = m_inner->lineHeight();
        return m_record.lineHeight;
    }
    double textWidth(QStringView text) const override
    {
        noteUse();
        return m_inner->textWidth(text);
    }
    void drawText(double x, double baseline, const QString &text) override
    {
        noteUse();
        m_record.pages.last().append({x, baseline, text});
        // Any drawing resets the count: draw, nextPage, nextPage leaves 2.
        m_record.trailingPageBreaks = 0;
        m_inner->drawText(x, baseline, text);
    }
    void nextPage() override
    {
        m_record.pages.append(QList<PrintRecord::Drawn>());
        ++m_record.trailingPageBreaks;
        m_inner->nextPage();
    }

private:
    void noteUse() const
    {
        // An empty family means setFont has not been called yet.
        if (m_record.fontFamily.isEmpty())
            m_record.usedBeforeFont = true;
    }

    std::unique_ptr<PrintSurface> m_inner;
    PrintRecord &m_record;
};

class FixedSurface : public PrintSurface
{
public:
    explicit FixedSurface(FixedPrinting::Metrics metrics) : m_metrics(metrics) { }

    double pageWidth() const override { return m_metrics.pageWidth; }
    double pageHeight() const override { return m_metrics.pageHeight; }
    void setFont(const QString &, double) override { }
    double lineHeight() const override { return m_metrics.lineHeight; }
    double textWidth(QStringView text) const override
    {
        // Width is the character count times charWidth: with charWidth 10, "one two" (7
        // characters) measures 70.
        return m_metrics.charWidth * double(text.size());
    }
    void drawText(double, double, const QString &) override { }
    void nextPage() override { }

private:
    FixedPrinting::Metrics m_metrics;
};

} // namespace

PrintJob RecordingPrinting::openPrinterDialog()
{
    ++record.dialogsShown;
    PrintJob job = m_inner->openPrinterDialog();
    if (job.surface)
        job.surface = std::make_unique<RecordingSurface>(std::move(job.surface), record);
    return job;
}

PrintJob FixedPrinting::openPrinterDialog()
{
    // Cancel returns a default PrintJob without a surface.
    if (m_answer == Answer::Cancel)
        return {};
    return {std::make_unique<FixedSurface>(m_metrics), {}};
}
