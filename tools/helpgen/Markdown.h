#pragma once
// The Markdown the help pages are written in, turned into the HTML the program shows. The pages
// under docs/ are the one source: read as files there, and compiled into the program as HTML.
// The subset: headings "#" to "####" (with an optional "{#anchor}"), paragraphs, lists with "- "
// or "1. " (nested by two blanks), tables with "|", fenced code with three backquotes, quotes
// with "> "; inline `code`, **bold**, [links](target) and ![pictures](target), backslash
// escapes. A link to another page "x.md" becomes "x.html".
#include <string>
#include <string_view>
#include <vector>

namespace helpgen {

struct Page {
  std::string title;               // the text of the first heading
  std::string html;                // the whole document
  std::vector<std::string> links;  // relative targets of links and pictures, as written
};

Page MarkdownToHtml(std::string_view markdown);

// "x.md" -> "x.html", "x.md#a" -> "x.html#a"; other targets unchanged.
std::string PageTarget(std::string_view target);

// True for targets that leave the help (a scheme such as "https:") or stay in the page ("#a").
bool IsOutsideOrInPage(std::string_view target);

}  // namespace helpgen
