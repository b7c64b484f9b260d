#include "export/printcommand.h"

#include "app/quillweave.h"
#include "document/window1.h"
#include "export/printlayout.h"
#include "platform/dialogs.h"
#include "platform/printing.h"

QString printText(Printing &printing, const QString &text)
{
    const PrintJob job = printing.openPrinterDialog();
    if (!job.surface)
        return job.errorText;

    PrintSurface &surface = *job.surface;
    surface.setFont(QString::fromLatin1(kPrintFontFamily), kPrintFontSize);
    const double lineHeight = surface.lineHeight();
    const QList<QStringList> pages
        = layoutPrintPages(text, surface.pageWidth(), surface.pageHeight(), lineHeight,
                           [&surface](QStringView piece) { return surface.textWidth(piece); });

    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0)
            surface.nextPage();
        const QStringList &lines = pages.at(p);
        for (qsizetype k = 0; k < lines.size(); ++k)
            surface.drawText(0, double(k + 1) * lineHeight, lines.at(k));
    }
    return {};
}

void printDocument()
{
    // Print is offered only while the document window is in front; should it be reached
    // otherwise, the window is not brought up just to print.
    const QString text = Window1(ShowIfNew::No)->editorText();
    const QString failure = printText(App()->printing(), text);
    if (!failure.isEmpty())
        App()->dialogs().showMessage(failure);
}
