/*
 * Turns a cmark-gfm syntax tree into one HTML string, replacing the numbered markers in its text
 * with entries from the document's fragment list and sending the rest of the text through
 * typography. Writer walks blocks, then inlines, recursively into one output buffer; the quote
 * style, the previous-character flag and the abbreviations state carry across every writeText
 * call. Notes are numbered per kind as their references are written, and notes() lists them after
 * the body. A {{TOC}} paragraph only records its position, and writeTablesOfContents splices the
 * lists in at the end, once every heading is known. writeHtml handles a whole tree in one call;
 * PieceWriter takes a document piece by piece, moves each piece's note definitions into a keeper
 * tree, and writes the note lists and tables in finish().
 */
#include "htmlwriter.h"

#include "rawsource.h"
#include "text.h"
#include "treememory.h"
#include "typography.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory_resource>
#include <unordered_map>
#include <unordered_set>

namespace mmd {

namespace {

// Deeper than this, a subtree is written as plain text: the writer recurses, and a document
// of ten thousand nested quotes must not exhaust the stack.
constexpr int kMaxDepth = 500;

// Values 0 to 2 index the three-element per-kind arrays: m_noteNumbers, m_notes, and the kPrefix,
// kWhat, kDiv and kReverse tables.
enum NoteKind { Footnote = 0, Citation = 1, Glossary = 2 };

// A null literal becomes an empty view, so callers can call substr, compare and find without a
// null check.
std::string_view literalOf(cmark_node *node)
{
    const char *l = cmark_node_get_literal(node);
    return l ? std::string_view(l) : std::string_view();
}

// Used for extension node types, such as strikethrough and table, which are recognised by their
// type string rather than by a core enum value.
std::string_view typeOf(cmark_node *node)
{
    return cmark_node_get_type_string(node);
}

// The index of the marker at the start of `text`, or -1; `length` is set to the marker's size.
long markerAt(std::string_view text, size_t at, size_t &length)
{
    // A marker is kMarkOpen, one to nine decimal digits, then kMarkClose. For kMarkOpen followed
    // by "42" and kMarkClose, the result is 42, and length covers the opener, the two digits and
    // the closer.
    if (text.compare(at, kMarkOpen.size(), kMarkOpen) != 0)
        return -1;
    size_t j = at + kMarkOpen.size();
    long index = 0;
    // `digits` is where the first digit sits. The `j - digits < 9` test stops after nine digits,
    // so the index stays below 10^9 and fits even a 32-bit long.
    const size_t digits = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9' && j - digits < 9)
        index = index * 10 + (text[j++] - '0');
    // No digits, or a tenth digit where kMarkClose should be, gives -1, and `length` is left
    // untouched.
    if (j == digits || text.compare(j, kMarkClose.size(), kMarkClose) != 0)
        return -1;
    // The length is counted from `at`, so callers can step past the whole marker with `i += len`.
    length = j + kMarkClose.size() - at;
    return index;
}

// Writes one document, or a sequence of pieces, into m_out. Per-document state (ids, headings,
// note numbers, table-of-contents positions) lives here, so a fresh Writer is needed for each
// document.
class Writer
{
public:
    // m_abbreviations is a member of its own, not a reference, so the writer works on its own
    // Abbreviations object rather than on doc.abbreviations.
    explicit Writer(const Document &doc) : m_doc(doc), m_abbreviations(doc.abbreviations)
    {
        // Headings are collected for tables of contents only when some fragment is a Toc.
        m_listsHeadings
            = std::any_of(doc.fragments.begin(), doc.fragments.end(), [](const Fragment &f) {
                  return std::holds_alternative<fragment::Toc>(f);
              });
        const std::string *ql = doc.meta.find("quoteslanguage");
        const std::string *l = doc.meta.find("language");
        // quoteslanguage wins over language. With neither set, quoteStyleFor receives an empty
        // string.
        m_quotes = quoteStyleFor(ql ? *ql : l ? *l : std::string());
        // htmlheaderlevel wins over baseheaderlevel.
        const std::string *level = doc.meta.find("htmlheaderlevel");
        if (!level)
            level = doc.meta.find("baseheaderlevel");
        if (level) {
            const std::string_view l = trimmed(*level);
            int b = 0;
            const auto [end, error] = std::from_chars(l.data(), l.data() + l.size(), b);
            // Only a whole trimmed integer from 2 to 6 counts. For example, "3" gives m_shift 2,
            // so "#" becomes <h3>. Values such as "1", "7" or "3x" leave the shift at 0.
            if (error == std::errc() && end == l.data() + l.size() && b > 1 && b <= 6)
                m_shift = b - 1;
        }
    }

    // The steps run in this order for a reason. Definitions are collected before any reference is
    // resolved, because definitionOf indexes m_definitions. The glossary is numbered before any
    // text, so its numbers follow term order. Notes follow the body, so only referenced notes are
    // listed. Tables of contents come last, because their positions point into the finished m_out.
    std::string run(cmark_node *root, Budget &budget)
    {
        findDefinitions(root);
        numberGlossary(root);
        blocks(root, 0, false);
        notes();
        writeTablesOfContents(budget);
        // The buffer is moved out, so the writer's output is spent after this call.
        return std::move(m_out);
    }

