#include "prepass.h"

#include "prepass_p.h"
#include "verbatim.h"

#include <algorithm>

namespace mmd {

std::string Document::mark(Fragment fragment)
{
    fragments.push_back(std::move(fragment));
    std::string m(kMarkOpen);
    m.append(std::to_string(fragments.size() - 1));
    m.append(kMarkClose);
    return m;
}

std::string_view sourceOf(const Fragment &fragment)
{
    return std::visit(
        [](const auto &f) -> std::string_view {
            using T = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<T, fragment::Caption>)
                return f.text;
            else if constexpr (std::is_same_v<
                                   T, fragment::Attributes> || std::is_same_v<T, fragment::Critic>)
                return {};
            else
                return f.source;
        },
        fragment);
}

namespace prepassing {

bool isBlank(std::string_view line)
{
    return trimmed(line).empty();
}

bool startsWith(std::string_view s, std::string_view p)
{
    return s.substr(0, p.size()) == p;
}

std::string_view withoutIndent(std::string_view line, size_t upTo)
{
    size_t i = 0;
    while (i < line.size() && i < upTo && line[i] == ' ')
        ++i;
    return line.substr(i);
}

bool startsDefinition(std::string_view bare)
{
    if (bare.size() < 4 || bare[0] != '[')
        return false;
    const size_t close = bare.find("]:");
    return close != std::string_view::npos && close > 1
        && bare.substr(1, close - 1).find_first_of("[]") == std::string_view::npos;
}

namespace {

constexpr int kInlineNoteRounds = 4; // inline notes inside inline notes, this deep
constexpr size_t kMaxTerms = 16; // terms over one definition, at most

// A line that can be a term of a definition list: text, not another block's start.
bool isTermLine(std::string_view line)
{
    if (isBlank(line) || line.front() == ' ' || line.front() == '\t')
        return false;
    const char c = line.front();
    if (c == '#' || c == '>' || c == '|' || c == '-' || c == '*' || c == '+' || c == '<' || c == '`'
        || c == '~' || c == ':' || c == '[')
        return false;
    return line.find(kMarkOpen) == std::string_view::npos || !startsWith(line, kMarkOpen);
}

// "====" or "----" under a paragraph line (whose indentation is `above`): the line makes a
// heading. Indented four or more past that line, it is code or a paragraph's text.
bool isSetextUnderline(std::string_view line, std::string_view above)
{
    const size_t indent = line.find_first_not_of(' ');
    const size_t aboveIndent = above.find_first_not_of(' ');
    if (indent == std::string_view::npos || line[indent] == '\t'
        || (indent >= 4 && (aboveIndent == std::string_view::npos || indent > aboveIndent + 3)))
        return false;
    const std::string_view t = trimmed(line);
    return !t.empty()
        && (t.find_first_not_of('=') == std::string_view::npos
            || t.find_first_not_of('-') == std::string_view::npos);
}

bool isDefinitionLine(std::string_view line)
{
    return line.size() >= 2 && line[0] == ':' && (line[1] == ' ' || line[1] == '\t');
}

// A line that goes on with the paragraph above it rather than starting another block.
bool continuesParagraph(std::string_view line)
{
    if (isBlank(line) || line.find(kMarkOpen) != std::string_view::npos)
        return false;
    const std::string_view t = withoutIndent(line);
    if (t.empty() || t.front() == '#' || t.front() == '>' || t.front() == '<' || t.front() == '|'
        || startsWith(t, "```") || startsWith(t, "~~~") || isDefinitionLine(t))
        return false;
    if ((t.front() == '-' || t.front() == '*' || t.front() == '+')
        && (t.size() == 1 || t[1] == ' ' || t[1] == '\t'))
        return false;
    size_t digits = 0;
    while (digits < t.size() && digits < 10 && std::isdigit(static_cast<unsigned char>(t[digits])))
        ++digits;
    return !(digits > 0 && digits < t.size() && (t[digits] == '.' || t[digits] == ')'));
}

bool isListItemOf(std::string_view line, std::string_view mark)
{
    return startsWith(line, "+ ") && startsWith(line.substr(2), mark);
}

// "{{TOC}}" or "{{TOC:2-3}}" (trimmed) -> true, and the range ("" or "2-3").
bool tocLine(std::string_view t, std::string &range)
{
    if (!startsWith(t, "{{TOC") || t.size() < 7 || t.substr(t.size() - 2) != "}}"
        || (t.size() != 7 && t[5] != ':'))
        return false;
    range = t.size() == 7 ? std::string() : std::string(t.substr(6, t.size() - 8));
    return true;
}

// "## Title": one to six '#' and a blank or the line's end.
bool isAtxHeading(std::string_view line)
{
    const std::string_view bare = withoutIndent(line);
    size_t level = 0;
    while (level < bare.size() && bare[level] == '#')
        ++level;
    return level > 0 && level <= 6
        && (level == bare.size() || bare[level] == ' ' || bare[level] == '\t');
}

// Splits an explicit " [label]" off the end of a heading's text.
std::string_view withoutLabel(std::string_view title, std::string &label)
{
    label.clear();
    if (title.empty() || title.back() != ']')
        return title;
    const size_t open = title.rfind('[');
    if (open != std::string_view::npos && open > 0 && title[open - 1] != ']'
        && open + 2 < title.size() && title.find(']', open) == title.size() - 1
        && std::string_view("^#?>%").find(title[open + 1]) == std::string_view::npos) {
        label = std::string(title.substr(open + 1, title.size() - open - 2));
        return trimmed(title.substr(0, open));
    }
    return title;
}

} // namespace

void Prepass::crossReference(std::string_view text, const std::string &id)
{
    text = trimmed(text);
    if (text.empty() || id.empty() || text.size() > 500 || text.find('[') != text.npos
        || text.find(']') != text.npos || text.find(kMarkOpen) != text.npos)
        return;
    m_references.push_back('[');
    m_references.append(text);
    m_references.append("]: #");
    m_references.append(id);
    m_references.push_back('\n');
}

std::string Prepass::headingReferences(std::string_view title, const std::string &label)
{
    const std::string id = anchorFrom(label.empty() ? title : label);
    crossReference(title, id);
    crossReference(id, id); // [installnotes] for "Install Notes"
    // "[Big deal][]" refers to "*Big* deal" too: the text as it reads, without its marks
    if (title.find_first_of("*_`") != std::string_view::npos) {
        std::string bare;
        for (const char c : title) {
            if (c != '*' && c != '_' && c != '`')
                bare.push_back(c);
        }
        crossReference(bare, id);
    }
    if (label.empty())
        return {};
    crossReference(label, id);
    return m_doc.mark(fragment::Label {id, " [" + label + "]"});
}

void Prepass::heading(std::string_view line)
{
    // "## Title [label] ##"
    std::string_view text = withoutIndent(line);
    size_t level = 0;
    while (level < text.size() && text[level] == '#')
        ++level;
    std::string_view title = trimmed(text.substr(level));
    while (!title.empty() && title.back() == '#')
        title.remove_suffix(1);
    std::string label;
    title = withoutLabel(trimmed(title), label);
    std::string out(text.substr(0, level));
    out.push_back(' ');
    out.append(title);
    out.append(headingReferences(title, label));
    emit(std::move(out));
}

void Prepass::setextHeading(std::string_view line)
{
    // The heading's text is its paragraph: this line and the lines right above it (at most
    // kMaxTerms of them looked at, so that the pass stays linear; past that, no
    // cross-reference by its text).
    size_t top = m_lines.size();
    while (top > 0 && m_lines.size() - top <= kMaxTerms && !m_code[top - 1]
           && continuesParagraph(m_lines[top - 1]))
        --top;
    const bool whole = top == 0 || m_code[top - 1] || !continuesParagraph(m_lines[top - 1]);
    std::string label;
    const std::string_view last = withoutLabel(trimmed(line), label);
    std::string title;
    for (size_t k = top; k < m_lines.size(); ++k) {
        title.append(trimmed(m_lines[k]));
        title.push_back(' ');
    }
    title.append(last);
    std::string out(line.substr(0, line.find_first_not_of(" \t"))); // its indentation
    out.append(last);
    if (whole)
        out.append(headingReferences(title, label));
    else if (!label.empty())
        out.append(" [" + label + "]");
    emit(std::move(out));
}

void Prepass::definition(std::string_view line)
{
    // Where the lines since the last blank line (or, after one blank line, the lines before
    // it) are terms, they become the list's terms.
    // Right after another definition or a term: the list goes on (and no lines are looked
    // back over, so that a long list stays linear).
    if (!m_lines.empty()
        && (isListItemOf(m_lines.back(), kDefinitionMark)
            || isListItemOf(m_lines.back(), kTermMark))) {
        emit("+ " + std::string(kDefinitionMark) + std::string(trimmed(line.substr(1))));
        return;
    }
    size_t chunkStart = m_lines.size();
    while (chunkStart > 0 && !isBlank(m_lines[chunkStart - 1]) && !m_code[chunkStart - 1]
           && m_lines.size() - chunkStart < kMaxTerms)
        --chunkStart;
    bool inList = chunkStart < m_lines.size()
        && (isListItemOf(m_lines[chunkStart], kTermMark)
            || isListItemOf(m_lines[chunkStart], kDefinitionMark));
    size_t termsStart = chunkStart, termsEnd = m_lines.size();
    if (termsStart == termsEnd && termsStart > 0) {
        // one blank line between the terms and the definition
        termsEnd = termsStart - 1;
        termsStart = termsEnd;
        while (termsStart > 0 && !isBlank(m_lines[termsStart - 1]) && !m_code[termsStart - 1]
               && termsEnd - termsStart < kMaxTerms)
            --termsStart;
        inList = termsStart < termsEnd
            && (isListItemOf(m_lines[termsStart], kTermMark)
                || isListItemOf(m_lines[termsStart], kDefinitionMark));
    }
    if (!inList) {
        bool terms = termsStart < termsEnd && termsEnd - termsStart < kMaxTerms
            && (termsStart == 0 || isBlank(m_lines[termsStart - 1]));
        for (size_t t = termsStart; terms && t < termsEnd; ++t)
            terms = isTermLine(m_lines[t]);
        if (!terms) {
            emit(std::string(line));
            return;
        }
        for (size_t t = termsStart; t < termsEnd; ++t)
            m_lines[t] = "+ " + std::string(kTermMark) + m_lines[t];
    }
    const bool afterBlank = !m_lines.empty() && isBlank(m_lines.back());
    emit("+ " + std::string(kDefinitionMark)
         + std::string(afterBlank ? kLooseDefinitionMark : std::string_view())
         + std::string(trimmed(line.substr(1))));
}

void Prepass::blockPass(const std::string &body)
{
    // Room for every line at once: a growing list of 400K lines would leave its smaller
    // copies behind, memory touched for nothing.
    std::vector<std::string_view> in;
    in.reserve(static_cast<size_t>(std::count(body.begin(), body.end(), '\n')) + 1);
    for (size_t pos = 0; pos < body.size();) {
        size_t end = body.find('\n', pos);
        if (end == std::string::npos)
            end = body.size();
        in.emplace_back(body.data() + pos, end - pos);
        pos = end + 1;
    }
    m_lines.reserve(in.size() + 16);
    m_code.reserve(in.size() + 16);
    VerbatimLines verbatim;
    for (size_t i = 0; i < in.size(); ++i) {
        const std::string_view line = in[i];
        if (!m_markdownElements.empty() || line.find(" markdown=") != std::string_view::npos) {
            if (markdownElement(trimmed(line)))
                continue;
        }
        if (verbatim.classify(line) != VerbatimLines::Kind::Prose) {
            emit(std::string(line), true);
            continue;
        }
        if (isAtxHeading(line))
            verbatim.afterHeading();
        proseLine(in, i);
    }
    if (verbatim.isOpen())
        emit(verbatim.closingLine(), true);
}

void Prepass::proseLine(const std::vector<std::string_view> &in, size_t &i)
{
    const std::string_view line = in[i];
    const std::string_view t = trimmed(line);
    const std::string_view bare = withoutIndent(line);
    // A note goes on over blank lines with its indented paragraphs; text at the margin
    // after a blank line ends it.
    if (m_inNote && !t.empty() && bare.size() == line.size() && !m_lines.empty()
        && isBlank(m_lines.back()) && !startsDefinition(bare))
        m_inNote = false;
    if (m_inNote && startsDefinition(bare))
        emit({}); // the note ends where the next definition begins
    if (startsWith(bare, "[^") && startsDefinition(bare)) {
        m_footnotes.insert(keyOf(bare.substr(2, bare.find("]:") - 2)));
        m_inNote = true;
    }
    std::string_view key, text;
    size_t more = 0;
    if (splitDefinition(line, '>', key, text)) {
        m_doc.abbreviations[std::string(trimmed(key))] = std::string(trimmed(text));
    } else if (splitDefinition(line, '#', key, text)) {
        define(fragment::NoteKind::Citation, key, text);
    } else if (splitDefinition(line, '?', key, text)) {
        define(fragment::NoteKind::Glossary, key, text);
    } else if (std::string plain; definitionWithAttributes(in, i, m_doc, plain, more)) {
        emit(std::move(plain));
        i += more;
    } else if (std::string range; tocLine(t, range)) {
        emit({});
        emit(m_doc.mark(fragment::Toc {std::move(range), std::string(t)}));
        emit({});
    } else if (isAtxHeading(line)) {
        heading(line);
    } else if (i + 1 < in.size() && isSetextUnderline(in[i + 1], line)
               && continuesParagraph(line)) {
        setextHeading(line);
    } else if (table(in, i)) {
        // the table's lines are emitted, and `i` is at its last
    } else if (isDefinitionLine(line)) {
        definition(line);
    } else {
        emit(std::string(line));
    }
}

// <div markdown="1"> ... </div>: the element's tags on lines of their own, set off by blank
// lines, so that the parser reads what lies between them as Markdown (and the attribute is
// dropped). Raw elements of the same name inside it are counted, so that only its own closing
// tag ends it, and a blank line after a raw one lets the Markdown go on. `t` is the trimmed
// line; false when the line is none of these.
bool Prepass::markdownElement(std::string_view t)
{
    if (t.size() > 3 && t.front() == '<' && t[1] != '/') {
        size_t nameEnd = 1;
        while (nameEnd < t.size() && std::isalnum(static_cast<unsigned char>(t[nameEnd])))
            ++nameEnd;
        const size_t tagEnd = t.find('>');
        const size_t at = t.find(" markdown=");
        if (nameEnd > 1 && at != std::string_view::npos && tagEnd != std::string_view::npos
            && at < tagEnd) {
            const std::string name(t.substr(1, nameEnd - 1));
            const std::string open = withoutMarkdownAttribute(t.substr(0, tagEnd + 1));
            std::string_view rest = trimmed(t.substr(t.find('>', at) + 1));
            const std::string close = "</" + name + ">";
            emit(open);
            emit({});
            if (rest.size() >= close.size() && rest.substr(rest.size() - close.size()) == close) {
                // all on one line
                emit(std::string(trimmed(rest.substr(0, rest.size() - close.size()))));
                emit({});
                emit(close);
                return true;
            }
            m_markdownElements.push_back({name, 0});
            if (!rest.empty())
                emit(std::string(rest));
            if (startsWith(rest, "<"))
                emit({}); // raw HTML up to here, Markdown after it
            return true;
        }
    }
    if (m_markdownElements.empty())
        return false;
    MarkdownElement &e = m_markdownElements.back();
    const std::string close = "</" + e.name + ">";
    if (e.nested == 0 && t == close) {
        m_markdownElements.pop_back();
        emit({});
        emit(close);
        return true;
    }
    if (!startsWith(t, "<"))
        return false;
    // Raw elements of the same name, opened and closed on this line.
    const std::string open = "<" + e.name;
    size_t opened = 0, closed = 0;
    for (size_t i = t.find('<'); i != std::string_view::npos; i = t.find('<', i + 1)) {
        if (t.compare(i, close.size(), close) == 0) {
            ++closed;
        } else if (t.compare(i, open.size(), open) == 0 && i + open.size() < t.size()
                   && (t[i + open.size()] == '>' || t[i + open.size()] == ' ')) {
            ++opened;
        }
    }
    if (opened == 0 && closed == 0)
        return false;
    const bool wasNested = e.nested > 0;
    e.nested = closed > e.nested + opened ? 0 : e.nested + opened - closed;
    emit(std::string(t));
    if (wasNested && e.nested == 0)
        emit({});
    return true;
}

std::string Prepass::run(const std::string &body, size_t &definitionsAt, size_t &referencesAt)
{
    blockPass(body);
    // The text has room for the headings' references after it from the start: growing it by
    // them would copy the whole text into fresh memory. The lines, read, are let go at once.
    std::string out = inlinePass(m_lines, m_code, m_references.size() + 2);
    std::vector<std::string>().swap(m_lines);
    std::vector<bool>().swap(m_code);
    definitionsAt = out.size();
    // Inline notes inside inline notes are read in later rounds; past that they stay text.
    for (int round = 0; round < kInlineNoteRounds && !m_notes.empty(); ++round) {
        std::string notes;
        notes.swap(m_notes);
        std::vector<std::string> lines;
        for (size_t pos = 0; pos < notes.size();) {
            size_t end = notes.find('\n', pos);
            if (end == std::string::npos)
                end = notes.size();
            lines.emplace_back(notes, pos, end - pos);
            pos = end + 1;
        }
        out.append(inlinePass(lines, std::vector<bool>(lines.size(), false)));
    }
    out.append(m_notes);
    out.append("\n\n");
    referencesAt = out.size();
    out.append(m_references);
    return out;
}

} // namespace prepassing

std::string prepare(const std::string &body, Document &doc, size_t *definitionsAt,
                    size_t *referencesAt)
{
    prepassing::Prepass pass(doc);
    size_t at = 0, references = 0;
    std::string out = pass.run(body, at, references);
    if (definitionsAt)
        *definitionsAt = at;
    if (referencesAt)
        *referencesAt = references;
    return out;
}

} // namespace mmd
