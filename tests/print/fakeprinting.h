#pragma once

#include "platform/printing.h"

#include <QList>
#include <QString>

#include <memory>

// What one print command did with the printer, for checks.
struct PrintRecord
{
    struct Drawn
    {
        double x;
        double baseline;
        QString text;
    };

    int dialogsShown = 0;
    int jobsStarted = 0;
    int jobsEnded = 0;
    QString fontFamily;
    double fontSize = 0;
    // Measuring or drawing before the font was set.
    bool usedBeforeFont = false;
    // The metrics the surface reported.
    double pageWidth = 0;
    double pageHeight = 0;
    double lineHeight = 0;
    // The width of "M" in the font that was set, measured for the test's own checks.
    double charWidth = 0;
    // What was drawn, page by page: one entry per page begun (the first, then one per
    // nextPage()).
    QList<QList<Drawn>> pages;
    // nextPage() calls made after the last drawing.
    int trailingPageBreaks = 0;
};

// Printing that records every call and passes it on to the printing it wraps.
class RecordingPrinting : public Printing
{
public:
    explicit RecordingPrinting(std::unique_ptr<Printing> inner) : m_inner(std::move(inner)) { }
    PrintJob openPrinterDialog() override;

    PrintRecord record;

private:
    std::unique_ptr<Printing> m_inner;
};

// A printer with fixed metrics that draws nowhere: every character is `charWidth` wide.
// When told to cancel, its dialog is cancelled.
class FixedPrinting : public Printing
{
public:
    enum class Answer { Print, Cancel };
    struct Metrics
    {
        double pageWidth;
        double pageHeight;
        double lineHeight;
        double charWidth;
    };

    FixedPrinting(Answer answer, Metrics metrics) : m_answer(answer), m_metrics(metrics) { }
    PrintJob openPrinterDialog() override;

private:
    Answer m_answer;
    Metrics m_metrics;
};
