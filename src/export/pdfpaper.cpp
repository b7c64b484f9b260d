/*
 * Chooses the paper from a fixed list of Letter territories, and describes the PDF type the save
 * dialog offers.
 */
#include "export/pdfpaper.h"

#include <algorithm>
#include <array>

Paper paperForTerritory(QLocale::Territory territory)
{
    using T = QLocale;
    // glibc's locales whose LC_PAPER height is 279 mm (Letter).
    static constexpr std::array kLetter
        = {T::UnitedStates, T::Canada,     T::Mexico,    T::Chile,      T::Colombia,
           T::CostaRica,    T::ElSalvador, T::Guatemala, T::Nicaragua,  T::Panama,
           T::PuertoRico,   T::Venezuela,  T::Bolivia,   T::Philippines};
    // A linear search of the fourteen listed territories; any territory not among them gets A4.
    return std::find(kLetter.begin(), kLetter.end(), territory) != kLetter.end() ? Paper::Letter
                                                                                 : Paper::A4;
}

FileType pdfFileType()
{
    // The second value keeps its trailing blank and is four characters long.
    return {QStringLiteral("PDF File (*.pdf)"), QStringLiteral("PDF "), {QStringLiteral("pdf")}};
}
