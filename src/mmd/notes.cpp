// Notes: footnotes, citations and glossary entries, defined ("[#key]: text") or written in
// place ("[^a note]", "[#a source]", "[?(term) its definition]"). Each is handed to the parser
// as a footnote whose label is a marker (the library keeps labels to itself, so the marker is
// repeated at the start of the definition's text, where the writer reads which note it is).
#include "prepass_p.h"

namespace mmd::prepassing {

using fragment::NoteKind;

bool splitDefinition(std::string_view line, char kind, std::string_view &key,
                     std::string_view &text)
{
    line = withoutIndent(line);
    if (line.size() < 5 || line[0] != '[' || line[1] != kind)
        return false;
    const size_t close = line.find("]:");
    if (close == std::string_view::npos || close < 3)
        return false;
    key = line.substr(2, close - 2);
    if (key.find(']') != std::string_view::npos || key.find('[') != std::string_view::npos)
        return false;
    text = line.substr(close + 2);
    return true;
}

std::string keyOf(std::string_view key)
{
    std::string k;
    bool blank = false;
    for (const char c : trimmed(key)) {
        if (c == ' ' || c == '\t' || c == '\n') {
            blank = true;
            continue;
        }
        if (blank && !k.empty())
            k.push_back(' ');
        blank = false;
        k.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return k;
}

std::string Prepass::noteKey(NoteKind kind, std::string_view key)
{
    return std::to_string(static_cast<int>(kind)) + keyOf(key);
}

void Prepass::define(NoteKind kind, std::string_view key, std::string_view text)
{
    m_defined.insert(noteKey(kind, key));
    if (kind == NoteKind::Glossary)
        m_glossaryTerms.add(key);
    const std::string m = labelMark(kind, key);
    emit("[^" + m + "]: " + m + std::string(trimmed(text)));
    m_inNote = true;
}

std::string Prepass::labelMark(NoteKind kind, std::string_view key)
{
    const std::string k = noteKey(kind, key);
    auto it = m_labels.find(k);
    if (it != m_labels.end())
        return it->second;
    const std::string m
        = m_doc.mark(fragment::NoteLabel {kind, std::string(key), std::string(trimmed(key))});
    m_labels.emplace(k, m);
    return m;
}

std::string Prepass::inlineNote(NoteKind kind, std::string source, std::string term,
                                std::string_view text)
{
    const std::string m
        = m_doc.mark(fragment::NoteLabel {kind, std::move(source), std::move(term)});
    m_notes.append("\n[^" + m + "]: " + m);
    m_notes.append(trimmed(text));
    m_notes.push_back('\n');
    return "[^" + m + "]";
}

std::string Prepass::inlineFootnote(std::string_view text)
{
    return inlineNote(NoteKind::Footnote, std::string(text), {}, text);
}

std::string Prepass::citation(std::string_view key)
{
    // [#key;] cites in the running text ("as Jones showed"); the page marks it alike
    if (key.size() > 1 && key.back() == ';')
        key.remove_suffix(1);
    if (key.find_first_of(" \t\n") != std::string_view::npos
        && !m_defined.count(noteKey(NoteKind::Citation, key)))
        return inlineNote(NoteKind::Citation, std::string(key), std::string(trimmed(key)), key);
    return "[^" + labelMark(NoteKind::Citation, key) + "]";
}

} // namespace mmd::prepassing
