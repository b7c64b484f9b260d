/*
 * Prepares a converted page for pandoc and runs pandoc as a child process. safeForExport walks the
 * tags, dropping elements that can fetch or embed and rewriting each img to a path relative to the
 * document's folder, or to its alternative text. mathForPandoc then turns each math span into a
 * script element that pandoc reads as TeX, so htmlForPandoc must call the two in that order.
 * mathAsMathml sends all formulas in numbered div slots to one pandoc run and splices the returned
 * math elements back in by slot number. runPandocWith forks pandoc in the folder, feeds its
 * standard input, optionally collects its standard output, and reports an exec failure through a
 * close-on-exec pipe.
 */
#include "exporter.h"

#include "texmath.h"
#include "text.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mmd {

namespace {

// ASCII-only, independent of the locale: bytes above 0x7F pass unchanged, so UTF-8 sequences stay
// intact.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the `s` side is lowered, so `p` must already be lowercase, as "src" and "alt" are; `at`
// must not exceed s.size(), or the unsigned subtraction wraps.
bool startsWithNoCase(std::string_view s, size_t at, std::string_view p)
{
    if (s.size() - at < p.size())
        return false;
    for (size_t i = 0; i < p.size(); ++i) {
        if (lower(s[at + i]) != p[i])
            return false;
    }
    return true;
}

// Returns -1 for anything that is not a hex digit; 'B' gives 11.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// An attribute value as the browser reads it: the few entities the writer makes, then
// percent-decoding.
std::string decodedPath(std::string_view value)
{
    // First pass: only these five entities are undone, and an ampersand that starts anything else
    // is kept, so "&copy;" stays "&copy;".
    std::string v;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '&') {
            static constexpr std::pair<std::string_view, char> kEntities[]
                = {{"&amp;", '&'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
            bool done = false;
            for (const auto &[name, ch] : kEntities) {
                if (value.substr(i, name.size()) == name) {
                    v.push_back(ch);
                    // One less than the entity's length, because the loop's ++i steps past its
                    // last character.
                    i += name.size() - 1;
                    done = true;
                    break;
                }
            }
            if (!done)
                v.push_back('&');
        } else {
            v.push_back(value[i]);
        }
    }
    std::string out;
    // Second pass, percent-decoding after entities: "a%20b" gives "a b", while "%zz" and a final
    // "%2" stay literal; "%00" yields a NUL byte, which insideFolder then refuses.
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '%' && i + 2 < v.size() && hexValue(v[i + 1]) >= 0 && hexValue(v[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(v[i + 1]) * 16 + hexValue(v[i + 2])));
            i += 2;
        } else {
            out.push_back(v[i]);
        }
    }
    return out;
}

bool hasScheme(std::string_view path)
{
    if (path.substr(0, 2) == "//" || path.substr(0, 2) == "\\\\")
        return true;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == ':')
            return i > 0;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

// The path of `src` relative to `root` when it names a regular file inside it; empty if not.
std::string insideFolder(const std::string &src, const std::string &root)
{
    // The NUL test matters because c_str() below would cut the path at that byte.
    if (src.empty() || src.front() == '/' || hasScheme(src) || src.find('\0') != src.npos)
        return {};
    std::string path = src;
    // Query and fragment are dropped before resolving: "pic.png?v=2#top" resolves "pic.png".
    const size_t cut = path.find_first_of("?#");
    if (cut != std::string::npos)
        path.resize(cut);
    char buffer[PATH_MAX];
    // realpath follows symbolic links and "..", and fails for a missing file, so the checks below
    // see the file's real location.
    if (!::realpath((root + "/" + path).c_str(), buffer))
        return {};
    const std::string real = buffer;
    struct stat st;
    // Directories, devices and other non-regular files are refused.
    if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // The length test rules out `root` itself, and the separator test a sibling such as "/docs2"
    // when root is "/docs"; for root "/docs" and real "/docs/img/a.png" the result is "img/a.png".
    if (real.size() <= root.size() + 1 || real.compare(0, root.size(), root) != 0
        || (root != "/" && real[root.size()] != '/'))
        return {};
    return real.substr(root == "/" ? 1 : root.size() + 1);
}

