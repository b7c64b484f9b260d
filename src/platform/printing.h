#pragma once

#include <QString>
#include <QStringView>

#include <memory>

// The drawing surface of one print job. All sizes are in the surface's own units: the page
// size, the line height and text widths can be compared with each other directly. The origin
// is the top-left corner of the printable area.
class PrintSurface
{
public:
    // Ends the job: the last page goes to the printer. There is no other end-of-job call.
    virtual ~PrintSurface() = default;

    // The printable area of a page.
    virtual double pageWidth() const = 0;
    virtual double pageHeight() const = 0;

    // The font for all later measuring and drawing, on this page and the following ones.
    virtual void setFont(const QString &family, double pointSize) = 0;
    // The distance from one baseline to the next in the current font.
    virtual double lineHeight() const = 0;
    // The advance of `text` drawn on one line in the current font.
    virtual double textWidth(QStringView text) const = 0;

    // Draws `text` on one line, unwrapped, starting at x with its baseline at `baseline`.
    virtual void drawText(double x, double baseline, const QString &text) = 0;
    // Ends the current page and starts the next one.
    virtual void nextPage() = 0;
};

// A print job that started, or why none did.
struct PrintJob
{
    // Null when the user cancelled or the printer could not be opened.
    std::unique_ptr<PrintSurface> surface;
    // Empty unless the printer could not be opened; then a sentence ready to show.
    QString errorText;
};

// The platform's printing: the print dialog and the printer behind it. The system
// implementation shows Qt's print dialog; tests print to a PDF file or hand in a fake.
class Printing
{
public:
    virtual ~Printing() = default;

    // Shows the print dialog, application-modal, with the printer's default page settings
    // (nothing carries over from one print to the next) and opens the chosen printer.
    virtual PrintJob openPrinterDialog() = 0;
};
