#include "converter.h"

#include "htmlwriter.h"
#include "prepass.h"
#include "text.h"
#include "transclusion.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

namespace mmd {

namespace {

bool startsWithNoCase(const std::string &text, size_t at, std::string_view word)
{
    if (text.size() < at + word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = text[at + i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != word[i])
            return false;
    }
    return true;
}

// The page's own look, so that a document without a stylesheet of its own reads well.
constexpr std::string_view kStyle = R"(<style>
html {
  color: #1f1d1a;
  background: #fdfcf9;
  font-family: "Charter", "Bitstream Charter", "Georgia", "DejaVu Serif", serif;
  font-size: 17px;
  line-height: 1.6;
}
body {
  max-width: 40em;
  margin: 0 auto;
  padding: 2em 1.5em 4em;
  overflow-wrap: break-word;
  hyphens: auto;
}
h1, h2, h3, h4, h5, h6 {
  font-family: "Source Sans Pro", "Helvetica Neue", "DejaVu Sans", "Liberation Sans", sans-serif;
  line-height: 1.25;
  margin: 1.6em 0 0.5em;
}
h1 { font-size: 1.9em; }
h2 { font-size: 1.45em; }
h3 { font-size: 1.2em; }
h4, h5, h6 { font-size: 1em; }
h6 { font-weight: normal; font-style: italic; }
p, ul, ol, dl, blockquote, pre, table, figure { margin: 0 0 1em; }
ul, ol { padding-left: 1.6em; }
li > ul, li > ol { margin-bottom: 0; }
dt { font-weight: bold; }
dd { margin-left: 1.6em; }
a { color: #1d5a8c; }
a:visited { color: #5b3a86; }
blockquote {
  margin-left: 0;
  padding: 0 1em;
  border-left: 3px solid #d8d3c8;
  color: #58544c;
}
hr { border: none; border-top: 1px solid #d8d3c8; margin: 2em 0; }
img { max-width: 100%; height: auto; }
figure { text-align: center; }
figcaption { font-size: 0.9em; color: #58544c; }
code, pre, kbd, samp {
  font-family: "DejaVu Sans Mono", "Liberation Mono", "Menlo", "Consolas", monospace;
  font-size: 0.86em;
}
code { background: #f1eee7; padding: 0.1em 0.25em; border-radius: 3px; }
pre {
  background: #f1eee7;
  padding: 0.8em 1em;
  border-radius: 4px;
  overflow-x: auto;
  line-height: 1.45;
}
pre code { background: none; padding: 0; font-size: 1em; white-space: pre; }
table {
  border-collapse: collapse;
  display: block;
  overflow-x: auto;
  font-variant-numeric: tabular-nums;
}
th, td { border: 1px solid #d8d3c8; padding: 0.3em 0.7em; vertical-align: top; }
th { background: #f1eee7; }
caption { font-size: 0.9em; color: #58544c; margin-bottom: 0.4em; }
.footnotes, .citations, .glossary { font-size: 0.9em; color: #3c3933; }
.footnotes hr, .citations hr, .glossary hr { margin: 2.5em 0 1em; }
a.footnote, a.citation { text-decoration: none; }
.TOC ul { list-style: none; padding-left: 1.2em; }
span.math { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: 0.9em; }
ins { background: #e3f4dd; text-decoration: underline; }
del { background: #f8dcd8; }
mark { background: #fff0a8; }
span.critic.comment { background: #e4ecf7; color: #3c4f6b; }
span.critic.comment::before { content: "\2009"; }
@media print {
  html { background: none; color: black; font-size: 11pt; }
  body { max-width: none; padding: 0; }
  pre, blockquote, table, figure, tr, img { break-inside: avoid; }
  h1, h2, h3, h4, h5, h6 { break-after: avoid; break-inside: avoid; }
  /* Engines that ignore break-after (Chromium before 103) keep a heading off a page's foot
     all the same: it cannot be split, and it reaches 4em below its text without taking
     room, so a heading with less than that under it starts the next page. */
  h1::after, h2::after, h3::after, h4::after, h5::after, h6::after {
    content: ""; display: block; height: 4em; margin-bottom: -4em;
  }
  table { display: table; overflow: visible; }
}
</style>
)";

// `css` as a <style> element. "</style" inside it would end the element early and let the
// rest be read as HTML; "<\/style" means the same to CSS wherever it can stand (a string, a
// comment) and nothing to HTML.
void appendStyleElement(std::string &page, const std::string &css)
{
    page.append("<style>\n");
    size_t from = 0;
    for (;;) {
        size_t at = css.find("</", from);
        while (at != std::string::npos && !startsWithNoCase(css, at + 2, "style"))
            at = css.find("</", at + 2);
        if (at == std::string::npos)
            break;
        page.append(css, from, at - from);
        page.append("<\\/");
        from = at + 2;
    }
    page.append(css, from, std::string::npos);
    if (!css.empty() && css.back() != '\n')
        page.push_back('\n');
    page.append("</style>\n");
}

// Keys the page acts on; any other key becomes a <meta> element.
bool isPageKey(const std::string &key)
{
    static constexpr std::string_view kKeys[]
        = {"title",           "css",        "htmlheader",     "htmlfooter",     "baseheaderlevel",
           "htmlheaderlevel", "language",   "quoteslanguage", "transcludebase", "latexheader",
           "latexfooter",     "latexinput", "latexmode",      "latexconfig",    "latexbegin",
           "latexleader",     "latextitle", "latexauthor",    "odfheader",      "mmdheader",
           "mmdfooter",       "xhtmlheader"};
    for (std::string_view k : kKeys) {
        if (key == k)
            return true;
    }
    return false;
}

// "MMD Header: file" and "MMD Footer: file" name files transcluded before and after the body.
std::string withHeaderAndFooter(std::string body, const Metadata &meta)
{
    const std::string *header = meta.find("mmdheader");
    const std::string *footer = meta.find("mmdfooter");
    auto transclusion = [](const std::string &name) {
        const std::string_view n = trimmed(name);
        return n.empty() || n.find_first_of("{}\n") != std::string_view::npos
            ? std::string()
            : "{{" + std::string(n) + "}}\n\n";
    };
    if (header)
        body = transclusion(*header) + body;
    if (footer)
        body += "\n" + transclusion(*footer);
    return body;
}

// `text` as normalizedInput() gives it; `latin1` when it was read as Latin-1.
Converted convertText(std::string text, bool latin1, const std::string &folder, Format format)
{
    Converted c;
    c.doc.folder = folder;
    c.doc.format = format;
    if (latin1)
        c.doc.warnings.push_back("the file is not UTF-8 encoded; it was read as Latin-1");
    // Each stage's text is dropped once the next is made: at 10 MB every copy of the whole
    // text costs as much as the input.
    const size_t bodyStart = readMetadata(text, c.doc.meta);
    std::string body = transclude(withHeaderAndFooter(text.substr(bodyStart), c.doc.meta), c.doc);
    std::string().swap(text);
    body = substituteVariables(body, c.doc);
    std::string markdown = prepare(body, c.doc);
    std::string().swap(body);

    cmark_gfm_core_extensions_ensure_registered();
    const int options = CMARK_OPT_UNSAFE | CMARK_OPT_FOOTNOTES
        | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE | CMARK_OPT_VALIDATE_UTF8;
    cmark_parser *parser = cmark_parser_new(options);
    for (const char *name : {"table", "strikethrough", "autolink"}) {
        if (cmark_syntax_extension *ext = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, ext);
    }
    cmark_parser_feed(parser, markdown.data(), markdown.size());
    std::string().swap(markdown); // the parser holds each block's text itself
    cmark_node *root = cmark_parser_finish(parser);
    c.body = writeHtml(root, c.doc);
    cmark_node_free(root);
    cmark_parser_free(parser);
    return c;
}

} // namespace

Converted convert(std::string_view raw, const std::string &folder, Format format)
{
    bool latin1 = false;
    std::string text = normalizedInput(raw, latin1);
    return convertText(std::move(text), latin1, folder, format);
}

Converted convert(std::string &&raw, const std::string &folder, Format format)
{
    bool latin1 = false;
    std::string text = normalizedInput(raw, latin1);
    std::string().swap(raw);
    return convertText(std::move(text), latin1, folder, format);
}

std::string htmlPage(const Converted &converted, const std::string &fileName,
                     const std::optional<std::string> &style)
{
    const Metadata &meta = converted.doc.meta;
    std::string page;
    page.reserve(converted.body.size() + kStyle.size() + 1024);
    std::string lang = "en";
    if (const std::string *l = meta.find("language"); l && !trimmed(*l).empty())
        lang = std::string(trimmed(*l));
    page.append("<!DOCTYPE html>\n<html lang=\"");
    appendEscaped(page, lang);
    page.append("\">\n<head>\n<meta charset=\"utf-8\" />\n"
                "<meta name=\"generator\" content=\"Quillweave multimarkdown\" />\n"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\" />\n");
    for (const Metadata::Entry &e : meta.entries) {
        const std::string key = normalKey(e.key);
        if (isPageKey(key))
            continue;
        std::string value = e.value;
        for (const std::string &item : e.items)
            value += (value.empty() ? "" : ", ") + item;
        page.append("<meta name=\"");
        appendEscaped(page, key);
        page.append("\" content=\"");
        appendEscaped(page, value);
        page.append("\" />\n");
    }
    std::string title;
    if (const std::string *t = meta.find("title"))
        title = std::string(trimmed(*t));
    page.append("<title>");
    appendEscaped(page, title.empty() ? fileName : title);
    page.append("</title>\n");
    const std::vector<std::string> documentCss = meta.values("css");
    if (style && documentCss.empty())
        appendStyleElement(page, *style);
    else
        page.append(kStyle);
    for (const std::string &css : documentCss) {
        page.append("<link rel=\"stylesheet\" href=\"");
        appendEscaped(page, trimmed(css));
        page.append("\" />\n");
    }
    for (const char *key : {"htmlheader", "xhtmlheader"}) {
        for (const std::string &header : meta.values(key)) {
            page.append(header);
            page.push_back('\n');
        }
    }
    page.append("</head>\n<body>\n");
    page.append(converted.body);
    for (const std::string &footer : meta.values("htmlfooter")) {
        page.append(footer);
        page.push_back('\n');
    }
    page.append("</body>\n</html>\n");
    return page;
}

} // namespace mmd
