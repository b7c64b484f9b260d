// The inline pass: within each paragraph, the MultiMarkdown constructs the parser does not
// know become markers, fragments and footnote references it does (see prepass.h for the list).
// Code spans are found first and left as they are; brackets are matched once per paragraph.
#include "prepass_p.h"
#include "rawsource.h"

#include <algorithm>
#include <cstdint>

namespace mmd::prepassing {

namespace {

constexpr size_t kLongParagraph = 16384; // bytes; see splitLongParagraph()
constexpr size_t kMarksPerParagraph = 512;

// The places of the '[' in `chunk` that no ']' closes.
std::vector<size_t> unclosedBrackets(std::string_view chunk)
{
    std::vector<size_t> open;
    for (size_t i = 0; i < chunk.size(); ++i) {
        if (chunk[i] == '\\')
            ++i;
        else if (chunk[i] == '[')
            open.push_back(i);
        else if (chunk[i] == ']' && !open.empty())
            open.pop_back();
    }
    return open;
}

// libcmark-gfm takes time quadratic in the number of emphasis marks and brackets of one
// paragraph (thousands of links among emphasis on one line take minutes). A paragraph with
// more than kMarksPerParagraph of them is cut into paragraphs of about that many, at a blank
// or line end outside brackets (a '[' that nothing closes opens none): no document a person
// writes has such a paragraph, and a hostile one is then converted in linear time.
std::string splitLongParagraph(std::string_view chunk)
{
    std::string out;
    out.reserve(chunk.size() + chunk.size() / 256);
    const std::vector<size_t> unclosed = unclosedBrackets(chunk);
    auto nextUnclosed = unclosed.begin();
    size_t marks = 0;
    long depth = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i < chunk.size(); ++i) {
        const char c = chunk[i];
        out.push_back(c);
        if (c == '\\' && i + 1 < chunk.size()) {
            out.push_back(chunk[++i]);
            continue;
        }
        if (c == '[') {
            if (nextUnclosed != unclosed.end() && *nextUnclosed == i)
                ++nextUnclosed;
            else
                ++depth;
            ++marks;
        } else if (c == ']') {
            depth = depth > 0 ? depth - 1 : 0;
            ++marks;
        } else if (c == '*' || c == '_') {
            ++marks;
        } else if (c == '\n') {
            lineStart = i + 1;
        }
        if (marks < kMarksPerParagraph || depth != 0)
            continue;
        if (c == '\n') {
            // only before a line that can only continue a paragraph
            const char next = i + 1 < chunk.size() ? chunk[i + 1] : ' ';
            if (std::isalpha(static_cast<unsigned char>(next))) {
                out.push_back('\n');
                marks = 0;
            }
        } else if (c == ' ' && i - lineStart > kLongParagraph && chunk[lineStart] != '|'
                   && chunk.find('|', lineStart) > i) {
            out.append("\n\n");
            marks = 0;
        }
    }
    return out;
}

// The length of what is copied as it stands at `at`: a line that defines a link (its address
// holds no MultiMarkdown), an HTML tag or autolink, or a link's "](address)". 0 for none.
size_t verbatimRun(std::string_view s, size_t at)
{
    const char c = s[at];
    if (c == '[' && (at == 0 || s[at - 1] == '\n') && at + 1 < s.size() && s[at + 1] != '^') {
        const size_t end = s.find('\n', at);
        const std::string_view line = s.substr(at, end == s.npos ? s.npos : end - at);
        return startsDefinition(line) ? line.size() : 0;
    }
    if (c == '<' && at + 1 < s.size()
        && (std::isalpha(static_cast<unsigned char>(s[at + 1])) || s[at + 1] == '/')) {
        const size_t end = s.find_first_of(">\n", at);
        return end != s.npos && s[end] == '>' ? end + 1 - at : 0;
    }
    if (c == ']' && at + 1 < s.size() && s[at + 1] == '(') {
        size_t open = 0;
        for (size_t j = at + 1; j < s.size() && j < at + kMaxDestination; ++j) {
            if (s[j] == '\\')
                ++j;
            else if (s[j] == '(')
                ++open;
            else if (s[j] == ')' && --open == 0)
                return j + 1 - at;
        }
    }
    return 0;
}

using Span = std::pair<uint32_t, uint32_t>; // [start, end)

// Code spans: a run of backticks up to the next run of the same length.
std::vector<Span> codeSpans(std::string_view s)
{
    const size_t n = s.size();
    std::vector<Span> runs; // position, length
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == '\\' && i + 1 < n && s[i + 1] == '`') {
            ++i;
            continue;
        }
        if (s[i] != '`')
            continue;
        size_t j = i;
        while (j < n && s[j] == '`')
            ++j;
        runs.emplace_back(static_cast<uint32_t>(i), static_cast<uint32_t>(j - i));
        i = j - 1;
    }
    std::vector<int64_t> nextSame(runs.size(), -1);
    std::unordered_map<uint32_t, size_t> last;
    for (size_t k = runs.size(); k-- > 0;) {
        auto it = last.find(runs[k].second);
        if (it != last.end())
            nextSame[k] = static_cast<int64_t>(it->second);
        last[runs[k].second] = k;
    }
    std::vector<Span> spans;
    for (size_t k = 0; k < runs.size(); ++k) {
        if (nextSame[k] < 0)
            continue;
        const Span &close = runs[static_cast<size_t>(nextSame[k])];
        spans.emplace_back(runs[k].first, close.first + close.second);
        k = static_cast<size_t>(nextSame[k]);
    }
    return spans;
}