// The value of attribute `name` in the tag text [start, end), with its place.
bool findAttribute(std::string_view tag, std::string_view name, size_t &valueStart,
                   size_t &valueEnd)
{
    // Starts at 1 because tag[0] is '<', and needs whitespace before the name, so "data-src" never
    // matches "src"; at least one character must follow the name. The out-parameters are set only
    // when it returns true.
    for (size_t i = 1; i + name.size() < tag.size(); ++i) {
        if ((tag[i - 1] != ' ' && tag[i - 1] != '\n' && tag[i - 1] != '\t')
            || !startsWithNoCase(tag, i, name))
            continue;
        size_t j = i + name.size();
        while (j < tag.size() && tag[j] == ' ')
            ++j;
        if (j >= tag.size() || tag[j] != '=')
            continue;
        ++j;
        while (j < tag.size() && tag[j] == ' ')
            ++j;
        // A quoted value runs to the matching quote, or to the tag's end if the quote never
        // closes; an unquoted value ends at a space, '>' or '/'.
        if (j < tag.size() && (tag[j] == '"' || tag[j] == '\'')) {
            const char q = tag[j];
            const size_t close = tag.find(q, j + 1);
            valueStart = j + 1;
            valueEnd = close == std::string_view::npos ? tag.size() : close;
        } else {
            valueStart = j;
            valueEnd = j;
            while (valueEnd < tag.size() && tag[valueEnd] != ' ' && tag[valueEnd] != '>'
                   && tag[valueEnd] != '/')
                ++valueEnd;
        }
        return true;
    }
    return false;
}

bool hasCjk(std::string_view text)
{
    // U+2E80..U+9FFF, U+AC00..U+D7AF (Hangul), U+F900..U+FAFF: lead bytes E2 BA.. to ED 9E..
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        // Three bytes are needed from a lead byte; UTF-8 continuation bytes (0x80 to 0xBF) never
        // fall in these lead ranges, so testing every position finds only real sequences.
        if ((b0 >= 0xE3 && b0 <= 0xE9) || (b0 == 0xE2 && b1 >= 0xBA) || (b0 == 0xEA && b1 >= 0xB0)
            || (b0 >= 0xEB && b0 <= 0xEC) || (b0 == 0xED && b1 <= 0x9E))
            return true;
    }
    return false;
}

} // namespace

