// Quillweave's MultiMarkdown converter.
//
//   multimarkdown [-t rtf|latex|odf] [--mathml] [--folder DIR] [--style CSS] [--] FILE
//
// Reads FILE and writes the converted document to standard output: an HTML page by default,
// or a standalone RTF or LaTeX document, or a zipped OpenDocument text (.odt), the last three
// written by pandoc from the HTML we make, so that they carry what the preview shows.
// On a usage error it writes one line to standard error and exits with status 2; on an input
// or output error with status 1; when pandoc is missing with 127; pandoc's own failure keeps
// pandoc's status. Warnings (a file read as Latin-1, a transclusion refused, an image left
// out of an export) are one line each on standard error; an image left out is named on a line
// of its own that starts with kLeftOutImagePrefix (formats/outputformats.h), for the program
// to read. With --folder, transclusion and exports take their files from DIR as if FILE lay
// there: a copy of a document's text kept elsewhere converts as the document itself would.
// The -t words are those of the output formats' table. --mathml (HTML only) writes the page's
// math typeset as MathML through one pandoc run, for a page read without the program; a page
// whose math pandoc cannot set keeps its TeX, with a warning.
// With --style, the page (HTML only) carries the stylesheet CSS in place of the built-in style,
// unless the document names its own ("CSS" metadata); a stylesheet that cannot be read (or is
// over kStyleLimit) leaves the built-in style, with a warning.

#include "converter.h"
#include "exporter.h"
#include "formats/outputformats.h"
#include "text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <malloc.h>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kUsage = 2;
constexpr int kInput = 1;
// A stylesheet larger than this is no stylesheet a person wrote.
constexpr size_t kStyleLimit = 4 * 1024 * 1024;

// `line` on standard error with each line break shown as a blank, so a message is always one
// line even for a file name that holds line breaks.
void writeLine(std::string line)
{
    for (char &c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    line.push_back('\n');
    (void)!::write(2, line.data(), line.size());
}

void say(const std::string &message)
{
    writeLine("multimarkdown: " + message);
}

// The -t words of the output formats' table: "rtf|latex|odf".
std::string formatChoices()
{
    std::string choices;
    for (const OutputFormat &format : kOutputFormats) {
        if (format.converterFlag.empty())
            continue;
        if (!choices.empty())
            choices.push_back('|');
        choices.append(format.converterFlag);
    }
    return choices;
}

int usage(const std::string &message)
{
    say(message + " (usage: multimarkdown [-t " + formatChoices()
        + "] [--mathml] [--folder DIR] [--style CSS] FILE)");
    return kUsage;
}

// Writes the parts one after the other, as one write where the system takes them whole.
bool writeAll(int fd, std::initializer_list<std::string_view> parts)
{
    std::vector<std::string_view> left;
    for (std::string_view part : parts) {
        if (!part.empty())
            left.push_back(part);
    }
    size_t first = 0;
    while (first < left.size()) {
        iovec io[8];
        int count = 0;
        for (size_t k = first; k < left.size() && count < 8; ++k, ++count)
            io[count] = {const_cast<char *>(left[k].data()), left[k].size()};
        ssize_t w = ::writev(fd, io, count);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        while (w > 0) {
            const size_t taken = std::min(static_cast<size_t>(w), left[first].size());
            left[first].remove_prefix(taken);
            w -= static_cast<ssize_t>(taken);
            if (left[first].empty())
                ++first;
        }
    }
    return true;
}

bool writeAll(int fd, std::string_view data)
{
    return writeAll(fd, {data});
}

// The file's bytes, read into a string of the file's size (a regular file's size is known, so
// the text is read in place rather than into a string that grows and copies itself).
bool readFile(const std::string &path, std::string &out, std::string &error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st;
    size_t capacity = 65536;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        capacity = static_cast<size_t>(st.st_size) + 1; // one more to see the end at once
    out.clear();
    size_t length = 0;
    int err = 0;
    for (;;) {
        if (length == out.size())
            out.resize(std::max(capacity, out.size() * 2));
        const ssize_t n = ::read(fd, out.data() + length, out.size() - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = errno;
        if (n <= 0)
            break;
        length += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(length);
    if (err)
        error = std::strerror(err);
    return err == 0;
}

// How the program takes memory. Converting a document touches some tens of times its size in
// fresh memory (the parser's tree alone is about 30 times the text), so large blocks (the text
// of each stage, the page) come from the heap rather than from mappings of their own, and the
// heap is never handed back while the program runs: a stage reuses the pages the stage before
// it dropped, and each piece of a large document the pages of the piece before it, where a
// mapping would be faulted in afresh each time. The heap grows once by about what the document
// will need; the room asked for is address space only, the memory used is what is touched.
//
// The room is not asked for as transparent huge pages. On a virtual machine that hands freed
// memory back to its host, a huge page is a fault the host must fill again whenever the
// conversion before was some seconds ago, as it is for a writer's first key after a pause:
// 10 MB converted 3 s after the last conversion spent 0.30-0.43 s in the kernel with them and
// 0.05-0.10 s without.
void prepareMemory(size_t inputBytes)
{
#ifdef __GLIBC__
    const size_t room = std::clamp(inputBytes * 64, size_t(64) << 20, size_t(1) << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // the largest the allocator takes
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_TOP_PAD, static_cast<int>(room));
#else
    (void)inputBytes;
#endif
}

int run(int argc, char **argv);

} // namespace

// The budgets keep any document's text within bounds; should memory run out all the same,
// the program says so in its one line rather than aborting.
int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        say("not enough memory to convert the document");
        return kInput;
    }
}

