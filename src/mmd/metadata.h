#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mmd {

// The document's metadata, in the order written. Keys keep their spelling for output and are
// compared by normalKey() ("Base Header Level" == "baseheaderlevel").
struct Metadata
{
    struct Entry
    {
        std::string key;
        std::string value; // continuation lines joined with '\n'
        std::vector<std::string> items; // a YAML list's items; empty otherwise
    };
    std::vector<Entry> entries;

    // The value of the first entry with this (normalised) key, or nullptr. Looked up in an
    // index by normalised key, brought up to date with the entries added since the last call.
    const std::string *find(std::string_view normalisedKey) const;
    // A key's values: a YAML list's items, or the one value.
    std::vector<std::string> values(std::string_view normalisedKey) const;

private:
    const Entry *entry(std::string_view normalisedKey) const;

    mutable std::unordered_map<std::string, size_t> m_index; // normalised key -> first entry
    mutable size_t m_indexed = 0; // entries in m_index
};

// Splits the metadata block off the start of `text` and returns where the body begins.
//
// A MultiMarkdown block: the first line is "Key: value" (a key of letters, digits, blanks,
// '-' and '_'); it ends at the first blank line. A line that is not "Key: value" continues the
// previous value, indented or not:
//   Title:  A long
//   title over two lines          -> title = "A long\ntitle over two lines"
// A YAML front matter block: "---" on the first line, up to "---" or "..."; "key: value",
// "key: [a, b]" and "key:" followed by "- item" lines are read, quotes around values dropped.
size_t readMetadata(std::string_view text, Metadata &meta);

} // namespace mmd