// When the folder cannot be resolved, `root` is empty and every image is left out.
std::string safeForExport(std::string_view html, const std::string &folder,
                          std::vector<std::string> &leftOut)
{
    char buffer[PATH_MAX];
    const std::string root = ::realpath(folder.c_str(), buffer) ? buffer : std::string();
    static constexpr std::string_view kDropped[]
        = {"iframe", "object", "embed", "video",   "audio", "source", "track", "svg",
           "image",  "link",   "frame", "picture", "input", "base",   "script"};
    std::string out;
    out.reserve(html.size());
    size_t i = 0;
    // Text up to each '<' is copied as it is, then one tag is handled per round.
    while (i < html.size()) {
        const size_t lt = html.find('<', i);
        if (lt == std::string_view::npos) {
            out.append(html.substr(i));
            break;
        }
        out.append(html.substr(i, lt - i));
        size_t nameStart = lt + 1;
        if (nameStart < html.size() && html[nameStart] == '/')
            ++nameStart;
        size_t nameEnd = nameStart;
        while (nameEnd < html.size() && std::isalnum(static_cast<unsigned char>(html[nameEnd])))
            ++nameEnd;
        // A '<' with no name after it, as in "a < b" or "<!--", is copied alone, and the scan
        // resumes just past it.
        if (nameEnd == nameStart) {
            out.push_back('<');
            i = lt + 1;
            continue;
        }
        // A tag with no closing '>' runs to the end of the input.
        size_t gt = html.find('>', nameEnd);
        gt = gt == std::string_view::npos ? html.size() : gt + 1;
        const std::string_view tag = html.substr(lt, gt - lt);
        std::string name(html.substr(nameStart, nameEnd - nameStart));
        for (char &c : name)
            c = lower(c);
        i = gt;
        bool dropped = false;
        // The name is already lowercased and a leading '/' was skipped, so "<SCRIPT>" and
        // "</script>" are both removed, while the text between them stays.
        for (std::string_view d : kDropped)
            dropped = dropped || name == d;
        if (dropped)
            continue;
        // Every other tag, and a closing </img>, passes unchanged.
        if (name != "img" || html[lt + 1] == '/') {
            out.append(tag);
            continue;
        }
        size_t vs = 0, ve = 0;
        const bool hasSrc = findAttribute(tag, "src", vs, ve);
        // With no src attribute, `src` is empty, insideFolder refuses it, and an empty entry goes
        // into `leftOut`.
        const std::string src = hasSrc ? decodedPath(tag.substr(vs, ve - vs)) : std::string();
        const std::string relative = root.empty() ? std::string() : insideFolder(src, root);
        if (relative.empty()) {
            leftOut.push_back(src);
            size_t as = 0, ae = 0;
            // A refused image leaves only its alt attribute's raw text, entities as written, with
            // no element around it.
            if (findAttribute(tag, "alt", as, ae))
                out.append(tag.substr(as, ae - as));
            continue;
        }
        // Only src and alt pass: srcset and the like could name other files.
        out.append("<img src=\"");
        appendUrl(out, relative);
        out.push_back('"');
        size_t as = 0, ae = 0;
        if (findAttribute(tag, "alt", as, ae)) {
            out.append(" alt=\"");
            out.append(tag.substr(as, ae - as));
            out.push_back('"');
        }
        out.append(" />");
    }
    return out;
}

namespace {

// One formula of our page: <span class="math">\(tex\)</span>, from `start` to `end`.
struct MathSpan
{
    // `start` is the span's '<', and `end` is one past its "</span>", so [start, end) is the whole
    // element.
    size_t start = 0;
    size_t end = 0;
    bool display = false;
    std::string tex; // as typed: the writer's escapes undone
};

// The text of an element whose content is not HTML (a script, an annotation): the writer's
// escapes undone.
std::string unescaped(std::string_view escaped)
{
    // Reverses the four entities listed: "a &lt; b" gives "a < b".
    std::string tex;
    tex.reserve(escaped.size());
    for (size_t k = 0; k < escaped.size(); ++k) {
        if (escaped.substr(k, 5) == "&amp;") {
            tex.push_back('&');
            k += 4;
        } else if (escaped.substr(k, 4) == "&lt;") {
            tex.push_back('<');
            k += 3;
        } else if (escaped.substr(k, 4) == "&gt;") {
            tex.push_back('>');
            k += 3;
        } else if (escaped.substr(k, 6) == "&quot;") {
            tex.push_back('"');
            k += 5;
        } else {
            tex.push_back(escaped[k]);
        }
    }
    return tex;
}

// The first formula at or after `from`; none when there is no complete one.
std::optional<MathSpan> nextMath(std::string_view html, size_t from)
{
    // Only this exact opening text is recognised, so a math span with other attributes is not
    // treated as a formula.
    static constexpr std::string_view kOpen = "<span class=\"math\">\\";
    const size_t at = html.find(kOpen, from);
    // At least one character must follow the backslash: '[' marks display math, and anything else
    // is read as inline math closed by "\)".
    if (at == std::string_view::npos || at + kOpen.size() >= html.size())
        return std::nullopt;
    MathSpan math;
    math.start = at;
    math.display = html[at + kOpen.size()] == '[';
    const std::string_view close = math.display ? "\\]</span>" : "\\)</span>";
    const size_t texStart = at + kOpen.size() + 1;
    const size_t texEnd = html.find(close, texStart);
    // An unclosed formula returns none, and since both callers stop on none, no later formula in
    // the page is handled.
    if (texEnd == std::string_view::npos)
        return std::nullopt;
    math.end = texEnd + close.size();
    math.tex = unescaped(html.substr(texStart, texEnd - texStart));
    return math;
}

std::string mathScriptElement(const MathSpan &math)
{
    return (math.display ? "<script type=\"math/tex; mode=display\">"
                         : "<script type=\"math/tex\">")
        + safeTexMath(math.tex) + "</script>";
}

// The id of the element around formula `k` in the page handed to pandoc for MathML.
std::string mathmlSlot(size_t k)
{
    // Slots are numbered 0, 1, ... in page order, so each formula can be found again in pandoc's
    // output.
    return "<div id=\"qw-math-" + std::to_string(k) + "\">";
}

} // namespace

