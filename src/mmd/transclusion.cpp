/*
 * Expands {{name}} inclusions and [%key] metadata variables in the lines that forEachProseLine()
 * passes on. transclude() builds a Transcluder with the document's resolved folder as root and an
 * optional base. Its run() resolves each name to a real path inside root, takes the body once
 * through bodyOf(), and recurses into it with that file's folder. The stack of files in progress
 * catches cycles; the depth and doc.budget bound the work. The budget is shared by both functions,
 * so whichever runs later has only what is left.
 */
#include "transclusion.h"

#include "text.h"
#include "verbatim.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unordered_map>

namespace mmd {

namespace {

// A name met at this depth stays as written.
constexpr int kMaxDepth = 8;

// Resolves symbolic links and "..", so the containment check sees the real target. Returns empty
// on failure.
std::string realPath(const std::string &path)
{
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer))
        return {};
    return buffer;
}

bool isRegularFile(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isInside(const std::string &path, const std::string &folder)
{
    if (folder == "/")
        return true;
    // The byte after the folder must be '/', so "/doc" does not contain "/docs/a", nor does a
    // folder contain itself.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
        && path[folder.size()] == '/';
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    // "/a/b.md" gives "/a", "/b.md" gives "/", and "b.md" gives ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
}

struct Transcluder
{
    Document &doc;
    std::string root; // the document's folder, resolved
    std::string base; // Transclude Base, or empty
    std::vector<std::string> stack; // files being transcluded, resolved
    std::unordered_map<std::string, std::string> bodies; // by resolved path
    // Limits the budget warning to one per transclude() call.
    bool warned = false;

    std::string resolve(const std::string &name, const std::string &from, std::string &why)
    {
        std::string candidates[4];
        int count = 0;
        // When a base is set, it replaces the including file's folder at every depth.
        const std::string folder = base.empty() ? from : base;
        // Safe to index because run() passes only non-empty names.
        const std::string joined = name.front() == '/' ? name : folder + "/" + name;
        // With HTML output, "{{ch1.*}}" tries ch1.html, then ch1.md, then ch1.txt; the first
        // regular file wins.
        if (name.size() > 2 && name.compare(name.size() - 2, 2, ".*") == 0) {
            const std::string stem = joined.substr(0, joined.size() - 2);
            candidates[count++] = stem + (doc.format == Format::Latex ? ".tex" : ".html");
            candidates[count++] = stem + ".md";
            candidates[count++] = stem + ".txt";
        } else {
            candidates[count++] = joined;
        }
        for (int i = 0; i < count; ++i) {
            if (!isRegularFile(candidates[i]))
                continue;
            const std::string real = realPath(candidates[i]);
            if (real.empty())
                continue;
            // A candidate outside root refuses the name outright, without trying the next
            // candidate.
            if (!isInside(real, root)) {
                why = "it is outside the document's folder";
                return {};
            }
            return real;
        }
        why = "no such file";
        return {};
    }

    // The text of a file without its metadata, read once however often it is included.
    const std::string &bodyOf(const std::string &file)
    {
        // Inserts an empty body the first time a file is seen, and reads the file only then. The
        // returned reference stays valid as later insertions rehash, which is a guarantee of
        // unordered_map.
        auto [it, added] = bodies.try_emplace(file);
        if (added) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream buffer;
            buffer << in.rdbuf();
            bool latin1 = false;
            // Normalized like the main input, so marker characters in the included file become
            // U+FFFD.
            const std::string included = normalizedInput(buffer.str(), latin1);
            Metadata ignored;
            // Keeps the text past the position readMetadata() returns.
            it->second = included.substr(readMetadata(included, ignored));
        }
        return it->second;
    }

    void warnOverBudget()
    {
        if (warned)
            return;
        warned = true;
        doc.warnings.push_back("transclusion stopped: the included files passed "
                               + std::to_string(Budget::kBytes >> 20) + " MB or "
                               + std::to_string(Budget::kInclusions)
                               + " inclusions; the rest stays as written");
    }

    std::string run(const std::string &text, const std::string &from, int depth)
    {
        std::string out;
        out.reserve(text.size());
        forEachProseLine(text, out, [&](std::string_view line) {
            // Lines without "{{" are copied at once.
            if (line.find("{{") == std::string_view::npos) {
                out.append(line);
                return;
            }
            size_t at = 0;
            while (at < line.size()) {
                const size_t open = line.find("{{", at);
                const size_t close
                    = open == std::string_view::npos ? open : line.find("}}", open + 2);
                // No complete pair remains, so the rest of the line is copied.
                if (close == std::string_view::npos) {
                    out.append(line.substr(at));
                    break;
                }
                out.append(line.substr(at, open - at));
                const std::string name(trimmed(line.substr(open + 2, close - open - 2)));
                const std::string_view written = line.substr(open, close + 2 - open);
                at = close + 2;
                // An empty name, one starting with "TOC", or one spanning a line break stays as
                // written.
                if (name.empty() || name.rfind("TOC", 0) == 0 || name.find('\n') != name.npos) {
                    out.append(written);
                    continue;
                }
                std::string why;
                const std::string file = resolve(name, from, why);
                bool cycle = false;
                // Only the chain of files being included counts, so the same file may be included
                // twice side by side but never inside itself.
                for (const std::string &s : stack)
                    cycle = cycle || s == file;
                if (file.empty() || cycle || depth >= kMaxDepth) {
                    if (!file.empty())
                        why = cycle ? "it includes itself" : "too deeply nested";
                    doc.warnings.push_back("cannot transclude '" + name + "': " + why);
                    out.append(written);
                    continue;
                }
                const std::string &included = bodyOf(file);
                // Each inclusion spends its size in bytes and one inclusion. Once the budget
                // refuses, the name stays as written.
                if (!doc.budget.spend(included.size(), 1)) {
                    warnOverBudget();
                    out.append(written);
                    continue;
                }
                // The push and pop bracket the recursion, so `stack` holds only the ancestors of
                // the current file.
                stack.push_back(file);
                out.append(run(included, folderOf(file), depth + 1));
                stack.pop_back();
            }
        });
        return out;
    }
};

} // namespace