// The characters at which an inline construct may start, or that are written otherwise than
// as they are (a '|' inside a CriticMarkup span); a run of the others is copied at once.
constexpr auto kInlineSpecial = byteSet("\\`${[]<|");

bool isInlineSpecial(char c)
{
    return kInlineSpecial[static_cast<unsigned char>(c)];
}

} // namespace

// One paragraph's inline constructs, written to `out` as the parser should read them. Each
// construct's reader takes the place `i` it starts at and returns the length it read, 0 when
// no such construct starts there.
class InlineScanner
{
public:
    InlineScanner(Prepass &pass, std::string_view text, std::string &out)
        : m_pass(pass), m_doc(pass.m_doc), m_text(text), m_size(text.size()), m_out(out)
    {
        m_spans = codeSpans(m_text);
        matchBrackets();
    }

    void run();

private:
    // The next place of a closing text at or after a place, looked up once per paragraph.
    struct Next
    {
        std::string_view what;
        size_t at = 0;
        bool searched = false;
    };
    // Text owed at a given place (CriticMarkup's closing): the place, the text, the length
    // of the source it stands for, and whether it closes an image standing for a span.
    struct Pending
    {
        size_t at;
        std::string mark;
        size_t skip;
        bool closesImage = false;
    };

    void matchBrackets();
    size_t closeOf(size_t at) const;
    size_t nextOf(Next &next, size_t from);
    size_t payPending(size_t i);
    std::string html(std::string h, std::string_view source);
    void math(std::string_view tex, bool display, std::string_view source);

    size_t codeSpan(size_t i);
    size_t rawSpan(size_t from, size_t to);
    size_t backslash(size_t i);
    size_t texQuotes(size_t i);
    size_t dollars(size_t i);
    bool opaque(size_t from, size_t to) const;
    size_t critic(size_t i);
    size_t linkAttributes(size_t i);
    size_t bracket(size_t i);
    size_t note(size_t i, size_t close);
    size_t abbreviation(size_t i, size_t close);
    size_t citationWithLocator(size_t i, size_t close);
    size_t glossaryTerm(size_t i);

    Prepass &m_pass;
    Document &m_doc;
    const std::string_view m_text; // the paragraph
    const size_t m_size;
    std::string &m_out;
    std::vector<Span> m_spans;
    size_t m_span = 0; // the first code span not yet passed
    std::vector<uint32_t> m_opens, m_closes; // each '[' outside code, and its ']'
    Next m_critic[5] = {{"++}"}, {"--}"}, {"~~}"}, {"==}"}, {"<<}"}};
    Next m_criticSwap {"~>"};
    Next m_dollar {"$"}, m_doubleDollar {"$$"}, m_texInline {"\\\\)"}, m_texDisplay {"\\\\]"};
    std::vector<Pending> m_pending; // by place, the first owed first
    size_t m_depth = 0; // brackets open around the place: link text, where no term is linked
    // CriticMarkup spans open around the place as images (see critic()): a '|' there is
    // escaped, so that a table's row keeps the span in one cell and the image whole.
    size_t m_images = 0;
};