std::string mathForPandoc(std::string_view html)
{
    std::string out;
    out.reserve(html.size());
    size_t i = 0;
    // The text between formulas is copied unchanged.
    while (const std::optional<MathSpan> math = nextMath(html, i)) {
        out.append(html.substr(i, math->start - i));
        out.append(mathScriptElement(*math));
        i = math->end;
    }
    out.append(html.substr(i));
    return out;
}

std::string mathAsMathml(std::string_view page, const std::string &folder, std::string &error)
{
    std::vector<MathSpan> formulas;
    std::string input;
    // Builds pandoc's input: one slot per formula, each holding its script element.
    for (size_t i = 0; std::optional<MathSpan> math = nextMath(page, i);) {
        i = math->end;
        input.append(mathmlSlot(formulas.size()));
        input.append(mathScriptElement(*math));
        input.append("</div>\n");
        formulas.push_back(std::move(*math));
    }
    // A page without formulas needs no pandoc run.
    if (formulas.empty())
        return std::string(page);
    std::string output;
    const int status = runPandocCollecting({"-f", "html", "-t", "html", "--mathml"}, input, folder,
                                           output, error);
    // This path never sees pandoc's standard error, so a plain nonzero exit leaves `error` empty:
    // status 64 gives "pandoc failed (exit status 64); the math stays as TeX".
    if (status != 0) {
        if (error.empty())
            error = "pandoc failed (exit status " + std::to_string(status) + ")";
        error += "; the math stays as TeX";
        return std::string(page);
    }
    // pandoc keeps the slots in order, each holding a <math> element, or the TeX as text when
    // it could not read the formula.
    std::string out;
    out.reserve(page.size() + output.size());
    size_t i = 0;
    size_t at = 0;
    // Each slot is searched only past the end of the previous slot that was found, so the scan of
    // `output` moves forward only.
    for (size_t k = 0; k < formulas.size(); ++k) {
        const MathSpan &math = formulas[k];
        out.append(page.substr(i, math.start - i));
        i = math.end;
        const size_t slot = output.find(mathmlSlot(k), at);
        const size_t slotEnd = slot == std::string::npos ? slot : output.find("</div>", slot);
        const size_t open = slot == std::string::npos ? slot : output.find("<math", slot);
        const size_t close = open == std::string::npos ? open : output.find("</math>", open);
        // A slot with no <math> before its </div> (pandoc left the TeX as text) keeps the
        // formula's original span; `close > slotEnd` means the element found belongs to a later
        // slot.
        if (slotEnd == std::string::npos || close == std::string::npos || close > slotEnd) {
            out.append(page.substr(math.start, math.end - math.start));
            continue;
        }
        at = slotEnd;
        out.append("<span class=\"math\">");
        // 7 is the length of "</math>", so the whole element is copied.
        out.append(output, open, close + 7 - open);
        out.append("</span>");
    }
    out.append(page.substr(i));
    return out;
}

std::string htmlForPandoc(std::string_view page, const std::string &folder,
                          std::vector<std::string> &leftOut)
{
    // The document's own script elements go first, so that the only ones pandoc reads are
    // those made here around math that has passed safeTexMath().
    return mathForPandoc(safeForExport(page, folder, leftOut));
}