namespace {

int run(int argc, char **argv)
{
    mmd::Format format = mmd::Format::Html;
    int i = 1;
    if (i < argc && std::string(argv[i]) == "-t") {
        if (i + 1 >= argc)
            return usage("-t needs a format");
        const std::string f = argv[i + 1];
        const OutputFormat *chosen = outputFormatForFlag(f);
        if (!chosen)
            return usage("unknown format '" + f + "'");
        format = chosen->id;
        i += 2;
    }
    bool mathml = false;
    if (i < argc && std::string(argv[i]) == "--mathml") {
        if (format != mmd::Format::Html)
            return usage("--mathml is for HTML output only");
        mathml = true;
        ++i;
    }
    std::string documentFolder;
    if (i < argc && std::string(argv[i]) == "--folder") {
        if (i + 1 >= argc)
            return usage("--folder needs a folder");
        documentFolder = argv[i + 1];
        struct stat fs;
        if (documentFolder.empty() || ::stat(documentFolder.c_str(), &fs) != 0
            || !S_ISDIR(fs.st_mode))
            return usage("'" + documentFolder + "' is not a folder");
        i += 2;
    }
    std::string styleFile;
    if (i < argc && std::string(argv[i]) == "--style") {
        if (i + 1 >= argc)
            return usage("--style needs a stylesheet");
        styleFile = argv[i + 1];
        if (styleFile.empty())
            return usage("empty stylesheet name");
        i += 2;
    }
    bool ended = false;
    if (i < argc && std::string(argv[i]) == "--") {
        ended = true;
        ++i;
    }
    if (i >= argc)
        return usage("no input file");
    if (argc - i > 1)
        return usage("too many arguments");
    const std::string file = argv[i];
    if (file.empty())
        return usage("empty input file name");
    struct stat st;
    const bool exists = ::stat(file.c_str(), &st) == 0;
    if (!ended && file.size() > 1 && file.front() == '-' && !exists)
        return usage("unknown option '" + file + "'");
    if (!exists) {
        say("cannot read '" + file
            + "': " + (errno == ENOENT ? "no such file" : std::strerror(errno)));
        return kInput;
    }
    if (S_ISDIR(st.st_mode)) {
        say("cannot read '" + file + "': it is a folder");
        return kInput;
    }
    prepareMemory(S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0);
    std::string raw, error;
    if (!readFile(file, raw, error)) {
        say("cannot read '" + file
            + "': " + (error == std::strerror(EACCES) ? "permission denied" : error));
        return kInput;
    }

    const size_t slash = file.rfind('/');
    const std::string folder = !documentFolder.empty() ? documentFolder
        : slash == std::string::npos                   ? "."
                                                       : file.substr(0, slash ? slash : 1);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);

    const mmd::Converted converted = mmd::convert(std::move(raw), folder, format);
    for (const std::string &w : converted.doc.warnings)
        say(w);

    if (format == mmd::Format::Html) {
        std::optional<std::string> style;
        if (!styleFile.empty()) {
            std::string css, styleError;
            struct stat ss;
            if (::stat(styleFile.c_str(), &ss) != 0)
                say("the stylesheet '" + styleFile + "' cannot be read: " + std::strerror(errno)
                    + "; the page has the built-in style");
            else if (!S_ISREG(ss.st_mode) || size_t(ss.st_size) > kStyleLimit)
                say("the stylesheet '" + styleFile
                    + "' is not a stylesheet (a folder, a device or over 4 MB); the page has "
                      "the built-in style");
            else if (!readFile(styleFile, css, styleError))
                say("the stylesheet '" + styleFile + "' cannot be read: " + styleError
                    + "; the page has the built-in style");
            else
                style = std::move(css);
        }
        bool written;
        if (mathml) {
            std::string mathError;
            const std::string page
                = mmd::mathAsMathml(mmd::htmlPage(converted, name, style), folder, mathError);
            if (!mathError.empty())
                say(mathError);
            written = writeAll(1, page);
        } else {
            const mmd::PageFrame frame = mmd::htmlPageFrame(converted, name, style);
            written = writeAll(1, {frame.head, converted.body, frame.tail});
        }
        if (!written) {
            say(std::string("cannot write the output: ") + std::strerror(errno));
            return kInput;
        }
        return 0;
    }

    std::vector<std::string> leftOut;
    const std::string page = mmd::htmlPage(converted, name);
    const std::string safe = mmd::htmlForPandoc(page, folder, leftOut);
    // One line for the program per image (kLeftOutImagePrefix, then the address as it is),
    // and one for a person reading the terminal, which the program does not show.
    for (const std::string &image : leftOut)
        writeLine(std::string(kLeftOutImagePrefix) + image);
    if (!leftOut.empty())
        say("only images whose files lie inside the document's folder go into an export");
    // The filter lies beside this program.
    std::string filter;
    char self[4096];
    const ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (len > 0) {
        const std::string exe(self, static_cast<size_t>(len));
        filter = exe.substr(0, exe.rfind('/') + 1) + "multimarkdown-notes.lua";
        struct stat fs;
        if (::stat(filter.c_str(), &fs) != 0)
            filter.clear();
    }
    const int status
        = mmd::runPandoc(mmd::pandocArguments(format, converted, filter), safe, folder, error);
    if (!error.empty())
        say(error);
    return status;
}

} // namespace