constexpr auto kBracketOrEscape = byteSet("[]\\");

void InlineScanner::matchBrackets()
{
    std::vector<size_t> stack;
    size_t span = 0;
    for (size_t i = 0; i < m_size; ++i) {
        while (span < m_spans.size() && m_spans[span].second <= i)
            ++span;
        if (span < m_spans.size() && m_spans[span].first <= i) {
            i = m_spans[span].second - 1;
            continue;
        }
        // on to the next bracket or backslash before the next span
        const size_t limit = span < m_spans.size() ? m_spans[span].first : m_size;
        while (i < limit && !kBracketOrEscape[static_cast<unsigned char>(m_text[i])])
            ++i;
        if (i == limit) {
            --i;
            continue;
        }
        if (m_text[i] == '\\') {
            ++i;
        } else if (m_text[i] == '[') {
            stack.push_back(m_opens.size());
            m_opens.push_back(static_cast<uint32_t>(i));
            m_closes.push_back(UINT32_MAX);
        } else if (m_text[i] == ']' && !stack.empty()) {
            m_closes[stack.back()] = static_cast<uint32_t>(i);
            stack.pop_back();
        }
    }
}

size_t InlineScanner::closeOf(size_t at) const
{
    auto it = std::lower_bound(m_opens.begin(), m_opens.end(), static_cast<uint32_t>(at));
    if (it == m_opens.end() || *it != at)
        return std::string_view::npos;
    const uint32_t c = m_closes[static_cast<size_t>(it - m_opens.begin())];
    return c == UINT32_MAX ? std::string_view::npos : c;
}

size_t InlineScanner::nextOf(Next &next, size_t from)
{
    if (!next.searched || (next.at != std::string_view::npos && next.at < from)) {
        next.at = m_text.find(next.what, from);
        next.searched = true;
    }
    return next.at;
}

size_t InlineScanner::payPending(size_t i)
{
    size_t skip = 0;
    while (!m_pending.empty() && m_pending.front().at <= i) {
        m_out.append(m_pending.front().mark);
        if (m_pending.front().closesImage)
            --m_images;
        if (m_pending.front().at == i)
            skip = std::max(skip, m_pending.front().skip);
        m_pending.erase(m_pending.begin());
    }
    return skip;
}

std::string InlineScanner::html(std::string h, std::string_view source)
{
    return m_doc.mark(fragment::Html {std::move(h), std::string(source)});
}

void InlineScanner::math(std::string_view tex, bool display, std::string_view source)
{
    std::string h = "<span class=\"math\">";
    h.append(display ? "\\[" : "\\(");
    appendEscaped(h, tex);
    h.append(display ? "\\]" : "\\)");
    h.append("</span>");
    m_out.append(html(std::move(h), source));
}

void InlineScanner::run()
{
    size_t i = 0;
    while (i < m_size) {
        if (!m_pending.empty()) {
            if (const size_t skip = payPending(i)) {
                i += skip;
                continue;
            }
        }
        size_t length = codeSpan(i);
        const char c = m_text[i];
        if (!length && !isInlineSpecial(c) && m_pass.m_glossaryTerms.empty()) {
            // plain text up to the next special character, code span or owed closing
            size_t end = m_size;
            if (m_span < m_spans.size())
                end = std::min<size_t>(end, m_spans[m_span].first);
            if (!m_pending.empty())
                end = std::min(end, m_pending.front().at);
            size_t j = i + 1;
            while (j < end && !isInlineSpecial(m_text[j]))
                ++j;
            m_out.append(m_text.substr(i, j - i));
            i = j;
            continue;
        }
        if (!length && c == '\\')
            length = backslash(i);
        if (!length && c == '`')
            length = texQuotes(i);
        if (!length && c == '$')
            length = dollars(i);
        if (!length && c == '{')
            length = critic(i);
        if (!length && c == ']')
            length = linkAttributes(i);
        if (!length && c == '[')
            length = bracket(i);
        if (!length) {
            length = verbatimRun(m_text, i);
            if (length && !m_pending.empty() && i + length > m_pending.front().at)
                length = 0; // it would pass an owed closing
            if (length)
                m_out.append(m_text.substr(i, length));
        }
        if (!length)
            length = glossaryTerm(i);
        if (length) {
            i += length;
            continue;
        }
        if (c == '[')
            ++m_depth;
        else if (c == ']' && m_depth > 0)
            --m_depth;
        else if (c == '|' && m_images > 0)
            m_out.push_back('\\');
        m_out.push_back(c);
        ++i;
    }
    payPending(m_size);
}