    // One piece of a document cut between top-level blocks: its text is written now, and the
    // definitions of its notes move to `keeper` for the list at the end (finish()). False when
    // a definition could not be moved: the piece's tree must then outlive the writer.
    bool piece(cmark_node *root, cmark_node *keeper)
    {
        // The library numbers the definitions of each piece's tree from 1, so the list from the
        // previous piece must not be used to resolve this piece's references.
        m_definitions.clear();
        findDefinitions(root);
        blocks(root, 0, false);
        // The notes' own references are resolved now, while this piece's numbering holds.
        for (cmark_node *def : m_definitions) {
            cmark_iter *it = cmark_iter_new(def);
            for (cmark_event_type ev; (ev = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
                cmark_node *cur = cmark_iter_get_node(it);
                if (ev == CMARK_EVENT_ENTER
                    && cmark_node_get_type(cur) == CMARK_NODE_FOOTNOTE_REFERENCE)
                    m_targets[cur] = definitionOf(cur);
            }
            cmark_iter_free(it);
        }
        for (cmark_node *def : m_definitions) {
            // The definition is unlinked before it is appended. If appending fails, the false
            // return leaves this definition and the later ones still referenced from the piece's
            // tree.
            cmark_node_unlink(def);
            if (!cmark_node_append_child(keeper, def))
                return false;
        }
        // A definition that was moved is reached only through m_notes and m_targets from now on.
        m_definitions.clear();
        return true;
    }

    // Writes the notes and tables of contents gathered from all pieces. It must be called after
    // the last piece().
    std::string finish(Budget &budget)
    {
        notes();
        writeTablesOfContents(budget);
        return std::move(m_out);
    }

    // True when at least one table of contents was dropped because the budget was exhausted. It is
    // set only by writeTablesOfContents.
    bool leftOutTables() const { return m_leftOutTables; }

    void reserve(size_t bytes) { m_out.reserve(bytes); }

private:
    // Negative indices, including the -1 from markerAt, and indices past the end give null, so
    // callers can write fragment(markerAt(...)) directly.
    const Fragment *fragment(long index) const
    {
        if (index < 0 || static_cast<size_t>(index) >= m_doc.fragments.size())
            return nullptr;
        return &m_doc.fragments[static_cast<size_t>(index)];
    }

    // The text with every marker replaced by the source it stands for (inside code).
    std::string restored(std::string_view text) const
    {
        // Fast path: text with no marker opener is copied unchanged.
        if (text.find(kMarkOpen) == std::string_view::npos)
            return std::string(text);
        std::string out;
        for (size_t i = 0; i < text.size();) {
            size_t len;
            // `len` is read only when a fragment was found, and markerAt sets it only in that
            // case. An opener without a valid marker or fragment is copied character by character,
            // so it appears literally.
            const Fragment *f = fragment(markerAt(text, i, len));
            if (f) {
                out.append(sourceOf(*f));
                i += len;
            } else {
                out.push_back(text[i++]);
            }
        }
        return out;
    }

    // Running text: fragments in place of their markers, the rest through typography.
    void text(std::string_view run)
    {
        // `start` is the first byte of `run` not yet written. Text between markers is written in
        // slices from there.
        size_t start = 0;
        for (size_t i = run.find(kMarkOpen); i != std::string_view::npos;
             i = run.find(kMarkOpen, i)) {
            size_t len;
            const Fragment *f = fragment(markerAt(run, i, len));
            // An opener that is not a marker for an existing fragment is skipped and stays in the
            // slice written later.
            if (!f) {
                i += kMarkOpen.size();
                continue;
            }
            std::string_view before = run.substr(start, i - start);
            const auto *label = std::get_if<fragment::NoteLabel>(f);
            // A citation or glossary label right after "[^" means the library did not resolve it
            // as a reference. The "^" is dropped, so the text reads "[" followed by "#" (citation)
            // or "?" (glossary) and then the label's source.
            if (label && label->kind != fragment::NoteKind::Footnote && before.size() >= 2
                && before.substr(before.size() - 2) == "[^") {
                // a citation or glossary entry without a definition stays as written
                before.remove_suffix(1);
                writeText(m_out, before, m_quotes, m_previous, m_abbreviations);
                writeText(m_out,
                          (label->kind == fragment::NoteKind::Citation ? "#" : "?") + label->source,
                          m_quotes, m_previous, m_abbreviations);
            } else {
                writeText(m_out, before, m_quotes, m_previous, m_abbreviations);
                if (const auto *h = std::get_if<fragment::Html>(f)) {
                    // Raw HTML is appended unescaped, outside typography. Setting 'x' tells the
                    // next writeText call that something other than a space came just before.
                    m_out.append(h->html);
                    m_previous = 'x';
                } else if (const auto *a = std::get_if<fragment::Abbreviation>(f)) {
                    m_abbreviations.write(m_out, a->abbreviation, a->title);
                    m_previous = 'x';
                } else if (label) {
                    // A resolved footnote label, or a label outside "[^", is written as its source
                    // text.
                    writeText(m_out, label->source, m_quotes, m_previous, m_abbreviations);
                }
                // the other fragments are read by the element they belong to
            }
            // Skips the whole marker and starts the next unwritten slice after it.
            i += len;
            start = i;
        }
        // The tail after the last marker, or the whole run when there is no marker.
        writeText(m_out, run.substr(start), m_quotes, m_previous, m_abbreviations);
    }

    // The fragment of the given kind whose marker opens the text node `node`, which loses it.
    template<typename Kind>
    const Kind *takeLeading(cmark_node *node)
    {
        // Only a text node can carry the marker. Any other node, or null, gives null and is left
        // alone.
        if (!node || cmark_node_get_type(node) != CMARK_NODE_TEXT)
            return nullptr;
        const std::string_view t = literalOf(node);
        size_t len;
        const Fragment *f = fragment(markerAt(t, 0, len));
        const Kind *k = f ? std::get_if<Kind>(f) : nullptr;
        if (!k)
            return nullptr;
        // The remainder is copied before cmark_node_set_literal replaces the literal, because `t`
        // points into the literal being replaced.
        const std::string rest(t.substr(len));
        cmark_node_set_literal(node, rest.c_str());
        return k;
    }

    // Like takeLeading, but for a fixed mark string instead of a numbered marker. It returns
    // whether the mark was there and removed.
    bool takeLeadingMark(cmark_node *node, std::string_view mark)
    {
        if (!node || cmark_node_get_type(node) != CMARK_NODE_TEXT)
            return false;
        const std::string_view t = literalOf(node);
        if (t.substr(0, mark.size()) != mark)
            return false;
        // Copied first for the same reason as in takeLeading: `t` views the literal about to be
        // replaced.
        const std::string rest(t.substr(mark.size()));
        cmark_node_set_literal(node, rest.c_str());
        return true;
    }

    // The text of a subtree without markup, for anchors, alt texts and the TOC.
    void plain(cmark_node *node, std::string &out, bool keepLabels = false)
    {
        // The iterator visits the whole subtree, node itself included. Only enter events are used,
        // so each node counts once.
        cmark_iter *it = cmark_iter_new(node);
        cmark_event_type ev;
        while ((ev = cmark_iter_next(it)) != CMARK_EVENT_DONE) {
            cmark_node *cur = cmark_iter_get_node(it);
            if (ev != CMARK_EVENT_ENTER)
                continue;
            const cmark_node_type t = cmark_node_get_type(cur);
            if (t == CMARK_NODE_TEXT || t == CMARK_NODE_CODE) {
                const std::string_view l = literalOf(cur);
                for (size_t i = 0; i < l.size();) {
                    size_t len;
                    // Markers are dropped from plain text, except Label markers when keepLabels is
                    // set, which leave their source.
                    const Fragment *f = fragment(markerAt(l, i, len));
                    if (f) {
                        if (const auto *label = std::get_if<fragment::Label>(f);
                            label && keepLabels)
                            out.append(label->source);
                        i += len;
                    } else {
                        out.push_back(l[i++]);
                    }
                }
            } else if (t == CMARK_NODE_SOFTBREAK || t == CMARK_NODE_LINEBREAK) {
                // Line breaks become single spaces, so an anchor or alt text stays on one line.
                out.push_back(' ');
            }
        }
        // Frees the iterator. The nodes themselves belong to the tree.
        cmark_iter_free(it);
    }

    void inlines(cmark_node *parent, int depth)
    {
        // Adjacent text nodes are joined into one run, so a marker or a typographic sequence that
        // spans neighbouring text nodes is read whole.
        for (cmark_node *n = cmark_node_first_child(parent); n; n = cmark_node_next(n)) {
            if (cmark_node_get_type(n) == CMARK_NODE_TEXT) {
                cmark_node *next = cmark_node_next(n);
                if (!next || cmark_node_get_type(next) != CMARK_NODE_TEXT) {
                    // A lone text node is passed as its own literal, without copying into a new
                    // string.
                    text(literalOf(n)); // alone: read where it lies
                    continue;
                }
                std::string run(literalOf(n));
                while (cmark_node_next(n)
                       && cmark_node_get_type(cmark_node_next(n)) == CMARK_NODE_TEXT) {
                    // Leaves `n` on the last joined node, so the outer loop's cmark_node_next
                    // continues after the run.
                    n = cmark_node_next(n);
                    run.append(literalOf(n));
                }
                text(run);
                continue;
            }
            // Each nesting step adds 1, so deep emphasis and link chains reach kMaxDepth too.
            inlineNode(n, depth + 1);
        }
    }

    // A link's or image's title and its MultiMarkdown attributes.
    void titleAndAttributes(cmark_node *node)
    {
        // The title is restored and escaped, so markers inside a title show their original source.
        const std::string_view title = cmark_node_get_title(node);
        if (!title.empty()) {
            m_out.append(" title=\"");
            appendEscaped(m_out, restored(title));
            m_out.push_back('"');
        }
        attributesAfter(node);
    }

    void attributesAfter(cmark_node *node)
    {
        // An Attributes marker at the start of the following text node wins and is removed from
        // that node. Otherwise attributes defined for the link's URL are used. The two are never
        // combined.
        if (const auto *f = takeLeading<fragment::Attributes>(cmark_node_next(node))) {
            m_out.append(f->html);
            return;
        }
        if (!m_doc.definitionAttributes.empty()) {
            auto it = m_doc.definitionAttributes.find(cmark_node_get_url(node));
            if (it != m_doc.definitionAttributes.end())
                m_out.append(it->second);
        }
    }

    void inlineNode(cmark_node *n, int depth)
    {
        // Past kMaxDepth the subtree is written as escaped plain text, which ends the recursion.
        if (depth > kMaxDepth) {
            std::string p;
            plain(n, p);
            appendEscaped(m_out, p);
            return;
        }
        switch (cmark_node_get_type(n)) {
        // A soft break stays a newline in the HTML. `m_previous` becomes a space, so the next word
        // starts fresh for typography.
        case CMARK_NODE_SOFTBREAK:
            m_out.push_back('\n');
            m_previous = ' ';
            return;
        case CMARK_NODE_LINEBREAK:
            m_out.append("<br />\n");
            m_previous = ' ';
            return;
        // Code keeps its markers' original source, is escaped, and skips typography.
        case CMARK_NODE_CODE:
            m_out.append("<code>");
            appendEscaped(m_out, restored(literalOf(n)));
            m_out.append("</code>");
            m_previous = 'x';
            return;
        // The restored source is written unescaped, apart from the markdown attribute being
        // removed.
        case CMARK_NODE_HTML_INLINE:
            // <span markdown="1">: the parser reads inline content as Markdown anyway
            m_out.append(withoutMarkdownAttribute(restored(literalOf(n))));
            return;
        // Emphasis and links recurse through inlines() with the depth this node was given.
        case CMARK_NODE_EMPH:
            m_out.append("<em>");
            inlines(n, depth);
            m_out.append("</em>");
            return;
        case CMARK_NODE_STRONG:
            m_out.append("<strong>");
            inlines(n, depth);
            m_out.append("</strong>");
            return;
        case CMARK_NODE_LINK: {
            m_out.append("<a href=\"");
            appendUrl(m_out, restored(cmark_node_get_url(n)));
            m_out.push_back('"');
            titleAndAttributes(n);
            m_out.push_back('>');
            inlines(n, depth);
            m_out.append("</a>");
            return;
        }
        case CMARK_NODE_IMAGE:
            image(n, depth);
            return;
        case CMARK_NODE_FOOTNOTE_REFERENCE:
            noteReference(n);
            return;
        // Types with no case above fall through to the type-string checks below.
        default:
            break;
        }
        // Strikethrough comes from the GFM extension and has no core enum value.
        if (typeOf(n) == std::string_view("strikethrough")) {
            m_out.append("<del>");
            inlines(n, depth);
            m_out.append("</del>");
            return;
        }
        // Any other inline node writes only its children.
        inlines(n, depth);
    }

    // The CriticMarkup span an image stands for (see fragment::Critic), or null for a real
    // image.
    const fragment::Critic *criticOf(cmark_node *image) const
    {
        // A critic span is an image whose URL is exactly one Critic marker. The len == url.size()
        // test rejects a URL with anything before or after it.
        const std::string_view url = cmark_node_get_url(image);
        size_t len = 0;
        const Fragment *f = fragment(markerAt(url, 0, len));
        return f && len == url.size() ? std::get_if<fragment::Critic>(f) : nullptr;
    }

    void image(cmark_node *n, int depth)
    {
        // A critic span writes its open and close markup around the image's children, with no
        // <img> at all.
        if (const fragment::Critic *critic = criticOf(n)) {
            m_out.append(critic->open);
            inlines(n, depth);
            m_out.append(critic->close);
            return;
        }
        m_out.append("<img src=\"");
        appendUrl(m_out, restored(cmark_node_get_url(n)));
        m_out.append("\" alt=\"");
        // The alt text is the children's plain text, with markers dropped and breaks turned into
        // spaces.
        std::string alt;
        plain(n, alt);
        appendEscaped(m_out, alt);
        m_out.push_back('"');
        titleAndAttributes(n);
        m_out.append(" />");
    }

    // The fragment whose marker is the label of a note's definition: the pre-pass repeats it
    // at the start of the definition's text (the library keeps the label to itself). Null for
    // a footnote written as such.
    const fragment::NoteLabel *labelOf(cmark_node *def)
    {
        // The result is cached per definition because takeLeading removes the marker from the
        // literal, so a second look would find nothing.
        auto [it, added] = m_labels.try_emplace(def, nullptr);
        if (added) {
            // The label marker is expected at the very start of the definition's first paragraph.
            // Any other layout gives null, which makes the note a footnote.
            cmark_node *para = cmark_node_first_child(def);
            cmark_node *text = para ? cmark_node_first_child(para) : nullptr;
            it->second = takeLeading<fragment::NoteLabel>(text);
        }
        return it->second;
    }

    // The definition a note's reference leads to. The library numbers the definitions in the
    // order of their first reference, gives that number as the reference's literal, and moves
    // them, in that order, to the end of the document.
    cmark_node *definitionOf(cmark_node *reference) const
    {
        // References inside notes kept by piece() are resolved through m_targets, not by number.
        if (auto it = m_targets.find(reference); it != m_targets.end())
            return it->second;
        // The literal must be a whole decimal number from 1 to m_definitions.size(). For example,
        // "3" gives m_definitions[2], while "0", "" or "3a" give null.
        const std::string_view number = literalOf(reference);
        size_t n = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
        if (error != std::errc() || end != number.data() + number.size() || n == 0
            || n > m_definitions.size())
            return nullptr;
        return m_definitions[n - 1];
    }

    void findDefinitions(cmark_node *root)
    {
        // Only the root's direct children are scanned. run() calls this once, and piece() once per
        // piece after clearing the list.
        for (cmark_node *n = cmark_node_first_child(root); n; n = cmark_node_next(n)) {
            if (cmark_node_get_type(n) == CMARK_NODE_FOOTNOTE_DEFINITION)
                m_definitions.push_back(n);
        }
    }

    // A definition without a NoteLabel, or with a footnote label, counts as a footnote.
    int noteKind(cmark_node *def)
    {
        const fragment::NoteLabel *f = labelOf(def);
        if (f && f->kind == fragment::NoteKind::Citation)
            return Citation;
        if (f && f->kind == fragment::NoteKind::Glossary)
            return Glossary;
        return Footnote;
    }

    // The note's number in its list, given at its first reference (glossary entries are
    // numbered beforehand, in the order of their terms).
    size_t noteNumber(int kind, cmark_node *def)
    {
        // The next number is the kind's list size + 1. A definition seen before keeps its number.
        // For example, the first citation gets 1 and becomes m_notes[Citation][0].
        auto [it, added] = m_noteNumbers[kind].emplace(def, m_notes[kind].size() + 1);
        if (added)
            m_notes[kind].push_back(def);
        return it->second;
    }

    // Glossary entries are listed in the order of their terms (as a glossary is read), so
    // they are numbered before the text is written: every entry a reference in the document
    // uses.
    void numberGlossary(cmark_node *root)
    {
        // This step is skipped when no fragment is a glossary label.
        if (std::none_of(m_doc.fragments.begin(), m_doc.fragments.end(), [](const Fragment &f) {
                const auto *label = std::get_if<fragment::NoteLabel>(&f);
                return label && label->kind == fragment::NoteKind::Glossary;
            }))
            return;
        std::vector<std::pair<std::string, cmark_node *>> entries;
        // `seen` makes each glossary definition count once, however many references it has.
        std::unordered_set<cmark_node *> seen;
        cmark_iter *it = cmark_iter_new(root);
        for (cmark_event_type ev; (ev = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
            cmark_node *cur = cmark_iter_get_node(it);
            if (ev != CMARK_EVENT_ENTER
                || cmark_node_get_type(cur) != CMARK_NODE_FOOTNOTE_REFERENCE)
                continue;
            cmark_node *def = definitionOf(cur);
            // noteKind calls labelOf, which strips the label marker here, before the text is
            // written.
            if (!def || noteKind(def) != Glossary || !seen.insert(def).second)
                continue;
            const fragment::NoteLabel *f = labelOf(def);
            std::string key;
            // Only ASCII A to Z are lowercased, so "Apple" and "apple" sort together. Other bytes
            // are compared as they are.
            for (const char c : f ? f->term : std::string())
                key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
            entries.emplace_back(std::move(key), def);
        }
        cmark_iter_free(it);
        // A stable sort keeps entries with equal keys in the order of their first reference.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        // Numbers are given in sorted order. Later references find them in m_noteNumbers and do
        // not renumber.
        for (const auto &entry : entries)
            noteNumber(Glossary, entry.second);
    }

    void noteReference(cmark_node *n)
    {
        // A reference whose definition cannot be found writes nothing.
        cmark_node *def = definitionOf(n);
        if (!def)
            return;
        const int kind = noteKind(def);
        // Only citations read a locator, from the marker at the start of the following text node.
        const fragment::Locator *locator
            = kind == Citation ? takeLeading<fragment::Locator>(cmark_node_next(n)) : nullptr;
        // The number is assigned before the "not cited" check, so such a citation still appears in
        // the list.
        const std::string number = std::to_string(noteNumber(kind, def));
        if (locator && locator->notCited)
            return; // listed, and nothing in the text
        // Only the first reference to a note gets the id the back link points to. For example,
        // footnote 2's first reference is <a href="#fn:2" id="fnref:2" ...>, and later ones have
        // no id.
        const bool first = m_referenced.insert(def).second;
        static constexpr const char *kPrefix[3] = {"fn", "cn", "gn"};
        static constexpr const char *kWhat[3] = {"footnote", "citation", "glossary"};
        m_out.append("<a href=\"#");
        m_out.append(kPrefix[kind]);
        m_out.append(":" + number + "\"");
        if (first) {
            m_out.append(" id=\"");
            m_out.append(kPrefix[kind]);
            m_out.append("ref:" + number + "\"");
        }
        m_out.append(" title=\"see ");
        m_out.append(kWhat[kind]);
        m_out.append("\" class=\"");
        m_out.append(kWhat[kind]);
        m_out.append("\">");
        if (kind == Footnote) {
            m_out.append("<sup>" + number + "</sup>");
        } else if (kind == Citation) {
            m_out.push_back('(');
            if (locator) {
                // A local `prev` keeps the locator's typography from changing m_previous.
                char prev = ' ';
                writeText(m_out, locator->text, m_quotes, prev, m_abbreviations);
                m_out.append(", ");
            }
            // For example, a citation numbered 1 with the locator "p. 4" reads "(p. 4, 1)".
            m_out.append(number + ")");
        } else {
            const fragment::NoteLabel *f = labelOf(def);
            appendEscaped(m_out, f ? f->term : std::string());
        }
        m_out.append("</a>");
        // The link counts as non-space text for the typography that follows.
        m_previous = 'x';
    }

    void notes()
    {
        static constexpr const char *kDiv[3] = {"footnotes", "citations", "glossary"};
        static constexpr const char *kPrefix[3] = {"fn", "cn", "gn"};
        static constexpr const char *kReverse[3]
            = {"reversefootnote", "reversecitation", "reverseglossary"};
        // Lists come in the order footnotes, citations, glossary, and each list is written only if
        // it has entries.
        for (int kind = 0; kind < 3; ++kind) {
            if (m_notes[kind].empty())
                continue;
            m_out.append("<div class=\"");
            m_out.append(kDiv[kind]);
            m_out.append("\">\n<hr />\n<ol>\n\n");
            // Notes referenced from notes join the list while it is written.
            for (size_t i = 0; i < m_notes[kind].size(); ++i) {
                cmark_node *def = m_notes[kind][i];
                const std::string number = std::to_string(i + 1);
                m_out.append("<li id=\"");
                m_out.append(kPrefix[kind]);
                m_out.append(":" + number + "\">\n");
                // `start` marks where this note's HTML begins, for inserting the glossary term and
                // checking the last paragraph.
                const size_t start = m_out.size();
                blocks(def, 1, false);
                std::string back = " <a href=\"#";
                back.append(kPrefix[kind]);
                back.append("ref:" + number + "\" title=\"return to body\" class=\"");
                back.append(kReverse[kind]);
                back.append("\">&#160;&#8617;&#xfe0e;</a>");
                if (kind == Glossary) {
                    const fragment::NoteLabel *f = labelOf(def);
                    std::string term = "<span class=\"glossary name\">";
                    appendEscaped(term, f ? f->term : std::string());
                    term.append("</span>: ");
                    // The term goes inside the note's first <p> when its HTML opens with one, and
                    // in front of it otherwise.
                    if (m_out.compare(start, 3, "<p>") == 0)
                        m_out.insert(start + 3, term);
                    else
                        m_out.insert(start, term);
                }
                // A note with no reference in the text gets no back link.
                if (!m_referenced.count(def)) {
                    // listed but "Not cited": nothing to return to
                } else if (m_out.size() >= start + 5
                           && m_out.compare(m_out.size() - 5, 5, "</p>\n") == 0) {
                    m_out.insert(m_out.size() - 5, back);
                } else {
                    // Otherwise it gets its own paragraph. substr(1) drops the leading space used
                    // in the inline form.
                    m_out.append("<p>" + back.substr(1) + "</p>\n");
                }
                m_out.append("</li>\n\n");
            }
            m_out.append("</ol>\n</div>\n");
        }
    }

    void blocks(cmark_node *parent, int depth, bool tight)
    {
        // Each child goes one level deeper. `tight` passes through unchanged, so list items'
        // paragraphs omit <p>.
        for (cmark_node *n = cmark_node_first_child(parent); n; n = cmark_node_next(n))
            block(n, depth + 1, tight);
    }

    // The id, or for an id the page already has (a repeated heading), the first of "id-1",
    // "id-2", ... it has not: the first heading of a text keeps the id its cross-references
    // point to, and every id stays unique.
    std::string uniqueId(std::string id)
    {
        // An empty id is returned as it is and not recorded.
        if (id.empty() || m_ids.emplace(id).second)
            return id;
        // m_idSuffix remembers the last suffix per base id, so each repeat tries the next number
        // instead of scanning from 1. For example, three "intro" headings give "intro", "intro-1"
        // and "intro-2". If "intro-1" is already taken, the loop moves on to "intro-2".
        size_t &n = m_idSuffix[id];
        std::string candidate;
        do
            candidate = id + "-" + std::to_string(++n);
        while (!m_ids.emplace(candidate).second);
        return candidate;
    }

    void heading(cmark_node *n)
    {
        // The shift is capped at 6. For example, level 5 with a shift of 2 gives h6.
        const int level = std::min(6, cmark_node_get_heading_level(n) + m_shift);
        std::string id;
        // An explicit label ends the heading's last text.
        if (cmark_node *last = cmark_node_last_child(n);
            last && cmark_node_get_type(last) == CMARK_NODE_TEXT) {
            const std::string_view t = literalOf(last);
            // Only the last marker in the last text node can be an explicit label, and it must end
            // that text.
            const size_t at = t.rfind(kMarkOpen);
            size_t len;
            const Fragment *f
                = at == std::string_view::npos ? nullptr : fragment(markerAt(t, at, len));
            const auto *label = f ? std::get_if<fragment::Label>(f) : nullptr;
            if (label && at + len == t.size()) {
                id = label->id;
                const std::string rest(t.substr(0, at));
                // The label marker is cut from the literal before the heading text is read and
                // written.
                cmark_node_set_literal(last, rest.c_str());
            }
        }
        std::string plainText;
        plain(n, plainText);
        // Without a label, the anchor is derived from the heading's plain text. Both kinds of id
        // pass through uniqueId.
        id = uniqueId(id.empty() ? anchorFrom(plainText) : std::move(id));
        m_out.append("<h" + std::to_string(level));
        if (!id.empty()) {
            m_out.append(" id=\"");
            appendEscaped(m_out, id);
            m_out.push_back('"');
        }
        m_out.push_back('>');
        m_previous = ' ';
        inlines(n, 0);
        m_out.append("</h" + std::to_string(level) + ">\n");
        if (m_listsHeadings)
            m_headings.push_back({level, id, std::string(trimmed(plainText))});
    }

    bool isDefinitionList(cmark_node *list)
    {
        // Only the first item's first text is checked for kTermMark. Later items are sorted out in
        // definitionList.
        cmark_node *item = cmark_node_first_child(list);
        cmark_node *para = item ? cmark_node_first_child(item) : nullptr;
        cmark_node *txt = para ? cmark_node_first_child(para) : nullptr;
        if (!txt || cmark_node_get_type(txt) != CMARK_NODE_TEXT)
            return false;
        const std::string_view t = literalOf(txt);
        return t.substr(0, kTermMark.size()) == kTermMark;
    }

    void definitionList(cmark_node *list, int depth)
    {
        m_out.append("<dl>\n");
        for (cmark_node *item = cmark_node_first_child(list); item; item = cmark_node_next(item)) {
            cmark_node *para = cmark_node_first_child(item);
            cmark_node *txt = para ? cmark_node_first_child(para) : nullptr;
            // An item whose text opens with kTermMark is a term. Its mark is removed, and its
            // paragraph is written inline inside <dt>.
            if (takeLeadingMark(txt, kTermMark)) {
                m_out.append("<dt>");
                m_previous = ' ';
                inlines(para, depth);
                m_out.append("</dt>\n");
                continue;
            }
            // One line, not set off from its term by a blank line: tight, whatever lies
            // between this term and the next.
            takeLeadingMark(txt, kDefinitionMark);
            const bool loose = takeLeadingMark(txt, kLooseDefinitionMark);
            m_out.append("<dd>");
            // A tight definition that is a single paragraph is written inline. Anything else is
            // written as blocks inside <dd>.
            if (!loose && para && !cmark_node_next(para)
                && cmark_node_get_type(para) == CMARK_NODE_PARAGRAPH) {
                m_previous = ' ';
                inlines(para, depth);
            } else {
                m_out.push_back('\n');
                blocks(item, depth, false);
            }
            m_out.append("</dd>\n");
        }
        m_out.append("</dl>\n");
    }

    void table(cmark_node *n, int depth)
    {
        // `align` may be null. Alignment is read only for columns below `columns`.
        const uint16_t columns = cmark_gfm_extensions_get_table_columns(n);
        const uint8_t *align = cmark_gfm_extensions_get_table_alignments(n);
        cmark_node *firstRow = cmark_node_first_child(n);
        cmark_node *firstCell = firstRow ? cmark_node_first_child(firstRow) : nullptr;
        cmark_node *firstText = firstCell ? cmark_node_first_child(firstCell) : nullptr;
        // A caption marker may start the first cell's text. It is removed, and the remaining text
        // is trimmed.
        const fragment::Caption *caption = takeLeading<fragment::Caption>(firstText);
        m_out.append("<table");
        if (caption) {
            const std::string rest(trimmed(literalOf(firstText)));
            cmark_node_set_literal(firstText, rest.c_str());
            // An empty caption id gives no id attribute.
            if (const std::string id = uniqueId(caption->id); !id.empty())
                m_out.append(" id=\"" + escaped(id) + "\"");
        }
        m_out.append(">\n");
        if (caption) {
            m_out.append(caption->bottom ? "<caption style=\"caption-side: bottom;\">"
                                         : "<caption>");
            // the caption's own inline Markdown
            cmark_node *doc = cmark_parse_document(caption->text.data(), caption->text.size(),
                                                   CMARK_OPT_UNSAFE);
            // The caption is parsed as a separate document so its inline Markdown is written. That
            // temporary tree is freed once the caption is written, and nothing keeps pointers into
            // it.
            cmark_node *para = cmark_node_first_child(doc);
            m_previous = ' ';
            if (para && cmark_node_get_type(para) == CMARK_NODE_PARAGRAPH)
                inlines(para, depth);
            else
                appendEscaped(m_out, caption->text);
            cmark_node_free(doc);
            m_out.append("</caption>\n");
        }
        // The stand-in header row of a table without one is left out; rows opened by
        // kHeaderRowMark join the header.
        cmark_node *row = firstRow;
        // A header row whose first cell starts with kNoHeaderMark is skipped entirely.
        if (row && cmark_gfm_extensions_get_table_row_is_header(row)) {
            cmark_node *cell = cmark_node_first_child(row);
            cmark_node *t = cell ? cmark_node_first_child(cell) : nullptr;
            if (t && cmark_node_get_type(t) == CMARK_NODE_TEXT
                && trimmed(literalOf(t)).substr(0, kNoHeaderMark.size()) == kNoHeaderMark)
                row = cmark_node_next(row);
        }
        // `section` tracks which of thead or tbody is open, so each switch closes one section and
        // opens the other.
        enum { None, Head, Body } section = None;
        for (; row; row = cmark_node_next(row)) {
            cmark_node *firstCellOfRow = cmark_node_first_child(row);
            cmark_node *leading = firstCellOfRow ? cmark_node_first_child(firstCellOfRow) : nullptr;
            // A body row opened by kHeaderRowMark joins the header, and the mark is removed.
            const bool header = cmark_gfm_extensions_get_table_row_is_header(row)
                || takeLeadingMark(leading, kHeaderRowMark);
            // kBodyRowMark is removed in any case. Inside a body it closes the current tbody and
            // opens a new one.
            if (takeLeadingMark(leading, kBodyRowMark) && section == Body)
                m_out.append("</tbody>\n\n<tbody>\n");
            if (header && section != Head) {
                m_out.append(section == Body ? "</tbody>\n<thead>\n" : "<thead>\n");
                section = Head;
            } else if (!header && section != Body) {
                m_out.append(section == Head ? "</thead>\n<tbody>\n" : "<tbody>\n");
                section = Body;
            }
            m_out.append("<tr>\n");
            uint16_t column = 0;
            for (cmark_node *cell = firstCellOfRow; cell;) {
                int span = 1;
                cmark_node *next = cmark_node_next(cell);
                // Following cells holding only kSpanMark are merged into this cell. For example,
                // cells A, span, span give one cell with colspan="3", and the column advances by
                // 3.
                while (next && isSpanCell(next)) {
                    ++span;
                    next = cmark_node_next(next);
                }
                const char *tag = header ? "th" : "td";
                m_out.push_back('<');
                m_out.append(tag);
                // Alignment is read by column position, so a spanning cell takes the alignment of
                // its first column.
                const char a = column < columns && align ? static_cast<char>(align[column]) : 0;
                if (a == 'l')
                    m_out.append(" style=\"text-align:left;\"");
                else if (a == 'c')
                    m_out.append(" style=\"text-align:center;\"");
                else if (a == 'r')
                    m_out.append(" style=\"text-align:right;\"");
                if (span > 1)
                    m_out.append(" colspan=\"" + std::to_string(span) + "\"");
                m_out.push_back('>');
                m_previous = ' ';
                inlines(cell, depth);
                m_out.append("</");
                m_out.append(tag);
                m_out.append(">\n");
                // The column counter advances by the span, so the next cell looks up its own
                // alignment.
                column = static_cast<uint16_t>(column + span);
                cell = next;
            }
            m_out.append("</tr>\n");
        }
        // Closes whichever section is still open. A table with no rows left gets neither section.
        if (section == Head)
            m_out.append("</thead>\n");
        else if (section == Body)
            m_out.append("</tbody>\n");
        m_out.append("</table>\n");
    }

    bool isSpanCell(cmark_node *cell)
    {
        // A span cell has exactly one text child whose trimmed text equals kSpanMark.
        cmark_node *t = cmark_node_first_child(cell);
        return t && !cmark_node_next(t) && cmark_node_get_type(t) == CMARK_NODE_TEXT
            && trimmed(literalOf(t)) == kSpanMark;
    }

    void paragraph(cmark_node *n, int depth, bool tight)
    {
        cmark_node *first = cmark_node_first_child(n);
        // A paragraph holding only a Toc marker writes nothing now. Its position in m_out and its
        // range are recorded for writeTablesOfContents.
        if (first && !cmark_node_next(first) && cmark_node_get_type(first) == CMARK_NODE_TEXT) {
            const std::string_view t = trimmed(literalOf(first));
            size_t len;
            const Fragment *f = fragment(markerAt(t, 0, len));
            const auto *toc = f ? std::get_if<fragment::Toc>(f) : nullptr;
            if (toc && len == t.size()) {
                m_tocs.push_back({m_out.size(), toc->range, true});
                return;
            }
        }
        // An image alone in its paragraph is a figure with its text as the caption.
        if (first && cmark_node_get_type(first) == CMARK_NODE_IMAGE && !tight && !criticOf(first)) {
            cmark_node *after = cmark_node_next(first);
            bool alone = !after;
            // The image may also be followed by a text node that is exactly one Attributes marker.
            // Any other trailing content makes it an ordinary paragraph.
            if (after && !cmark_node_next(after) && cmark_node_get_type(after) == CMARK_NODE_TEXT) {
                size_t len;
                const std::string_view t = literalOf(after);
                const Fragment *f = fragment(markerAt(t, 0, len));
                alone = f && std::holds_alternative<fragment::Attributes>(*f) && len == t.size();
            }
            if (alone) {
                m_out.append("<figure>\n");
                // image() consumes that Attributes marker through attributesAfter.
                image(first, depth);
                m_out.append("\n<figcaption>");
                m_previous = ' ';
                // The caption is the image's own children, written again as inline markup.
                inlines(first, depth);
                m_out.append("</figcaption>\n</figure>\n");
                return;
            }
        }
        m_previous = ' ';
        // Tight paragraphs, as in tight list items, have no <p>. A newline separates them only
        // from a following sibling.
        if (!tight)
            m_out.append("<p>");
        inlines(n, depth);
        if (!tight)
            m_out.append("</p>\n");
        else if (cmark_node_next(n))
            m_out.push_back('\n');
    }

    void block(cmark_node *n, int depth, bool tight)
    {
        // Past kMaxDepth the subtree becomes one escaped plain-text paragraph.
        if (depth > kMaxDepth) {
            std::string p;
            plain(n, p);
            m_out.append("<p>");
            appendEscaped(m_out, p);
            m_out.append("</p>\n");
            return;
        }
        switch (cmark_node_get_type(n)) {
        case CMARK_NODE_PARAGRAPH:
            paragraph(n, depth, tight);
            return;
        case CMARK_NODE_HEADING:
            heading(n);
            return;
        case CMARK_NODE_BLOCK_QUOTE:
            m_out.append("<blockquote>\n");
            blocks(n, depth, false);
            m_out.append("</blockquote>\n");
            return;
        case CMARK_NODE_LIST: {
            // A list whose first item starts with kTermMark is written as <dl> instead.
            if (isDefinitionList(n)) {
                definitionList(n, depth);
                return;
            }
            const bool ordered = cmark_node_get_list_type(n) == CMARK_ORDERED_LIST;
            const int start = cmark_node_get_list_start(n);
            m_out.append(ordered ? "<ol" : "<ul");
            // The start attribute is written only for ordered lists that do not start at 1.
            if (ordered && start != 1)
                m_out.append(" start=\"" + std::to_string(start) + "\"");
            m_out.append(">\n");
            // Each item's paragraphs are told whether the list is tight, which decides whether
            // they get <p>.
            const bool tightList = cmark_node_get_list_tight(n);
            for (cmark_node *item = cmark_node_first_child(n); item; item = cmark_node_next(item)) {
                m_out.append("<li>");
                if (!tightList)
                    m_out.push_back('\n');
                blocks(item, depth, tightList);
                m_out.append("</li>\n");
            }
            m_out.append(ordered ? "</ol>\n" : "</ul>\n");
            return;
        }
        case CMARK_NODE_CODE_BLOCK: {
            const std::string_view info = cmark_node_get_fence_info(n);
            // The language is the first word of the info string. The form {.python} is unwrapped:
            // its 9 characters become substr(2, 6), which is "python".
            std::string_view lang = info.substr(0, info.find_first_of(" \t"));
            if (lang.size() > 3 && lang.substr(0, 2) == "{." && lang.back() == '}')
                lang = lang.substr(2, lang.size() - 3); // ```{.python}
            size_t rawLength = 0;
            // A raw block counts only when rawSourceFormat reads the whole language word.
            if (const std::string_view format = rawSourceFormat(lang, rawLength);
                !format.empty() && rawLength == lang.size()) {
                // a raw block, written only by the output it names
                m_out.append(rawSourceHtml(format, restored(literalOf(n)), m_doc.format, true));
                return;
            }
            m_out.append("<pre><code");
            if (!lang.empty()) {
                m_out.append(" class=\"");
                appendEscaped(m_out, lang);
                m_out.push_back('"');
            }
            m_out.push_back('>');
            // Code is restored, so markers show their source, then escaped. It skips typography.
            appendEscaped(m_out, restored(literalOf(n)));
            m_out.append("</code></pre>\n");
            return;
        }
        case CMARK_NODE_HTML_BLOCK:
            // Raw HTML blocks are written unescaped, with markers restored.
            m_out.append(restored(literalOf(n)));
            return;
        case CMARK_NODE_THEMATIC_BREAK:
            m_out.append("<hr />\n");
            return;
        case CMARK_NODE_FOOTNOTE_DEFINITION:
            // notes() writes definitions.
            return; // listed at the end, in the order of their first reference
        default:
            break;
        }
        // Tables come from the GFM extension and are recognised by type string.
        if (typeOf(n) == std::string_view("table")) {
            table(n, depth);
            return;
        }
        // Any other container writes its children.
        blocks(n, depth, tight);
    }

    // The tables of contents, put in where {{TOC}} stood now that every heading is known: the
    // page is put together once, each range's list built once however many ask for it.
    void writeTablesOfContents(Budget &budget)
    {
        // Nothing is copied when the page has no table of contents.
        if (m_tocs.empty())
            return;
        std::unordered_map<std::string, std::string> built;
        size_t extra = 0;
        for (Toc &t : m_tocs) {
            // Each distinct range is built once.
            auto [it, added] = built.try_emplace(t.range);
            if (added)
                it->second = tableOfContents(t.range);
            // Every placement spends budget, including a repeat of the same range. A placement
            // that does not fit is left out and sets m_leftOutTables.
            t.fits = budget.spend(it->second.size());
            m_leftOutTables = m_leftOutTables || !t.fits;
            extra += t.fits ? it->second.size() : 0;
        }
        std::string page;
        // `extra` counts only the tables that fit, so the page is allocated once.
        page.reserve(m_out.size() + extra);
        size_t from = 0;
        // m_tocs is in increasing `at` order because positions are recorded while m_out grows.
        // Each pass copies the body up to that point, then the table.
        for (const Toc &t : m_tocs) {
            page.append(m_out, from, t.at - from);
            if (t.fits)
                page.append(built[t.range]);
            from = t.at;
        }
        // The rest of the body after the last table.
        page.append(m_out, from, std::string::npos);
        m_out = std::move(page);
    }

    // "2-3", "3" (up to level 3) or "" (all levels): the lowest and highest level listed.
    static void levelRange(std::string_view range, int &low, int &high)
    {
        // Defaults are levels 1 to 6. A part that is not a whole integer from 1 to 6 keeps its
        // default, so "0-9" still lists 1 to 6 and "2-" lists 2 to 6.
        low = 1;
        high = 6;
        auto number = [](std::string_view text, int &value) {
            text = trimmed(text);
            int v = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (error == std::errc() && end == text.data() + text.size() && v >= 1 && v <= 6)
                value = v;
        };
        const size_t dash = range.find('-');
        if (dash == std::string_view::npos) {
            number(range, high);
        } else {
            number(range.substr(0, dash), low);
            number(range.substr(dash + 1), high);
        }
    }

    // The nested list of the headings within `range`. A heading above the level the list
    // began at (a "##" before the first "#") joins the outermost list, and the headings below
    // it nest under it as they would under any other.
    std::string tableOfContents(std::string_view range) const
    {
        // For example, h2, h3, h2 with range "" opens a list at level 2, nests a list for the h3,
        // closes it on the second h2, and ends with one "</li></ul>".
        int low, high;
        levelRange(range, low, high);
        std::string toc = "<div class=\"TOC\">\n\n";
        std::vector<int> levels; // the level of each open list, outermost first
        for (const Heading &h : m_headings) {
            if (h.level < low || h.level > high)
                continue;
            // A deeper heading opens a nested list inside the open <li>.
            if (levels.empty() || h.level > levels.back()) {
                if (!levels.empty())
                    toc.push_back('\n');
                toc.append("<ul>\n");
                levels.push_back(h.level);
            } else {
                // Otherwise the previous item closes, and lists deeper than this heading close
                // until the outermost one is reached.
                toc.append("</li>\n");
                while (levels.size() > 1 && h.level < levels.back()) {
                    levels.pop_back();
                    toc.append("</ul>\n</li>\n");
                }
                // A heading above the outermost level lowers that level instead of closing the
                // list.
                if (h.level < levels.back())
                    levels.back() = h.level;
            }
            toc.append("<li><a href=\"#");
            appendEscaped(toc, h.id);
            toc.append("\">");
            appendEscaped(toc, h.text);
            toc.append("</a>");
        }
        // Closes the last item and every list still open.
        for (size_t open = levels.size(); open > 0; --open)
            toc.append("</li>\n</ul>\n");
        toc.append("</div>\n");
        return toc;
    }

    // A heading as the tables of contents see it: its shifted level, final id, and trimmed plain
    // text.
    struct Heading
    {
        int level;
        std::string id;
        std::string text;
    };
    // One {{TOC}} placement. `at` is its offset in m_out, and `range` is the level range given to
    // levelRange.
    struct Toc
    {
        size_t at;
        std::string range;
        bool fits = true; // within the document's budget
    };

    const Document &m_doc;
    Abbreviations m_abbreviations;
    std::string m_out;
    QuoteStyle m_quotes;
    // The character typography takes as preceding the next text. It is ' ' at block starts and
    // breaks, and 'x' after inserted content such as HTML or links.
    char m_previous = ' ';
    // Added to every heading level. It stays from 0 to 5.
    int m_shift = 0;
    // The tables of notes and ids only grow while the writer lives: their entries come from one
    // arena freed with the writer, rather than one by one from all over the heap (the tens of
    // thousands of a 10 MB document took some 40 ms to free so).
    std::pmr::monotonic_buffer_resource m_arena;
    using NoteNumbers = std::pmr::unordered_map<cmark_node *, size_t>;
    // m_arena is declared before every container that uses it, so it is built before them and
    // destroyed after them.
    NoteNumbers m_noteNumbers[3] {NoteNumbers(&m_arena), NoteNumbers(&m_arena),
                                  NoteNumbers(&m_arena)};
    // Each kind's definitions in number order. Index i holds note i + 1.
    std::vector<cmark_node *> m_notes[3];
    std::pmr::unordered_set<cmark_node *> m_referenced {&m_arena}; // notes with a reference
    bool m_listsHeadings = false; // the document has a table of contents
    std::vector<Heading> m_headings; // when it lists them
    // Every id given so far, checked by uniqueId.
    std::pmr::unordered_set<std::pmr::string> m_ids {&m_arena};
    // The last suffix tried per base id.
    std::unordered_map<std::string, size_t> m_idSuffix;
    // Table-of-contents placements in output order.
    std::vector<Toc> m_tocs;
    bool m_leftOutTables = false;
    std::vector<cmark_node *> m_definitions; // the notes' definitions, by their number - 1
    std::pmr::unordered_map<cmark_node *, const fragment::NoteLabel *> m_labels {
        &m_arena}; // see labelOf()
    std::pmr::unordered_map<cmark_node *, cmark_node *> m_targets {
        &m_arena}; // references in kept notes
};

} // namespace

// Keeps the Writer, whose class exists only in this file, behind PieceWriter's pointer.
struct PieceWriter::State
{
    explicit State(Document &doc) : writer(doc) { }
    Writer writer;
};

// m_keeper collects every piece's note definitions until finish() writes them.
PieceWriter::PieceWriter(Document &doc, size_t expectedBytes)
    : m_doc(doc),
      m_state(std::make_unique<State>(doc)),
      // the library moves a node only between trees made from one allocator: the pieces'
      m_keeper(cmark_node_new_with_mem(CMARK_NODE_DOCUMENT, treeMemory()))
{
    // Reserves the expected output size once, so appending pieces does not keep reallocating.
    m_state->writer.reserve(expectedBytes);
}

// Freeing the keeper also frees every definition moved into it. The Writer's pointers to them are
// not used afterwards.
PieceWriter::~PieceWriter()
{
    cmark_node_free(m_keeper);
}

// A false result leaves some definitions in `root`, which must then stay alive until finish().
bool PieceWriter::write(cmark_node *root)
{
    return m_state->writer.piece(root, m_keeper);
}

// Like writeHtml's result, but for the pieces written so far.
std::string PieceWriter::finish()
{
    std::string html = m_state->writer.finish(m_doc.budget);
    // Shifting right by 20 divides by 1,048,576, so the warning states the budget in megabytes.
    if (m_state->writer.leftOutTables())
        m_doc.warnings.push_back("tables of contents left out: together they passed "
                                 + std::to_string(Budget::kBytes >> 20) + " MB");
    return html;
}

// One Writer per call, so ids, notes and headings never carry over between documents.
std::string writeHtml(cmark_node *root, Document &doc)
{
    Writer w(doc);
    std::string html = w.run(root, doc.budget);
    // Records the warning on the document. The HTML is returned without the tables that did not
    // fit.
    if (w.leftOutTables())
        doc.warnings.push_back("tables of contents left out: together they passed "
                               + std::to_string(Budget::kBytes >> 20) + " MB");
    return html;
}

} // namespace mmd
