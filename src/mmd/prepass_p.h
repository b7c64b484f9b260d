#pragma once

// The pre-pass's units share this: the Prepass class (prepass.cpp: the block pass and its
// headings, definition lists and markdown="1" elements; tables.cpp; notes.cpp; inlines.cpp)
// and the line helpers its units use. Nothing outside the pre-pass includes it.

#include "document.h"
#include "terms.h"
#include "text.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mmd::prepassing {

inline constexpr size_t kMaxDestination = 2000; // an address with attributes is looked for this far

bool isBlank(std::string_view line);
bool startsWith(std::string_view s, std::string_view p);
std::string_view withoutIndent(std::string_view line, size_t upTo = 3);

// "[anything]:" at the start of a line: a definition of any kind (link, note, citation,
// glossary entry, abbreviation), which ends the note defined above it.
bool startsDefinition(std::string_view bare);

// "[#key]: text" -> key and text; false when the line is not a definition of that kind.
bool splitDefinition(std::string_view line, char kind, std::string_view &key,
                     std::string_view &text);

// The key of a citation, glossary term or abbreviation as MultiMarkdown compares them.
std::string keyOf(std::string_view key);

// linkattributes.cpp: "key=value key2="v w"" read from `at` up to the end of `text` or a ')'
// outside quotes, appended to `attrs` as HTML attributes; the place it stopped, or npos when
// the text is not such a list.
size_t readAttributes(std::string_view text, size_t at, std::string &attrs);

// linkattributes.cpp: a link definition with attributes, perhaps going on over the indented
// lines after in[i]: `out` is set to the definition without them (they are kept by address in
// `doc`) and `more` to the number of lines after in[i] it took. False when in[i] starts no such
// definition.
bool definitionWithAttributes(const std::vector<std::string_view> &in, size_t i, Document &doc,
                              std::string &out, size_t &more);

class InlineScanner;

class Prepass
{
public:
    explicit Prepass(Document &doc) : m_doc(doc) { }

    // `definitionsAt`: where the definitions the pass adds after the text begin;
    // `referencesAt`: where the headings' cross-references among them begin.
    std::string run(const std::string &body, size_t &definitionsAt, size_t &referencesAt);

private:
    friend class InlineScanner;

    void blockPass(const std::string &body);
    // One line of prose (outside code) of the block pass; `i` moves past the lines it took.
    void proseLine(const std::vector<std::string_view> &in, size_t &i);
    // tables.cpp
    bool table(const std::vector<std::string_view> &in, size_t &i);
    void heading(std::string_view line);
    void setextHeading(std::string_view line);
    // The marker of a heading's explicit label (empty without one); registers the
    // cross-references to the heading by its text and by its label.
    std::string headingReferences(std::string_view title, const std::string &label);
    void definition(std::string_view line);
    bool markdownElement(std::string_view t);
    void emit(std::string line, bool code = false)
    {
        m_lines.push_back(std::move(line));
        m_code.push_back(code);
    }

    // inlines.cpp
    // `room`: bytes the caller will append to the result, made room for at once.
    std::string inlinePass(const std::vector<std::string> &lines, const std::vector<bool> &code,
                           size_t room = 0);

    // notes.cpp
    // A citation's or glossary entry's definition, as a footnote definition.
    void define(fragment::NoteKind kind, std::string_view key, std::string_view text);
    // The marker of the label of the note of `kind` and `key`, one per note.
    std::string labelMark(fragment::NoteKind kind, std::string_view key);
    // "[^marker]" for a note written in place (an inline footnote, citation or glossary
    // entry); its text becomes a definition, read in a later round.
    std::string inlineNote(fragment::NoteKind kind, std::string source, std::string term,
                           std::string_view text);
    // "[^marker]" for a footnote written in place: [^a note here], or [^word] that no [^word]:
    // defines.
    std::string inlineFootnote(std::string_view text);
    // "[^marker]" for a citation of `key`: one written in place when the key reads as text
    // (has a blank) and no definition has it.
    std::string citation(std::string_view key);
    static std::string noteKey(fragment::NoteKind kind, std::string_view key);
    void crossReference(std::string_view text, const std::string &id);

    Document &m_doc;
    std::vector<std::string> m_lines;
    std::vector<bool> m_code;
    std::string m_notes; // definitions of inline notes, read by the inline pass in turn
    std::string m_references; // link definitions of headings, for cross-references
    std::unordered_map<std::string, std::string> m_labels; // kind + key -> marker
    std::unordered_set<std::string> m_defined; // kind + key of each citation and glossary entry
    std::unordered_set<std::string> m_footnotes; // keys of the footnotes defined by [^key]:
    bool m_inNote = false; // the last lines are a note's definition, not yet ended
    TermIndex m_glossaryTerms {false}; // defined terms, linked where they stand in the text
    std::string m_criticMarks[5]; // the marker of each kind of CriticMarkup span, once made
    // Open <tag markdown="1"> elements, innermost last, each with the number of elements of
    // its name opened inside it (raw HTML) and not yet closed.
    struct MarkdownElement
    {
        std::string name;
        size_t nested = 0;
    };
    std::vector<MarkdownElement> m_markdownElements;
};

} // namespace mmd::prepassing