std::string transclude(std::string text, Document &doc)
{
    // Text without "{{" returns before any path is resolved.
    if (text.find("{{") == std::string::npos)
        return text;
    Transcluder t {doc, realPath(doc.folder), {}, {}, {}, false};
    // If the document's folder cannot be resolved, nothing is transcluded.
    if (t.root.empty())
        return text;
    if (const std::string *base = doc.meta.find("transcludebase")) {
        const std::string b(trimmed(*base));
        if (!b.empty())
            t.base = b.front() == '/' ? b : t.root + "/" + b;
    }
    return t.run(text, t.root, 0);
}

std::string substituteVariables(std::string text, Document &doc)
{
    const Metadata &meta = doc.meta;
    // Records whether the budget was spent before this call, so the warning below is added only
    // when this call exhausts it.
    const bool overBudget = doc.budget.exhausted; // and said so already
    if (text.find("[%") == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    forEachProseLine(text, out, [&](std::string_view line) {
        size_t at = 0;
        // For "[%a [%b]", the ']' at 8 is found for the "[%" at 0. It is reused for the "[%" at 3,
        // whose key is "b".
        size_t close = 0; // kept between rounds: each ']' is looked for once
        while (at < line.size()) {
            const size_t open = line.find("[%", at);
            if (open != std::string_view::npos && close <= open)
                close = line.find(']', open);
            // With no further "[%", the rest of the line is copied.
            if (open == std::string_view::npos)
                close = open;
            if (close == std::string_view::npos) {
                out.append(line.substr(at));
                break;
            }
            out.append(line.substr(at, open - at));
            const std::string_view key = line.substr(open + 2, close - open - 2);
            const std::string *value = meta.find(normalKey(key));
            // A key containing '[' is refused, so in "[%a [%b]" only "b" can match.
            if (value && key.find('[') == std::string_view::npos
                && doc.budget.spend(value->size())) {
                out.append(*value);
                at = close + 1;
            } else {
                // On a miss only "[%" is copied, and the scan resumes after it so that a later
                // "[%" can still match.
                out.append(line.substr(open, 2));
                at = open + 2;
            }
        }
    });
    if (doc.budget.exhausted && !overBudget)
        doc.warnings.push_back("metadata variables stopped: the text made of them passed "
                               + std::to_string(Budget::kBytes >> 20)
                               + " MB; the rest stay as written");
    return out;
}

} // namespace mmd
