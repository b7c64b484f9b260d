// Tables as MultiMarkdown writes them, handed to the parser's table extension: spanned cells
// ("||"), a caption before or after, no header or several header rows, sections of the body
// set off by one blank line.
#include "prepass_p.h"

#include <algorithm>

namespace mmd::prepassing {

namespace {

constexpr size_t kMaxHeaderRows = 16; // rows of a table's header, at most

// A table's separator line: '|', '-', '=', ':', '.', '+' and blanks, with a dash or an equals
// sign, and a pipe or a colon (else it is a heading's underline or a rule).
bool isDelimiterRow(std::string_view line)
{
    line = trimmed(line);
    if (line.empty())
        return false;
    bool dash = false, pipe = false;
    for (const char c : line) {
        if (c == '-' || c == '=')
            dash = true;
        else if (c == '|')
            pipe = true;
        else if (c != ':' && c != ' ' && c != '\t' && c != '.' && c != '+')
            return false;
    }
    return dash && (pipe || line.find(':') != std::string_view::npos);
}

bool hasPipe(std::string_view line)
{
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '|')
            return true;
    }
    return false;
}

// "| a || b |" -> "| a |<span>| b |": each '|' right after another '|' starts a spanned cell.
std::string withSpans(std::string_view row)
{
    std::string out;
    out.reserve(row.size() + 8);
    for (size_t i = 0; i < row.size(); ++i) {
        out.push_back(row[i]);
        if (row[i] == '\\' && i + 1 < row.size()) {
            out.push_back(row[++i]);
        } else if (row[i] == '|' && i + 1 < row.size() && row[i + 1] == '|' && i > 0
                   && !isBlank(row.substr(0, i))) {
            out.append(kSpanMark);
        }
    }
    return out;
}

// The number of cells of a table row: its unescaped pipes, less a leading and a trailing one.
size_t cellCount(std::string_view row)
{
    row = trimmed(row);
    size_t pipes = 0;
    bool leading = !row.empty() && row.front() == '|', trailing = false;
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i] == '\\') {
            ++i;
        } else if (row[i] == '|') {
            ++pipes;
            trailing = i + 1 == row.size();
        }
    }
    if (leading)
        --pipes;
    if (trailing && pipes > 0)
        --pipes;
    return pipes + 1;
}

// The row with empty cells added up to `columns`: the parser takes a table only when its
// header row has as many cells as its separator.
std::string padded(std::string row, size_t columns, std::string_view cell = " |")
{
    size_t cells = cellCount(row);
    if (cells >= columns)
        return row;
    while (!row.empty() && (row.back() == ' ' || row.back() == '\t'))
        row.pop_back();
    if (row.empty() || row.back() != '|' || (row.size() >= 2 && row[row.size() - 2] == '\\'))
        row.append(" |");
    for (; cells < columns; ++cells)
        row.append(cell);
    return row;
}

// The separator as the parser reads it: '=' as '-', without the '.' and '+' (wrapping marks
// for other outputs).
std::string plainSeparator(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (const char c : line) {
        if (c == '=')
            out.push_back('-');
        else if (c != '.' && c != '+')
            out.push_back(c);
    }
    return out;
}

// Puts `mark` at the start of the row's first cell's text.
std::string withLeadingMark(std::string row, std::string_view mark)
{
    size_t at = 0;
    while (at < row.size() && (row[at] == ' ' || row[at] == '\t'))
        ++at;
    if (at < row.size() && row[at] == '|')
        ++at;
    while (at < row.size() && (row[at] == ' ' || row[at] == '\t'))
        ++at;
    row.insert(at, mark);
    return row;
}

// "[Caption]" or "[Caption][label]" alone on a line.
bool captionLine(std::string_view line, std::string &caption, std::string &label)
{
    const std::string_view t = trimmed(line);
    if (t.size() < 3 || t.front() != '[' || t.back() != ']' || hasPipe(t)
        || std::string_view("^#?>%").find(t[1]) != std::string_view::npos)
        return false;
    std::string_view c = t.substr(1, t.size() - 2);
    const size_t split = c.find("][");
    if (split != std::string_view::npos) {
        label = std::string(c.substr(split + 2));
        c = c.substr(0, split);
    } else {
        label.clear();
    }
    if (c.find('[') != std::string_view::npos || c.find(']') != std::string_view::npos
        || label.find('[') != std::string::npos || label.find(']') != std::string::npos)
        return false;
    caption = std::string(c);
    return !trimmed(caption).empty();
}