size_t InlineScanner::codeSpan(size_t i)
{
    while (m_span < m_spans.size() && m_spans[m_span].second <= i)
        ++m_span;
    if (m_span >= m_spans.size() || m_spans[m_span].first > i)
        return 0;
    const size_t end = m_spans[m_span].second;
    if (const size_t length = rawSpan(m_spans[m_span].first, end))
        return end + length - i;
    m_out.append(m_text.substr(i, end - i));
    return end - i;
}

// `<b>x</b>`{=html}: the code span [from, to) is raw source for the format named after it
// (rawsource.h). The length of the "{=format}" read, or 0 when none follows the span.
size_t InlineScanner::rawSpan(size_t from, size_t to)
{
    size_t length = 0;
    const std::string_view format = rawSourceFormat(m_text.substr(to, 40), length);
    if (format.empty())
        return 0;
    size_t ticks = 0;
    while (m_text[from + ticks] == '`')
        ++ticks;
    std::string_view text = m_text.substr(from + ticks, to - from - 2 * ticks);
    // a blank at both ends is the span's padding
    if (text.size() >= 2 && text.front() == ' ' && text.back() == ' '
        && text.find_first_not_of(' ') != std::string_view::npos)
        text = text.substr(1, text.size() - 2);
    m_out.append(html(rawSourceHtml(format, text, m_doc.format, false),
                      m_text.substr(from, to + length - from)));
    return length;
}

// \\(math\\) and \\[math\\]; \" and \' as straight quotes and "\ " as a space no line breaks
// at; any other escape as it stands.
size_t InlineScanner::backslash(size_t i)
{
    if (i + 2 < m_size && m_text[i + 1] == '\\' && (m_text[i + 2] == '(' || m_text[i + 2] == '[')) {
        const bool display = m_text[i + 2] == '[';
        const size_t end = nextOf(display ? m_texDisplay : m_texInline, i + 3);
        if (end != std::string_view::npos) {
            math(m_text.substr(i + 3, end - i - 3), display, m_text.substr(i, end + 3 - i));
            return end + 3 - i;
        }
    }
    if (i + 1 < m_size && (m_text[i + 1] == '"' || m_text[i + 1] == '\'' || m_text[i + 1] == ' ')) {
        const char e = m_text[i + 1];
        m_out.append(html(e == '"'       ? "&quot;"
                              : e == ' ' ? "&#160;"
                                         : "'",
                          m_text.substr(i + 1, 1)));
        return 2;
    }
    m_out.append(m_text.substr(i, std::min<size_t>(2, m_size - i)));
    return 2;
}

// ``TeX quotes'': double quotes, as the page's language writes them.
size_t InlineScanner::texQuotes(size_t i)
{
    if (i + 1 >= m_size || m_text[i + 1] != '`')
        return 0;
    const size_t close = m_text.find("''", i + 2);
    const size_t line = m_text.find('\n', i + 2);
    if (close == std::string_view::npos || close >= line || close <= i + 2)
        return 0;
    m_out.push_back('"');
    m_out.append(m_text.substr(i + 2, close - i - 2));
    m_out.push_back('"');
    return close + 2 - i;
}