std::vector<std::string> pandocArguments(Format format, const Converted &converted,
                                         const std::string &notesFilter)
{
    // pandoc runs in the document's folder, so "." makes the relative image paths from
    // safeForExport resolve there.
    std::vector<std::string> args = {"-f", "html", "--resource-path=."};
    if (!notesFilter.empty())
        args.push_back("--lua-filter=" + notesFilter);
    const Metadata &meta = converted.doc.meta;
    // Each value goes into a single argv element, so no shell quoting is involved.
    if (const std::string *t = meta.find("title"))
        args.push_back("--metadata=title:" + std::string(trimmed(*t)));
    if (const std::string *a = meta.find("author"))
        args.push_back("--metadata=author:" + std::string(trimmed(*a)));
    if (const std::string *d = meta.find("date"))
        args.push_back("--metadata=date:" + std::string(trimmed(*d)));
    if (const std::string *l = meta.find("language"))
        args.push_back("--metadata=lang:" + std::string(trimmed(*l)));
    switch (format) {
    case Format::Rtf:
        args.insert(args.end(), {"-t", "rtf", "-s"});
        break;
    case Format::Latex:
        // Under lualatex and xelatex the text is set in DejaVu, which covers Latin, Greek and
        // Cyrillic; CJK text (Chinese, Japanese, Korean) is set in WenQuanYi Micro Hei. Both
        // are installed by the package script. pdflatex ignores them and reads Latin text.
        args.insert(args.end(),
                    {"-t", "latex", "-s", "--variable=mainfont:DejaVu Serif",
                     "--variable=sansfont:DejaVu Sans", "--variable=monofont:DejaVu Sans Mono"});
        // Only the converted body is scanned, not the title or other metadata.
        if (hasCjk(converted.body)) {
            args.push_back("--variable=CJKmainfont:WenQuanYi Micro Hei");
            // lualatex's CJK package takes Greek and Cyrillic letters for Japanese ones and
            // sets them in the CJK font, spaced wide: they stay with the main font.
            args.push_back("--variable=header-includes:\\makeatletter"
                           "\\@ifpackageloaded{luatexja}{\\ltjsetparameter{jacharrange={-2}}}{}"
                           "\\makeatother");
        }
        break;
    case Format::OpenDocument:
        // "-o -" sends the ODT file to standard output; pandoc writes binary formats there only
        // when asked this way.
        args.insert(args.end(), {"-t", "odt", "-o", "-"});
        break;
    // No -t is added, so pandoc uses its default writer, HTML.
    case Format::Html:
        break;
    }
    return args;
}