// Where a table's lines lie (indices into the text's lines).
struct TableExtent
{
    size_t first = 0; // its first row (after a caption before it)
    size_t separator = 0;
    size_t end = 0; // past its last row (and before a caption after it)
    std::vector<size_t> sections; // rows that open another section of the body
    std::string caption, captionLabel;
    bool captionAfter = false;
};

// The table starting at in[i] (or at its caption there): header rows up to its separator line,
// body rows up to a blank line, and a caption on the line just before or just after it. False
// when no table starts there.
bool findTable(const std::vector<std::string_view> &in, size_t i, TableExtent &t)
{
    t.first = i;
    if (captionLine(in[i], t.caption, t.captionLabel)) {
        if (i > 0 && !isBlank(in[i - 1]))
            return false;
        t.first = i + 1;
    }
    const size_t first = t.first;
    if (first >= in.size() || !hasPipe(in[first]))
        return false;
    size_t sep = first;
    while (sep < in.size() && sep - first <= kMaxHeaderRows && !isBlank(in[sep]) && hasPipe(in[sep])
           && !isDelimiterRow(in[sep]))
        ++sep;
    if (sep >= in.size() || !isDelimiterRow(in[sep]))
        return false;
    if (sep == first) {
        // without a header: it must open a block and have a row
        if ((first > 0 && !isBlank(in[first - 1]) && first == i) || sep + 1 >= in.size()
            || isBlank(in[sep + 1]) || !hasPipe(in[sep + 1]))
            return false;
    }
    t.separator = sep;
    // Body rows up to a blank line; one blank line and more rows (not the header of another
    // table) open another section of the body.
    size_t end = sep + 1;
    for (;;) {
        while (end < in.size() && !isBlank(in[end]))
            ++end;
        if (end > sep + 1 && end + 1 < in.size() && !isBlank(in[end + 1]) && hasPipe(in[end + 1])
            && !isDelimiterRow(in[end + 1])
            && !(end + 2 < in.size() && isDelimiterRow(in[end + 2]))) {
            t.sections.push_back(++end);
            continue;
        }
        break;
    }
    if (t.caption.empty() && end > sep + 1 && captionLine(in[end - 1], t.caption, t.captionLabel)) {
        t.captionAfter = true;
        --end;
    }
    t.end = end;
    return true;
}

} // namespace

// A table is handed to the parser as a table of one header row: a stand-in row when it has
// none (its cells hold kNoHeaderMark), and further header rows as body rows opened by
// kHeaderRowMark; its caption as a Caption fragment at the start of the first cell.
bool Prepass::table(const std::vector<std::string_view> &in, size_t &i)
{
    TableExtent t;
    if (!findTable(in, i, t))
        return false;
    std::string separator = plainSeparator(in[t.separator]);
    std::string header;
    size_t columns = cellCount(separator);
    if (t.separator == t.first) {
        header = "|";
        for (size_t c = 0; c < columns; ++c) {
            header.push_back(' ');
            header.append(kNoHeaderMark);
            header.append(" |");
        }
    } else {
        header = withSpans(in[t.first]);
        columns = std::max(columns, cellCount(header));
        header = padded(std::move(header), columns);
        separator = padded(std::move(separator), columns, "---|");
    }
    if (!t.caption.empty()) {
        const std::string id = anchorFrom(t.captionLabel.empty() ? t.caption : t.captionLabel);
        header = withLeadingMark(std::move(header),
                                 m_doc.mark(fragment::Caption {t.caption, id, t.captionAfter}));
        if (!t.captionLabel.empty())
            crossReference(t.captionLabel, id);
        crossReference(t.caption, id);
    }
    emit(std::move(header));
    emit(std::move(separator));
    for (size_t r = t.first + 1; r < t.separator; ++r)
        emit(withLeadingMark(withSpans(in[r]), kHeaderRowMark));
    auto section = t.sections.begin();
    for (size_t r = t.separator + 1; r < t.end; ++r) {
        if (section != t.sections.end() && *section == r) {
            ++section;
            emit(withLeadingMark(withSpans(in[r]), kBodyRowMark));
        } else if (!isBlank(in[r])) {
            emit(withSpans(in[r]));
        }
    }
    if (!t.caption.empty())
        emit({});
    i = (t.captionAfter ? t.end + 1 : t.end) - 1;
    return true;
}

} // namespace mmd::prepassing
