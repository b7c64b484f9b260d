#pragma once

#include <QString>

class Printing;

// The printed pages are set in this font, whatever the editor shows.
inline constexpr char kPrintFontFamily[] = "Courier";
constexpr double kPrintFontSize = 14;

// Prints `text` through `printing`: asks for the printer, sets the font, lays the text out on
// the printer's pages (see layoutPrintPages()) and draws every line at the left edge, line k of
// a page with its baseline at k line heights, with a new page between pages and none after the
// last. Returns an empty string when the text was printed or the user cancelled (which says
// nothing), otherwise why the printer could not be opened.
QString printText(Printing &printing, const QString &text);
