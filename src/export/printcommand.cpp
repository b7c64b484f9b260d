/*
 * Drives one print job: it opens the printer dialog, sets the print font, lays the text out with
 * the surface's own width measure, then draws the pages in order.
 */
#include "export/printcommand.h"

#include "export/printlayout.h"
#include "platform/printing.h"

QString printText(Printing &printing, const QString &text)
{
    const PrintJob job = printing.openPrinterDialog();
    // Without a surface there is nothing to draw on, and the job's error text is returned
    // unchanged.
    if (!job.surface)
        return job.errorText;

    PrintSurface &surface = *job.surface;
    surface.setFont(QString::fromLatin1(kPrintFontFamily), kPrintFontSize);
    // The line height is read after setFont, so the layout and the drawing use the print font's
    // metrics.
    const double lineHeight = surface.lineHeight();
    const QList<QStringList> pages
        = layoutPrintPages(text, surface.pageWidth(), surface.pageHeight(), lineHeight,
                           [&surface](QStringView piece) { return surface.textWidth(piece); });

    for (qsizetype p = 0; p < pages.size(); ++p) {
        // A new page is started only before the second and later pages, so no empty page follows
        // the last.
        if (p > 0)
            surface.nextPage();
        const QStringList &lines = pages.at(p);
        for (qsizetype k = 0; k < lines.size(); ++k)
            surface.drawText(0, double(k + 1) * lineHeight, lines.at(k));
    }
    return {};
}