namespace {

// runPandoc(), with pandoc's standard output collected into `*output` when it is given, or
// left as ours.
int runPandocWith(const std::vector<std::string> &args, const std::string &input,
                  const std::string &folder, std::string *output, std::string &error)
{
    // Exec failures are reported through execFailed: a successful exec closes its write end, so
    // the parent reads end-of-file, while a failure writes errno into it.
    int toChild[2];
    int fromChild[2] = {-1, -1};
    int execFailed[2]; // closed on exec; carries errno when exec fails
    if (::pipe(toChild) != 0 || ::pipe2(execFailed, O_CLOEXEC) != 0
        || (output && ::pipe(fromChild) != 0)) {
        error = std::string("cannot start pandoc: ") + std::strerror(errno);
        return 1;
    }
    std::vector<char *> argv;
    // argv needs a writable char*, and the name serves as argv[0].
    static char program[] = "pandoc";
    argv.push_back(program);
    // The strings in `args` outlive the exec, so their buffers stay valid for it.
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::string("cannot start pandoc: ") + std::strerror(errno);
        return 1;
    }
    // The child closes its unused pipe ends, so pandoc sees end-of-input once the parent closes
    // its write end.
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::close(toChild[0]);
        ::close(toChild[1]);
        if (output) {
            ::dup2(fromChild[1], 1);
            ::close(fromChild[0]);
            ::close(fromChild[1]);
        }
        ::close(execFailed[0]);
        // A chdir failure travels through the same pipe as an exec failure.
        int err = 0;
        if (::chdir(folder.c_str()) != 0)
            err = errno;
        else {
            ::execvp("pandoc", argv.data());
            err = errno;
        }
        (void)!::write(execFailed[1], &err, sizeof err);
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(execFailed[1]);
    // With SIGPIPE ignored, a pandoc that exits before reading all its input makes write() fail
    // with EPIPE rather than ending this process; the setting stays for the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    if (output) {
        // Both ways at once: pandoc may start writing before it has read everything.
        ::close(fromChild[1]);
        ::fcntl(toChild[1], F_SETFL, ::fcntl(toChild[1], F_GETFL) | O_NONBLOCK);
        size_t written = 0;
        bool writing = true;
        // For empty input the pipe is closed at once, so pandoc sees end-of-input immediately.
        if (input.empty()) {
            ::close(toChild[1]);
            writing = false;
        }
        char buffer[65536];
        for (;;) {
            // poll ignores a negative descriptor, so once writing ends only pandoc's output is
            // waited for.
            pollfd fds[2] = {{fromChild[0], POLLIN, 0}, {writing ? toChild[1] : -1, POLLOUT, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            // On POLLERR or POLLHUP the write is still tried, so its error is seen and writing
            // stops.
            if (writing && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
                const ssize_t w
                    = ::write(toChild[1], input.data() + written, input.size() - written);
                if (w > 0)
                    written += static_cast<size_t>(w);
                // Writing stops on a real error such as EPIPE, or once everything has been sent.
                if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                    ::close(toChild[1]);
                    writing = false;
                }
            }
            // The loop ends at end-of-file on pandoc's output or at a read error other than EINTR.
            if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
                const ssize_t r = ::read(fromChild[0], buffer, sizeof buffer);
                if (r > 0)
                    output->append(buffer, static_cast<size_t>(r));
                else if (r == 0 || errno != EINTR)
                    break;
            }
        }
        if (writing)
            ::close(toChild[1]);
        ::close(fromChild[0]);
    } else {
        // Without collection, pandoc inherits this process's standard output, and plain blocking
        // writes feed it; a failed write, such as EPIPE, simply stops the feeding.
        size_t written = 0;
        while (written < input.size()) {
            const ssize_t w = ::write(toChild[1], input.data() + written, input.size() - written);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                break;
            written += static_cast<size_t>(w);
        }
        ::close(toChild[1]);
    }
    int err = 0;
    // This read blocks until the child has either exec'd (end-of-file, 0 bytes) or written its
    // errno, so a full int means pandoc never started.
    const bool notStarted = ::read(execFailed[0], &err, sizeof err) == sizeof err;
    ::close(execFailed[0]);
    int status = 0;
    // Reaps the child, retrying when interrupted by a signal.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (notStarted) {
        // ENOENT from execvp means no pandoc on PATH; 127 matches the shell's code for a command
        // that is not found.
        error = err == ENOENT ? std::string("pandoc is not installed; it is needed for RTF, "
                                            "LaTeX and OpenDocument output and for math in "
                                            "exported HTML")
                              : std::string("cannot start pandoc: ") + std::strerror(err);
        return 127;
    }
    // A signal death gives 1 with a message, since there is no exit status to pass on.
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    error = "pandoc was stopped by signal " + std::to_string(WTERMSIG(status));
    return 1;
}

} // namespace

int runPandoc(const std::vector<std::string> &args, const std::string &html,
              const std::string &folder, std::string &error)
{
    return runPandocWith(args, html, folder, nullptr, error);
}

int runPandocCollecting(const std::vector<std::string> &args, const std::string &input,
                        const std::string &folder, std::string &output, std::string &error)
{
    return runPandocWith(args, input, folder, &output, error);
}

} // namespace mmd
