#include "platform/systemprinting.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Qt's text measuring takes U+009C as the separator of a string's length variants and stops
// there, while drawing shows the character. Another control character without a glyph stands
// in for it when measuring, so that measure and drawing agree.
constexpr QChar kLengthVariantSeparator = u'\u009c';
constexpr QChar kStandInControl = u'\u0085';

QString startFailure(const QPrinter &printer)
{
    if (!printer.outputFileName().isEmpty()) {
        return QCoreApplication::translate("Printing",
                                           "The document could not be printed to \u201c%1\u201d.")
            .arg(QDir::toNativeSeparators(printer.outputFileName()));
    }
    return QCoreApplication::translate(
               "Printing", "The document could not be sent to the printer \u201c%1\u201d.")
        .arg(printer.printerName());
}

PrintJob startJob(std::unique_ptr<QPrinter> printer)
{
    const QString failure = startFailure(*printer);
    auto surface = std::make_unique<PrinterSurface>(std::move(printer));
    if (!surface->isActive())
        return {nullptr, failure};
    return {std::move(surface), {}};
}

} // namespace

PrinterSurface::PrinterSurface(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer))
{
    if (m_painter.begin(m_printer.get()))
        m_metrics.emplace(m_painter.font(), m_painter.device());
}

PrinterSurface::~PrinterSurface()
{
    if (m_painter.isActive())
        m_painter.end();
}

double PrinterSurface::pageWidth() const
{
    return m_printer->width();
}

double PrinterSurface::pageHeight() const
{
    return m_printer->height();
}

void PrinterSurface::setFont(const QString &family, double pointSize)
{
    // No style hint: with one, Qt passes over the system's own stand-in for a missing family
    // (for Courier, fontconfig's metric-compatible Liberation Mono) for a font of its choosing.
    QFont font(family);
    font.setPointSizeF(pointSize);
    m_painter.setFont(font);
    m_metrics.emplace(m_painter.font(), m_painter.device());
}

double PrinterSurface::lineHeight() const
{
    return m_metrics ? m_metrics->lineSpacing() : 0;
}

double PrinterSurface::textWidth(QStringView text) const
{
    if (!m_metrics)
        return 0;
    if (!text.contains(kLengthVariantSeparator))
        return m_metrics->horizontalAdvance(text.toString());
    QString measured = text.toString();
    measured.replace(kLengthVariantSeparator, kStandInControl);
    return m_metrics->horizontalAdvance(measured);
}

void PrinterSurface::drawText(double x, double baseline, const QString &text)
{
    m_painter.drawText(QPointF(x, baseline), text);
}

void PrinterSurface::nextPage()
{
    m_printer->newPage();
}

PrintJob SystemPrinting::openPrinterDialog()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // No parent: the dialog is modal to the whole application. The whole text is always
    // printed, so the dialog offers no page range.
    QPrintDialog dialog(printer.get());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return startJob(std::move(printer));
}

PrintJob PdfPrinting::openPrinterDialog()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(m_path);
    return startJob(std::move(printer));
}
