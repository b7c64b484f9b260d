#pragma once

#include "platform/printing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <memory>
#include <optional>

class QPrinter;

// A print job on a QPrinter, painted with QPainter. Sizes are the printer's device pixels
// (1200 per inch for a high-resolution printer); text is measured with the painter's own
// font metrics on the printer, never with the screen's.
class PrinterSurface : public PrintSurface
{
public:
    // Starts painting on `printer`; isActive() tells whether the printer took the job.
    explicit PrinterSurface(std::unique_ptr<QPrinter> printer);
    ~PrinterSurface() override;

    bool isActive() const { return m_painter.isActive(); }

    double pageWidth() const override;
    double pageHeight() const override;
    void setFont(const QString &family, double pointSize) override;
    double lineHeight() const override;
    double textWidth(QStringView text) const override;
    void drawText(double x, double baseline, const QString &text) override;
    void nextPage() override;

private:
    std::unique_ptr<QPrinter> m_printer; // outlives the painter
    QPainter m_painter;
    std::optional<QFontMetricsF> m_metrics;
};

// Qt's print dialog in front of the system's printers (with no print server, "Print to File").
class SystemPrinting : public Printing
{
public:
    PrintJob openPrinterDialog() override;
};

// Prints into a PDF file at a fixed path, without a dialog: the job starts as if the user had
// confirmed the print dialog. For tests and for checking the printed pages.
class PdfPrinting : public Printing
{
public:
    explicit PdfPrinting(const QString &path) : m_path(path) { }
    PrintJob openPrinterDialog() override;

private:
    QString m_path;
};
