// Our multimarkdown against `pandoc -f markdown_mmd -t html` and the `cmark-gfm` command, on the
// same generated documents of about 10 KB, 100 KB, 1 MB, 5 MB and 10 MB: median wall time of
// several runs each and the ratios, our peak memory at each size, the start of the program for a
// tiny document run as the program runs it (through /bin/sh -c, output redirected) against a
// shell that runs nothing, how time grows on pathological inputs
// (ten times the input should take about ten times as long), inputs that multiply themselves
// (transclusion fan-out, metadata variables, many tables of contents) at 1x, 2x and 4x with
// time, peak memory and page size, and a short fuzz run of random and mutated documents.
// Prints figures; asserts nothing.
//
//   bench_mmd [path/to/multimarkdown]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// environ is handed to posix_spawnp so each child gets this program's environment, including the
// PATH that posix_spawnp searches for bare names such as "sh", "pandoc" or "cmark-gfm".
extern char **environ;

namespace {

// Result of one child run. The defaults (seconds -1, status -1) stand for a run that never
// started, and callers read them as failure.
struct Outcome
{
    // Wall time from just before the spawn to after wait4 returns, so process creation and program
    // loading are counted along with the conversion.
    double seconds = -1;
    // ru_maxrss of this one child as wait4 reports it, in kilobytes on Linux; main divides by 1024
    // to print MB.
    long peakKb = 0;
    // Exit code, or 128 plus the signal number when the child was killed, as a shell reports it: a
    // child killed by signal 11 gives 139.
    int status = -1;
};

// Runs argv with standard output into `out` (or /dev/null) and standard error discarded.
Outcome runOnce(const std::vector<std::string> &args, const char *out = "/dev/null")
{
    // The pointers come from c_str of the caller's strings, which stay alive for the whole call;
    // the terminating nullptr is what execve-style argv needs.
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is truncated on each run, so the amplification and fuzz sections can read back
    // just this run's page.
    posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error goes to /dev/null so warnings from any of the three programs never interleave
    // with the printed tables.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    Outcome o;
    // On a failed spawn the file actions are still destroyed and the default Outcome comes back;
    // its status of -1 makes median return -1 and have return false.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return o;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage;
    // wait4 reaps this pid and fills rusage for it alone, so peakKb never mixes in earlier
    // children.
    wait4(pid, &status, 0, &usage);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.peakKb = usage.ru_maxrss;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
}

// Sorts the times and takes the element at size/2: index 3 of 7, index 1 of 3, index 50 of 101. A
// single run with a nonzero status ends the loop and returns -1, which the tables print as -1.000.
double median(const std::vector<std::string> &args, int runs)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const Outcome o = runOnce(args);
        if (o.status != 0)
            return -1;
        t.push_back(o.seconds);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Asks the shell's "command -v" whether the name resolves; only exit status 0 counts as present.
bool have(const char *program)
{
    return runOnce({"sh", "-c", std::string("command -v ") + program}).status == 0;
}

// A writer's notes: headings, paragraphs with emphasis and links, lists, a table, footnotes,
// a citation, CriticMarkup, math and code, repeated with varying words.
std::string document(size_t bytes)
{
    // Exactly 24 entries, matching the rng() % 24 in word.
    static const char *const words[]
        = {"the",    "mill",   "river",  "walked",  "bread",   "morning", "quiet", "stone",
           "bridge", "letter", "garden", "winter",  "lantern", "village", "slow",  "road",
           "market", "window", "copper", "harbour", "evening", "field",   "notes", "ink"};
    // A fixed seed makes every call with the same size produce the same text, so all three
    // converters, every repeated run and the fuzz base see identical input.
    std::mt19937 rng(20261213);
    auto word = [&] {
        return std::string(words[rng() % 24]);
    };
    // A metadata block of key: value lines ended by a blank line, ahead of the body.
    std::string text = "Title: Field Notes\nAuthor: Ann\n\n";
    int section = 0;
    // Whole sections are appended until the size is reached, so the text is at least `bytes` long
    // and runs past it by at most one section.
    while (text.size() < bytes) {
        ++section;
        text += "# Section " + std::to_string(section) + " " + word() + "\n\n";
        for (int p = 0; p < 3; ++p) {
            for (int w = 0; w < 60; ++w) {
                // Words where w % 9 == 4 (4, 13, 22, 31, 40, 49, 58) get single asterisks;
                // otherwise w % 13 == 7 (7, 20, 33, 46, 59) gets double. Within 0..59 the two sets
                // never meet.
                text += w % 9 == 4 ? "*" + word() + "*"
                    : w % 13 == 7  ? "**" + word() + "**"
                                   : word();
                // w = 19, 39 and 59 end a sentence with a line break, so each 60-word paragraph
                // spans three lines.
                text += w % 20 == 19 ? ".\n" : " ";
            }
            // The note label n<section>_<p> matches one of the definitions written at the end of
            // the section, so every reference resolves.
            text += "A [link](http://example.org/" + word() + ") and a note[^n"
                + std::to_string(section) + "_" + std::to_string(p)
                + "] and \"quotes\" -- and {++more++}.\n\n";
        }
        // A list with inline math, a table whose second column is right-aligned by "--:", and a
        // fenced code block, once per section.
        text += "- " + word() + "\n- " + word() + " $x^2$\n- " + word() + "\n\n";
        text += "| a | b |\n|---|--:|\n| " + word() + " | 1 |\n| " + word() + " | 2 |\n\n";
        text += "```\ncode " + word() + "\n```\n\n";
        for (int p = 0; p < 3; ++p)
            text += "[^n" + std::to_string(section) + "_" + std::to_string(p) + "]: " + word() + " "
                + word() + ".\n";
        text += "\n";
    }
    return text;
}

// Binary mode writes every byte unchanged, which the noise input with its NUL bytes depends on.
void write(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Appends whole units until the length reaches `bytes`. For example, the 22-byte unit "word *em*
// $x$ {++a++} " at 500000 becomes 22728 copies, which is 500016 bytes. Reserving one extra unit
// covers that overshoot.
std::string repeated(const std::string &unit, size_t bytes)
{
    std::string t;
    t.reserve(bytes + unit.size());
    while (t.size() < bytes)
        t += unit;
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    // The first argument overrides the converter; otherwise the path is built from the
    // compile-time QW_STAGE_DIR.
    const std::string ours = argc > 1 ? argv[1] : QW_STAGE_DIR "/libexec/quillweave/multimarkdown";
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array. Every input
    // and output below lives in this directory.
    char folderTemplate[] = "/tmp/bench_mmd_XXXXXX";
    const std::string dir = mkdtemp(folderTemplate);
    // Each tool is probed once. A missing tool's column prints -1.000 and its ratio 0.0.
    const bool pandoc = have("pandoc"), cmark = have("cmark-gfm");

    std::printf("HTML conversion, median wall time (s)\n");
    std::printf("%-8s %9s %9s %9s %12s %12s %10s\n", "size", "ours", "pandoc", "cmark-gfm",
                "pandoc/ours", "ours/cmark", "peak MB");
    const std::pair<const char *, size_t> sizes[] = {{"10 KB", 10000},
                                                     {"100 KB", 100000},
                                                     {"1 MB", 1000000},
                                                     {"5 MB", 5000000},
                                                     {"10 MB", 10000000}};
    for (const auto &[name, bytes] : sizes) {
        const std::string file = dir + "/doc.md";
        write(file, document(bytes));
        // At 5 and 10 MB only three runs are taken, so the median there is the second of three.
        const int runs = bytes >= 5000000 ? 3 : 7;
        const double a = median({ours, file}, runs);
        // pandoc takes minutes and gigabytes at 5 and 10 MB: left out there.
        const double p = pandoc && bytes < 5000000
            ? median({"pandoc", "-f", "markdown_mmd", "-t", "html", file}, bytes >= 1000000 ? 3 : 5)
            : -1;
        const double c = cmark
            ? median({"cmark-gfm", "-e", "table", "-e", "strikethrough", "-e", "autolink", file},
                     runs)
            : -1;
        // A separate run for peak memory, because median keeps only the times.
        const Outcome o = runOnce({ours, file});
        // A ratio prints 0.0 when either side is missing or failed. pandoc/ours above 1 means ours
        // is faster; ours/cmark above 1 means ours is slower. For example, pandoc 2.0 s and ours
        // 0.5 s give 4.0.
        std::printf("%-8s %9.3f %9.3f %9.3f %12.1f %12.2f %10.1f\n", name, a, p, c,
                    p > 0 && a > 0 ? p / a : 0.0, c > 0 && a > 0 ? a / c : 0.0, o.peakKb / 1024.0);
    }

    // The program runs the converter through the shell for every page: what the start costs.
    {
        const std::string tiny = dir + "/tiny.md";
        write(tiny, "# Tiny\n\nA *small* document.\n");
        const std::string out = dir + "/tiny.html";
        // The same shell and redirection with no converter, so the difference between the two
        // figures is the converter's own start and run.
        const double shell = median({"/bin/sh", "-c", "true > '" + out + "'"}, 101);
        const double converter
            = median({"/bin/sh", "-c", "'" + ours + "' '" + tiny + "' > '" + out + "'"}, 101);
        std::printf("\nstart-up, tiny document through /bin/sh -c: %.2f ms (the shell alone "
                    "%.2f ms)\n",
                    converter * 1e3, shell * 1e3);
    }

    std::printf("\nPathological inputs: time at 0.5 MB and 5 MB, and their ratio (10 = linear)\n");
    // Each unit is repeated by repeated() until the file reaches the target size.
    const std::pair<const char *, std::string> patterns[] = {
        {"unclosed brackets", "["},
        {"unclosed inline notes", "[^a "},
        {"deep block quotes", ">"},
        {"unclosed critic/math", "{++ {-- $a {~~ \\\\( "},
        {"single long line", "word *em* $x$ {++a++} "},
        {"inline notes on a line", "word [^a b] "},
        {"emphasis and links on a line", "word *em* [l](u) "},
        {"backtick runs", "` `` ``` "},
        {"pipe lines, no separator", "a | b\n"},
        {"headerless tables", "|---|---|\n| a || b\n\n"},
        {"repeated setext headings", "Same Title\n---\n"},
        {"setext headings of three lines", "one\ntwo\nthree\n===\n"},
        {"markdown=1 elements", "<div markdown=\"1\">\n<div>\n"},
        {"citations and glossary in place", "[#a b][#c d] [?(t) d] [][#k] "},
        {"critic spans among emphasis", "{++a *b++} c* {~~x~>y~~} {--[z--} "},
    };
    // The two sizes differ tenfold, so a ratio near 10 means linear growth and one near 100 means
    // quadratic. A -1 at the smaller size prints ratio 0.0.
    for (const auto &[name, unit] : patterns) {
        double t[2];
        for (int k = 0; k < 2; ++k) {
            const std::string file = dir + "/hostile.md";
            write(file, repeated(unit, k == 0 ? 500000 : 5000000));
            t[k] = median({ours, file}, 3);
        }
        std::printf("%-30s %8.3f %8.3f %8.1f\n", name, t[0], t[1], t[0] > 0 ? t[1] / t[0] : 0.0);
    }
    {
        // 5 MB of random bytes, including NULs and arbitrary byte sequences. Only the median time
        // is printed, and it is -1 if the converter exits nonzero.
        std::mt19937 rng(7);
        std::string noise(5000000, '\0');
        for (char &c : noise)
            c = static_cast<char>(rng());
        write(dir + "/noise.md", noise);
        std::printf("%-30s %17.3f\n", "binary noise 5 MB", median({ours, dir + "/noise.md"}, 3));
    }

    // Inputs that multiply themselves: the time and peak memory at 1x, 2x and 4x, with the
    // size of the page made of them (the work should grow no faster than the page).
    std::printf("\nAmplification: time (s), peak memory (MB) and page size (MB) at 1x, 2x, 4x\n");
    // For each scale, make writes the inputs and returns the file to convert. The page goes to
    // amplified.html, and its size is read by seeking to the end; it stays 0 if the file cannot be
    // opened. The status is not checked, so time and memory print either way.
    auto amplified = [&](const char *name, auto &&make) {
        std::printf("%-34s", name);
        for (int scale : {1, 2, 4}) {
            const std::string file = make(scale);
            const std::string out = dir + "/amplified.html";
            const Outcome o = runOnce({ours, file}, out.c_str());
            FILE *f = std::fopen(out.c_str(), "rb");
            long size = 0;
            if (f) {
                std::fseek(f, 0, SEEK_END);
                size = std::ftell(f);
                std::fclose(f);
            }
            std::printf("  %6.3f %6.1f %6.2f", o.seconds, o.peakKb / 1024.0, size / 1e6);
        }
        std::printf("\n");
    };
    // Eight files, each including the next `width` times: width^8 inclusions wanted.
    auto fanOut = [&](int width, size_t leaf) {
        // Levels 1 to 7 each include the next level `width` times and level 8 holds the leaf text.
        // With width 2, f8's text is wanted 2^7 = 128 times through a single f1.
        for (int level = 1; level <= 8; ++level) {
            std::string text;
            if (level == 8) {
                // The leaf is 100, 200 or 400 bytes of "leaf text " at scales 1, 2 and 4.
                text = repeated("leaf text ", leaf);
            } else {
                for (int k = 0; k < width; ++k)
                    text += "{{f" + std::to_string(level + 1) + ".md}}\n\n";
            }
            write(dir + "/f" + std::to_string(level) + ".md", text);
        }
        // fan.md includes f1 once and is the only file passed to the converter.
        write(dir + "/fan.md", "{{f1.md}}\n");
        return dir + "/fan.md";
    };
    // Only the leaf grows here, so the page should roughly double at each step.
    amplified("fan-out 2, leaf of 100 B x scale", [&](int s) { return fanOut(2, 100 * s); });
    // The width becomes 3, 4 and 6, so f8 is wanted 3^7 = 2187, 4^7 = 16384 and 6^7 = 279936
    // times.
    amplified("fan-out 2+scale (past the budget)", [&](int s) { return fanOut(2 + s, 100); });
    amplified("variable of 1 KB used 1000 x scale", [&](int s) {
        // "some text " is 10 bytes, so the variable's value is 10,000 bytes.
        std::string text = "V: " + repeated("some text ", 1000) + "\n\n";
        // 1000, 2000 or 4000 references; if each expands in full, that is 10, 20 or 40 MB of page.
        for (int k = 0; k < 1000 * s; ++k)
            text += "[%V]\n\n";
        write(dir + "/vars.md", text);
        return dir + "/vars.md";
    });
    amplified("100 x scale {{TOC}} over 200 headings", [&](int s) {
        std::string text;
        // 100, 200 or 400 table-of-contents markers, all ahead of the same 100 first-level and 100
        // second-level headings.
        for (int k = 0; k < 100 * s; ++k)
            text += "{{TOC}}\n\n";
        for (int k = 0; k < 100; ++k)
            text += "# Heading " + std::to_string(k) + "\n\n## Sub " + std::to_string(k) + "\n\n";
        write(dir + "/tocs.md", text);
        return dir + "/tocs.md";
    });

    std::printf("\nFuzz: random and mutated documents\n");
    // A fixed seed makes the 300 fuzz documents the same on every run.
    std::mt19937 rng(4242);
    static const char *const tokens[] = {"[",
                                         "]",
                                         "[^",
                                         "[#",
                                         "[?",
                                         "[>",
                                         "[%",
                                         "](",
                                         ")",
                                         "{++",
                                         "++}",
                                         "{--",
                                         "--}",
                                         "{~~",
                                         "~>",
                                         "~~}",
                                         "{==",
                                         "==}",
                                         "{>>",
                                         "<<}",
                                         "$",
                                         "$$",
                                         "\\\\(",
                                         "\\\\)",
                                         "`",
                                         "```",
                                         "\n",
                                         "\n\n",
                                         "| ",
                                         "||",
                                         "|---|",
                                         "# ",
                                         "- ",
                                         "> ",
                                         ": ",
                                         "*",
                                         "_",
                                         "^",
                                         "~",
                                         "{{TOC}}",
                                         "{{x.md}}",
                                         "<div markdown=\"1\">",
                                         "</div>",
                                         "Title: x\n",
                                         "word ",
                                         "\t",
                                         "    ",
                                         "\xEE\x80\x80",
                                         "\xC3",
                                         "\"",
                                         "'",
                                         "---",
                                         "...",
                                         "![a](b width=1)",
                                         "|===|",
                                         "[Caption]\n",
                                         "[][#",
                                         "[Not cited][#",
                                         "[?(",
                                         "===\n",
                                         "<span markdown=1>"};
    // The same generator as the size table, stopped at about 20 KB.
    const std::string base = document(20000);
    int failures = 0, runs = 0;
    // Even iterations build a document from random tokens; odd iterations mutate the base.
    for (int i = 0; i < 300; ++i) {
        std::string doc;
        if (i % 2 == 0) {
            // Between 20 and 419 tokens.
            const int n = 20 + static_cast<int>(rng() % 400);
            for (int k = 0; k < n; ++k)
                doc += tokens[rng() % (sizeof tokens / sizeof *tokens)];
        } else {
            doc = base;
            // Between 1 and 50 edits. Each one erases at most 19 bytes, so at most 950 of the
            // base's 20,000-plus bytes can go, and doc.size() is never zero at the modulo.
            const int edits = 1 + static_cast<int>(rng() % 50);
            for (int k = 0; k < edits; ++k) {
                const size_t at = rng() % doc.size();
                // The edit overwrites one byte, inserts a token, or erases up to 19 bytes; the
                // erase stops at the end of the string.
                switch (rng() % 3) {
                case 0:
                    doc[at] = static_cast<char>(rng());
                    break;
                case 1:
                    doc.insert(at, tokens[rng() % (sizeof tokens / sizeof *tokens)]);
                    break;
                default:
                    doc.erase(at, rng() % 20);
                }
            }
        }
        const std::string file = dir + "/fuzz.md", out = dir + "/fuzz.html";
        write(file, doc);
        const Outcome o = runOnce({ours, file}, out.c_str());
        ++runs;
        FILE *f = std::fopen(out.c_str(), "rb");
        std::string page;
        char buffer[65536];
        size_t n;
        // The page is read in 64 KB chunks and stays empty when the file is missing.
        while (f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            page.append(buffer, n);
        if (f)
            std::fclose(f);
        // A page is whole only if its last 16 bytes are exactly "</body>\n</html>\n".
        const bool whole
            = page.size() >= 16 && page.compare(page.size() - 16, 16, "</body>\n</html>\n") == 0;
        // A nonzero status, a death by signal (reported as 128 plus the signal) or a page that is
        // not whole each count as a failure, and the input is kept as failed-<i>.md.
        if (o.status != 0 || !whole) {
            ++failures;
            const std::string keep = dir + "/failed-" + std::to_string(i) + ".md";
            write(keep, doc);
            std::printf("  failed (status %d): kept as %s\n", o.status, keep.c_str());
        }
    }
    std::printf("%d documents, %d failed\n", runs, failures);
    // The directory is removed only when no document failed, so the kept inputs survive for
    // inspection at the printed paths.
    if (failures == 0)
        runOnce({"rm", "-rf", dir});
    return 0;
}
