#pragma once

// What the program and its converter both know about each output format, in one table. Plain
// C++ without Qt: the converter (src/mmd/) reads it as well as the program. This folder includes
// nothing from the other folders under src/.

#include <array>
#include <cstddef>
#include <string_view>

// The formats the converter writes. The table below holds one row for each, in this order.
enum class TargetFormat { Html, Rtf, Latex, OpenDocument };

struct OutputFormat
{
    TargetFormat id;
    std::string_view displayName; // "LaTeX"
    // The word after the converter's -t ("latex"). Empty for the converter's default output,
    // which is asked for by giving no -t at all. Written unquoted into a /bin/sh command line,
    // so only lower-case letters and digits (checked below).
    std::string_view converterFlag;
    std::string_view extension; // of an exported file, without the dot: "tex"
    std::string_view dialogLabel; // the save dialog's file type: "LaTeX File (*.tex)"
    std::string_view typeCode; // the file type's code: "TEX"
};

inline constexpr std::array<OutputFormat, 4> kOutputFormats = {{
    {TargetFormat::Html, "HTML", "", "html", "HTML File (*.html)", "HTML"},
    {TargetFormat::Rtf, "RTF", "rtf", "rtf", "RTF File (*.rtf)", "RTF"},
    {TargetFormat::Latex, "LaTeX", "latex", "tex", "LaTeX File (*.tex)", "TEX"},
    {TargetFormat::OpenDocument, "OpenDocument Text", "odf", "odt", "ODT File (*.odt)", "ODT"},
}};

// The row of `id`. A value outside the enumeration (only a cast makes one) gets HTML's row,
// the converter's default.
constexpr const OutputFormat &outputFormat(TargetFormat id)
{
    const auto index = static_cast<std::size_t>(id);
    return index < kOutputFormats.size() ? kOutputFormats[index] : kOutputFormats[0];
}

// The row whose converter flag is `flag`, compared exactly (no case folding); nullptr for
// none. The empty word names no format: "-t ''" is a usage error, not a way to ask for HTML.
constexpr const OutputFormat *outputFormatForFlag(std::string_view flag)
{
    if (flag.empty())
        return nullptr;
    for (const OutputFormat &format : kOutputFormats) {
        if (format.converterFlag == flag)
            return &format;
    }
    return nullptr;
}

// The start of the line on the converter's standard error that names one image an export left
// out. The rest of the line, up to the line break, is the image's address as the document gave
// it (with HTML entities and percent escapes undone); a line break inside the address is
// written as a blank, so every such report is exactly one line:
//   multimarkdown: image left out: /home/ann/photos/mill.png
// Any text may follow the prefix, ": " and the prefix's own words included; a reader takes the
// whole rest of the line.
inline constexpr std::string_view kLeftOutImagePrefix = "multimarkdown: image left out: ";

namespace outputformats_detail {

constexpr bool isFlagCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// "LaTeX File (*.tex)" for "tex": the pattern the dialog filters by names the extension.
constexpr bool labelNamesExtension(std::string_view label, std::string_view extension)
{
    const std::size_t tail = extension.size() + 4; // "(*." extension ")"
    return label.size() > tail && label.substr(label.size() - tail, 3) == "(*."
        && label.substr(label.size() - tail + 3, extension.size()) == extension
        && label.back() == ')';
}

// Rows in enumeration order (outputFormat() indexes by id), exactly one row without a flag (the
// default), flags that need no shell quoting and that no two rows share, labels whose pattern
// is the row's extension.
constexpr bool tableIsConsistent()
{
    std::size_t defaults = 0;
    for (std::size_t i = 0; i < kOutputFormats.size(); ++i) {
        const OutputFormat &row = kOutputFormats[i];
        if (static_cast<std::size_t>(row.id) != i || row.extension.empty()
            || !labelNamesExtension(row.dialogLabel, row.extension))
            return false;
        if (row.converterFlag.empty())
            ++defaults;
        for (char c : row.converterFlag) {
            if (!isFlagCharacter(c))
                return false;
        }
        for (std::size_t j = i + 1; j < kOutputFormats.size(); ++j) {
            if (!row.converterFlag.empty() && row.converterFlag == kOutputFormats[j].converterFlag)
                return false;
        }
    }
    return defaults == 1;
}

static_assert(tableIsConsistent(), "kOutputFormats: see tableIsConsistent()");

} // namespace outputformats_detail
