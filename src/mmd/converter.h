#pragma once

#include "document.h"

#include <optional>
#include <string>

namespace mmd {

// A converted document: the page's body and what the page around it needs.
struct Converted
{
    Document doc;
    std::string body; // HTML
};

// Converts MultiMarkdown text (as read from the file, any bytes) to HTML. `folder` is the
// document's folder (for transclusion); `format` the output the HTML is for (it picks the
// files "{{name.*}}" transcludes). Warnings (Latin-1 input, transclusion refused) are left in
// doc.warnings.
Converted convert(std::string_view raw, const std::string &folder, Format format = Format::Html);
// The same, dropping `raw` as soon as it has been read: a large document is not held twice.
Converted convert(std::string &&raw, const std::string &folder, Format format = Format::Html);

// The whole HTML page: title (the metadata's, or `fileName`), author and other metadata as
// meta elements, the built-in style, CSS links, HTML Header before </head>, HTML Footer before
// </body>, the page's language from "Language". A `style` (a stylesheet's text) takes the
// built-in style's place, unless the document names stylesheets of its own ("CSS"): the
// document's choice wins, over the built-in style as always.
std::string htmlPage(const Converted &converted, const std::string &fileName,
                     const std::optional<std::string> &style = std::nullopt);

// htmlPage() as the text before the body and the text after it, for a writer that sends the
// body as it stands rather than copying the whole page once more.
struct PageFrame
{
    std::string head; // up to and with "<body>\n"
    std::string tail; // from the HTML Footer on
};
PageFrame htmlPageFrame(const Converted &converted, const std::string &fileName,
                        const std::optional<std::string> &style = std::nullopt);

} // namespace mmd
