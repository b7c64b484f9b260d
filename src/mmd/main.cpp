// Quillweave's MultiMarkdown converter.
//
//   multimarkdown [-t rtf|latex|odf] [--folder DIR] [--] FILE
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
// The -t words are those of the output formats' table.

#include "converter.h"
#include "exporter.h"
#include "formats/outputformats.h"
#include "text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kUsage = 2;
constexpr int kInput = 1;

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
    say(message + " (usage: multimarkdown [-t " + formatChoices() + "] [--folder DIR] FILE)");
    return kUsage;
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t w = ::write(fd, data.data(), data.size());
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(w));
    }
    return true;
}

bool readFile(const std::string &path, std::string &out, std::string &error)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    const bool failed = std::ferror(f);
    const int err = errno;
    std::fclose(f);
    if (failed)
        error = std::strerror(err);
    return !failed;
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
        if (!writeAll(1, mmd::htmlPage(converted, name))) {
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