// $math$ and $$math$$; a '$' that opens neither stays (a price: "$5 and $6").
size_t InlineScanner::dollars(size_t i)
{
    if (i + 1 < m_size && m_text[i + 1] == '$') {
        const size_t end = nextOf(m_doubleDollar, i + 2);
        if (end != std::string_view::npos && end > i + 2) {
            math(m_text.substr(i + 2, end - i - 2), true, m_text.substr(i, end + 2 - i));
            return end + 2 - i;
        }
        m_out.append("$$");
        return 2;
    }
    if (i + 1 < m_size && m_text[i + 1] != ' ' && m_text[i + 1] != '\n') {
        const size_t end = nextOf(m_dollar, i + 1);
        if (end != std::string_view::npos && m_text[end - 1] != ' ' && m_text[end - 1] != '\\'
            && (end + 1 >= m_size || !std::isdigit(static_cast<unsigned char>(m_text[end + 1])))) {
            math(m_text.substr(i + 1, end - i - 1), false, m_text.substr(i, end + 1 - i));
            return end + 1 - i;
        }
    }
    m_out.push_back('$');
    return 1;
}

// True when the text [from, to) can stand as the description of an image the parser keeps
// whole: its brackets balanced outside code, no code span running past its end, and no
// backslash that would escape the "]" closing it.
bool InlineScanner::opaque(size_t from, size_t to) const
{
    long open = 0;
    auto code = std::lower_bound(m_spans.begin(), m_spans.end(), from,
                                 [](const Span &sp, size_t at) { return sp.second <= at; });
    for (size_t j = from; j < to; ++j) {
        if (code != m_spans.end() && code->first <= j) {
            if (code->second > to)
                return false;
            j = code->second - 1;
            ++code;
            continue;
        }
        if (m_text[j] == '\\') {
            if (++j >= to)
                return false;
        } else if (m_text[j] == '[') {
            ++open;
        } else if (m_text[j] == ']' && --open < 0) {
            return false;
        }
    }
    return open == 0;
}

// CriticMarkup at `i` ("{++", "{--", "{~~", "{==", "{>>"): the span is written as an image
// whose address is a Critic fragment's marker, so that the parser pairs emphasis inside it
// apart from the text around it ("**a {--b**--} c" keeps both "**" as text) and the writer
// puts the span's tags around the image's content. A span nests inside another when it ends
// before it. Content the parser would not keep whole (an unbalanced bracket) gets its tags as
// fragments around it instead, when no other span is open.
size_t InlineScanner::critic(size_t i)
{
    static constexpr std::string_view kOpeners[5] = {"++", "--", "~~", "==", ">>"};
    static constexpr const char *kOpen[5]
        = {"<ins>", "<del>", "<del>", "<mark>", "<span class=\"critic comment\">"};
    static constexpr const char *kClose[5] = {"</ins>", "</del>", "</ins>", "</mark>", "</span>"};
    constexpr int kInsertion = 0, kDeletion = 1, kSubstitution = 2;
    if (i + 2 >= m_size)
        return 0;
    const auto k = std::find(std::begin(kOpeners), std::end(kOpeners), m_text.substr(i + 1, 2));
    if (k == std::end(kOpeners))
        return 0;
    const int kind = static_cast<int>(k - std::begin(kOpeners));
    const size_t end = nextOf(m_critic[kind], i + 3);
    if (end == std::string_view::npos || (!m_pending.empty() && end + 3 > m_pending.front().at))
        return 0;
    size_t swap = kind == kSubstitution ? nextOf(m_criticSwap, i + 3) : std::string_view::npos;
    if (swap != std::string_view::npos && swap >= end)
        swap = std::string_view::npos;
    const bool whole = swap == std::string_view::npos
        ? opaque(i + 3, end)
        : opaque(i + 3, swap) && opaque(swap + 2, end);
    std::vector<Pending> owed;
    if (whole) {
        // one fragment for every span of a kind
        auto close = [&](int tags) {
            std::string &mark = m_pass.m_criticMarks[tags];
            if (mark.empty())
                mark = m_doc.mark(fragment::Critic {kOpen[tags], kClose[tags]});
            return "](" + mark + ")";
        };
        m_out.append("![");
        ++m_images;
        if (kind != kSubstitution) {
            owed.push_back({end, close(kind), 3, true});
        } else if (swap != std::string_view::npos) {
            owed.push_back({swap, close(kDeletion) + "![", 2});
            owed.push_back({end, close(kInsertion), 3, true});
        } else {
            owed.push_back({end, close(kDeletion) + "![" + close(kInsertion), 3, true});
        }
    } else {
        if (!m_pending.empty())
            return 0;
        m_out.append(html(kOpen[kind], m_text.substr(i, 3)));
        if (kind == kSubstitution) {
            if (swap != std::string_view::npos)
                owed.push_back({swap, html("</del><ins>", "~>"), 2});
            else
                owed.push_back({end, html("</del><ins>", {}), 0});
        }
        owed.push_back({end, html(kClose[kind], m_text.substr(end, 3)), 3});
    }
    m_pending.insert(m_pending.begin(), owed.begin(), owed.end());
    return 3;
}

