/*
 * Reads the metadata block at the top of a document and answers lookups in it by normalised key.
 * The block is either YAML, opened by "---" and closed by "---" or "...", or MultiMarkdown "Key:
 * value" lines ended by a blank line. readMetadata picks the form from the first line and returns
 * the offset where the body starts, or 0 when there is no block. Metadata::entry builds its key
 * index lazily, so find and values also see entries added after an earlier lookup.
 */
#include "metadata.h"

#include "text.h"

namespace mmd {

namespace {

// Characters allowed before a key's colon; blanks are allowed, so "Base Header Level: 2" counts as
// a key.
bool isKeyChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '
        || c == '\t' || c == '-' || c == '_' || c == '.';
}

// "Key: value" -> key and value; false when the line is not of that form.
bool splitKeyLine(std::string_view line, std::string_view &key, std::string_view &value)
{
    // An indented line continues the previous value and is never a key.
    if (line.empty() || line.front() == ' ' || line.front() == '\t')
        return false;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        if (!isKeyChar(line[i]))
            return false;
    }
    // "http://x" is a line of text, not a key.
    if (colon + 1 < line.size() && line[colon + 1] == '/')
        return false;
    key = trimmed(line.substr(0, colon));
    value = trimmed(line.substr(colon + 1));
    return !key.empty();
}

// Returns the line from pos without its '\n' and sets next just past it; for a last line with no
// '\n', next is text.size().
std::string_view lineAt(std::string_view text, size_t pos, size_t &next)
{
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
        next = text.size();
        return text.substr(pos);
    }
    next = end + 1;
    return text.substr(pos, end - pos);
}

std::string unquoted(std::string_view v)
{
    v = trimmed(v);
    if (v.size() >= 2
        && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// Entries gather in `found` and reach `meta` only when a line exactly "---" or "..." ends the
// block, so an unclosed block leaves `meta` untouched; the result is the offset after that line.
size_t readYaml(std::string_view text, size_t pos, Metadata &meta)
{
    Metadata found;
    while (pos < text.size()) {
        size_t next;
        const std::string_view line = lineAt(text, pos, next);
        const std::string_view bare = trimmed(line);
        if (line == "---" || line == "...") {
            meta.entries.insert(meta.entries.end(), found.entries.begin(), found.entries.end());
            return next;
        }
        std::string_view key, value;
        if (bare.empty() || bare.front() == '#') {
            // blank line or comment
        } else if (bare.substr(0, 2) == "- " && !found.entries.empty()) {
            // A "- x" line adds to the latest key's list: "tags:" then "- a" gives items {"a"}.
            found.entries.back().items.push_back(unquoted(bare.substr(2)));
        } else if (splitKeyLine(line, key, value)) {
            Metadata::Entry entry {std::string(key), {}, {}};
            if (value.size() >= 2 && value.front() == '[' && value.back() == ']') {
                // "[a, 'b']" is split at each comma and each piece is trimmed and unquoted, giving
                // items "a" and "b".
                std::string_view list = value.substr(1, value.size() - 2);
                while (!list.empty()) {
                    const size_t comma = list.find(',');
                    entry.items.push_back(unquoted(list.substr(0, comma)));
                    if (comma == std::string_view::npos)
                        break;
                    list.remove_prefix(comma + 1);
                }
            } else if (value == "|" || value == ">") {
                // a block scalar: the indented lines below, joined
            } else {
                entry.value = unquoted(value);
            }
            found.entries.push_back(std::move(entry));
        } else if ((line.front() == ' ' || line.front() == '\t') && !found.entries.empty()) {
            std::string &v = found.entries.back().value;
            if (!v.empty())
                v.push_back('\n');
            v.append(bare);
        }
        pos = next;
    }
    // No closing line: not a metadata block after all.
    return 0;
}

} // namespace

const Metadata::Entry *Metadata::entry(std::string_view normalisedKey) const
{
    // m_indexed counts how many entries the index already covers.
    if (m_indexed > entries.size()) { // entries were removed: index them again
        m_index.clear();
        m_indexed = 0;
    }
    for (; m_indexed < entries.size(); ++m_indexed)
        m_index.try_emplace(normalKey(entries[m_indexed].key), m_indexed);
    const auto it = m_index.find(std::string(normalisedKey));
    return it == m_index.end() ? nullptr : &entries[it->second];
}

const std::string *Metadata::find(std::string_view normalisedKey) const
{
    const Entry *e = entry(normalisedKey);
    return e ? &e->value : nullptr;
}

std::vector<std::string> Metadata::values(std::string_view normalisedKey) const
{
    const Entry *e = entry(normalisedKey);
    if (!e)
        return {};
    // List items come first; otherwise a non-empty value is returned as a one-item list.
    if (!e->items.empty())
        return e->items;
    if (!e->value.empty())
        return {e->value};
    return {};
}

size_t readMetadata(std::string_view text, Metadata &meta)
{
    size_t next;
    const std::string_view first = lineAt(text, 0, next);
    // Only a first line of exactly "---" opens YAML.
    if (first == "---")
        return readYaml(text, next, meta);

    std::string_view key, value;
    if (!splitKeyLine(first, key, value))
        return 0;
    // "Shopping:" over a list is text: a first key without a value must be followed by another
    // key or by an indented value.
    // "Note:" alone, then a blank line, is a paragraph too.
    if (value.empty()) {
        // A valueless key on the last line is text, not metadata.
        if (next >= text.size())
            return 0;
        size_t after;
        const std::string_view second = lineAt(text, next, after);
        std::string_view k2, v2;
        if (trimmed(second).empty()
            || (second.front() != ' ' && second.front() != '\t' && !splitKeyLine(second, k2, v2)))
            return 0;
    }
    // The scan starts again at 0 so the first line becomes an entry too. It stops after the first
    // blank line, or at text.size() if there is none.
    size_t pos = 0;
    while (pos < text.size()) {
        const std::string_view line = lineAt(text, pos, next);
        if (trimmed(line).empty()) {
            pos = next;
            break;
        }
        if (splitKeyLine(line, key, value)) {
            meta.entries.push_back({std::string(key), std::string(value), {}});
        } else {
            // entries is not empty here because the first line was a key. "Author: A" then "  B"
            // gives "A\nB".
            std::string &v = meta.entries.back().value;
            if (!v.empty())
                v.push_back('\n');
            v.append(trimmed(line));
        }
        pos = next;
    }
    return pos;
}

} // namespace mmd