// ](url "title" key=value ...): the attributes after a link's or image's address as an
// Attributes fragment after it.
size_t InlineScanner::linkAttributes(size_t i)
{
    if (i + 1 >= m_size || m_text[i + 1] != '(')
        return 0;
    size_t j = i + 2;
    const size_t limit = std::min(m_size, i + 2 + kMaxDestination);
    while (j < limit && m_text[j] == ' ')
        ++j;
    const size_t urlStart = j;
    if (j < limit && m_text[j] == '<') {
        while (j < limit && m_text[j] != '>')
            ++j;
        ++j;
    } else {
        while (j < limit && m_text[j] != ' ' && m_text[j] != ')' && m_text[j] != '\n')
            ++j;
    }
    const size_t urlEnd = std::min(j, limit);
    while (j < limit && (m_text[j] == ' ' || m_text[j] == '\n'))
        ++j;
    size_t titleStart = 0, titleEnd = 0;
    if (j < limit && (m_text[j] == '"' || m_text[j] == '\'' || m_text[j] == '(')) {
        const char q = m_text[j] == '(' ? ')' : m_text[j];
        titleStart = j++;
        while (j < limit && m_text[j] != q)
            ++j;
        titleEnd = ++j;
    }
    if (j >= limit)
        return 0;
    std::string attrs;
    j = readAttributes(m_text.substr(0, limit), j, attrs);
    if (j >= limit || attrs.empty() || m_text[j] != ')')
        return 0;
    m_out.append("](");
    m_out.append(m_text.substr(urlStart, urlEnd - urlStart));
    if (titleEnd > titleStart) {
        m_out.push_back(' ');
        m_out.append(m_text.substr(titleStart, titleEnd - titleStart));
    }
    m_out.push_back(')');
    m_out.append(m_doc.mark(fragment::Attributes {std::move(attrs)}));
    return j + 1 - i;
}

// A bracket that opens a note, a citation, a glossary entry or an abbreviation.
size_t InlineScanner::bracket(size_t i)
{
    if (i + 2 >= m_size)
        return 0;
    const size_t close = closeOf(i);
    if (close == std::string_view::npos)
        return 0;
    if (close > i + 2 && !(close + 1 < m_size && m_text[close + 1] == ':')) {
        if (const size_t length = note(i, close))
            return length;
        if (const size_t length = abbreviation(i, close))
            return length;
    }
    return citationWithLocator(i, close);
}

// [^a note written in place] ([^word] too, when no [^word]: defines it), [#key], [?term],
// [?(Term) its definition, written in place].
size_t InlineScanner::note(size_t i, size_t close)
{
    const char kind = m_text[i + 1];
    const std::string_view inner = m_text.substr(i + 2, close - i - 2);
    if (kind == '^' && !startsWith(inner, kMarkOpen)
        && (inner.find_first_of(" \t\n") != std::string_view::npos
            || !m_pass.m_footnotes.count(keyOf(inner)))) {
        m_out.append(m_pass.inlineFootnote(inner));
    } else if (kind == '#') {
        m_out.append(m_pass.citation(inner));
    } else if (kind == '?') {
        const size_t end = inner.find(')');
        if (inner.front() == '(' && end != std::string_view::npos && end > 1
            && !trimmed(inner.substr(end + 1)).empty()) {
            const std::string term(trimmed(inner.substr(1, end - 1)));
            m_out.append(m_pass.inlineNote(fragment::NoteKind::Glossary, term, term,
                                           trimmed(inner.substr(end + 1))));
        } else {
            m_out.append("[^" + m_pass.labelMark(fragment::NoteKind::Glossary, inner) + "]");
        }
    } else {
        return 0;
    }
    return close + 1 - i;
}

// [>(MD) Markdown], written out in full where it stands; [>MMD] of a defined abbreviation, in
// full at its first use in the page (which the writer knows).
size_t InlineScanner::abbreviation(size_t i, size_t close)
{
    if (m_text[i + 1] != '>')
        return 0;
    const std::string_view inner = m_text.substr(i + 2, close - i - 2);
    const size_t end = inner.find(')');
    if (inner.front() == '(' && end != std::string_view::npos) {
        const std::string_view abbr = inner.substr(1, end - 1);
        const std::string_view title = trimmed(inner.substr(end + 1));
        if (title.empty())
            return 0;
        std::string h = escaped(title) + " (<abbr title=\"" + escaped(title) + "\">" + escaped(abbr)
            + "</abbr>)";
        m_out.append(html(std::move(h), m_text.substr(i, close + 1 - i)));
        return close + 1 - i;
    }
    auto it = m_doc.abbreviations.find(std::string(inner));
    if (it == m_doc.abbreviations.end())
        return 0;
    m_out.append(m_doc.mark(fragment::Abbreviation {
        std::string(inner), std::string(m_text.substr(i, close + 1 - i)), it->second}));
    return close + 1 - i;
}

// [locator][#key], [][#key], [Not cited][#key].
size_t InlineScanner::citationWithLocator(size_t i, size_t close)
{
    if (close + 3 >= m_size || m_text[close + 1] != '[' || m_text[close + 2] != '#')
        return 0;
    const size_t keyClose = closeOf(close + 1);
    if (keyClose == std::string_view::npos || keyClose <= close + 3)
        return 0;
    const std::string_view key = m_text.substr(close + 3, keyClose - close - 3);
    const std::string_view locator = trimmed(m_text.substr(i + 1, close - i - 1));
    m_out.append(m_pass.citation(key));
    if (keyOf(locator) == "not cited")
        m_out.append(m_doc.mark(fragment::Locator {{}, {}, true}));
    else if (!locator.empty())
        m_out.append(m_doc.mark(fragment::Locator {
            std::string(locator), std::string(m_text.substr(i, close + 1 - i)), false}));
    return keyClose + 1 - i;
}

// A defined glossary term standing in the text (not in link text, not within a word or path).
size_t InlineScanner::glossaryTerm(size_t i)
{
    if (m_depth != 0 || m_pass.m_glossaryTerms.empty())
        return 0;
    const std::string *term = nullptr;
    const size_t length = m_pass.m_glossaryTerms.match(m_text, i, &term);
    if (!length || (i > 0 && std::string_view("/.:@-_").find(m_text[i - 1]) != m_text.npos))
        return 0;
    m_out.append("[^" + m_pass.labelMark(fragment::NoteKind::Glossary, *term) + "]");
    return length;
}

std::string Prepass::inlinePass(const std::vector<std::string> &lines,
                                const std::vector<bool> &code, size_t room)
{
    std::string out;
    size_t total = 0;
    for (const std::string &l : lines)
        total += l.size() + 1;
    out.reserve(total + total / 16 + room);
    std::string chunk;
    auto flush = [&] {
        if (chunk.empty())
            return;
        if (chunk.size() > kLongParagraph)
            chunk = splitLongParagraph(chunk);
        InlineScanner(*this, chunk, out).run();
        chunk.clear();
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        if (code[i] || isBlank(lines[i])) {
            flush();
            out.append(lines[i]);
            out.push_back('\n');
            continue;
        }
        chunk.append(lines[i]);
        chunk.push_back('\n');
    }
    flush();
    return out;
}

} // namespace mmd::prepassing
