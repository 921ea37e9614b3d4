/*
 * Turns Markdown text into one complete HTML page in two layers. Blocks cuts the text into lines
 * and, in one forward pass, picks the kind of block from the line it stands on; the text of
 * paragraphs, headings, cells and list items then goes through Inline, which writes the markup
 * within it. One index into the lines is shared by reference between the block code and the
 * recursive list code, and whoever consumes lines moves it on. Inline also appends link targets to
 * the page's list while it renders. Inline marks that are never closed are no error: they stay in
 * the output as literal text.
 */
#include "Markdown.h"

#include <cctype>

namespace helpgen {

namespace {

// Pasted unescaped into the page's head by Blocks::Render. The heading rules stop at h4 because
// deeper headings are written as h4.
constexpr std::string_view kStyle =
    "body { font-size: 10pt; }\n"
    "h1 { font-size: 16pt; color: #1f4e79; }\n"
    "h2 { font-size: 13pt; color: #1f4e79; margin-top: 14px; }\n"
    "h3 { font-size: 11pt; color: #1f4e79; margin-top: 10px; }\n"
    "h4 { font-size: 10pt; }\n"
    "code { font-family: monospace; color: #7a2e00; }\n"
    "pre { font-family: monospace; background-color: #f3f3f3; padding: 6px; }\n"
    "blockquote { background-color: #fff6d5; margin-left: 8px; padding: 4px; }\n"
    "th { background-color: #e6ecf3; }\n"
    "td, th { padding: 3px; }\n";

// The double quote is replaced too, because the results also go into attribute values, which are
// written in double quotes here.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Strips blanks and tabs only. Once a first other character is found a last one must exist, so
// only the all-blank case needs its own return: "  ab " gives first 2, last 3, length 2.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsBlank(std::string_view line) { return Trim(line).empty(); }

// Counts blanks only, so a line indented with a tab has indent 0 and cannot belong to a list item.
std::size_t Indent(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

// substr cuts the length to what is there, so a text shorter than the prefix just compares
// unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// ---------------------------------------------------------------- inline

class Inline {
 public:
  Inline(std::vector<std::string>& links, bool plain) : links_(links), plain_(plain) {}

  // Works from left to right, and calls itself for the inside of bold text and, through Link, for
  // labels. Code spans are copied without a further look, so marks inside them stay literal.
  std::string Render(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      // Tested first, so that an escaped mark never opens anything. A backslash before a letter or
      // at the end of the text is kept as it is. The cast is needed because ispunct is undefined
      // for negative char values, which bytes of UTF-8 text can have.
      if (c == '\\' && i + 1 < text.size() && std::ispunct(static_cast<unsigned char>(text[i + 1]))) {
        out += plain_ ? std::string(1, text[i + 1]) : Escape(text.substr(i + 1, 1));
        i += 2;
      } else if (c == '`') {
        const std::size_t close = text.find('`', i + 1);
        if (close == std::string_view::npos) {
          out += Escape("`");
          ++i;
          continue;
        }
        const std::string_view code = text.substr(i + 1, close - i - 1);
        out += plain_ ? std::string(code) : "<code>" + Escape(code) + "</code>";
        i = close + 1;
      } else if (StartsWith(text.substr(i), "**")) {
        const std::size_t close = text.find("**", i + 2);
        if (close == std::string_view::npos) {
          out += "**";
          i += 2;
          continue;
        }
        const std::string inner = Render(text.substr(i + 2, close - i - 2));
        out += plain_ ? inner : "<b>" + inner + "</b>";
        i = close + 2;
      } else if (c == '[' || (c == '!' && i + 1 < text.size() && text[i + 1] == '[')) {
        // When Link fails it has changed neither i nor out, so one character is written here and
        // the scan goes on. After a failed "![" the bracket is tried again as an ordinary link.
        if (!Link(text, i, out)) {
          out += Escape(text.substr(i, 1));
          ++i;
        }
      } else {
        out += plain_ ? std::string(1, c) : Escape(text.substr(i, 1));
        ++i;
      }
    }
    return out;
  }

 private:
  // [label](target) or ![alt](target) at i; false when the text there is no link.
  bool Link(std::string_view text, std::size_t& i, std::string& out) {
    const bool picture = text[i] == '!';
    const std::size_t open = i + (picture ? 1 : 0);
    const std::size_t close = text.find("](", open);
    if (close == std::string_view::npos) return false;
    // The target ends at the first closing parenthesis, so it cannot contain one itself.
    const std::size_t end = text.find(')', close + 2);
    if (end == std::string_view::npos) return false;
    const std::string_view label = text.substr(open + 1, close - open - 1);
    const std::string_view target = Trim(text.substr(close + 2, end - close - 2));
    if (target.empty()) return false;
    // Recorded as written, before PageTarget changes ".md" to ".html", so that a caller can look
    // the target up among the source files.
    if (!IsOutsideOrInPage(target)) links_.emplace_back(target);
    if (plain_) {
      out += picture ? std::string() : Render(label);
    } else if (picture) {
      // A picture's target skips PageTarget, and its label is only escaped, since an attribute
      // cannot hold tags.
      out += "<img src=\"" + Escape(target) + "\" alt=\"" + Escape(label) + "\">";
    } else {
      out += "<a href=\"" + Escape(PageTarget(target)) + "\">" + Render(label) + "</a>";
    }
    i = end + 1;
    return true;
  }

  // Belongs to the page being built, which must outlive this object; both renderers of a page
  // append to the same vector.
  std::vector<std::string>& links_;
  // When set, Render writes neither tags nor entities and drops pictures, so whoever puts the
  // result into HTML must escape it.
  bool plain_;
};

// ---------------------------------------------------------------- blocks

struct ListMarker {
  bool ordered = false;
  std::size_t indent = 0;
  std::size_t textAt = 0;  // where the item's text begins
};

// Fills marker only when it returns true. The blank after the dash, star or dot is required. For "
// 12. x" the indent is 2, there are 2 digits and textAt is 6, the index of the "x". The number
// itself is not kept.
bool ListItem(std::string_view line, ListMarker& marker) {
  const std::size_t indent = Indent(line);
  const std::string_view rest = line.substr(indent);
  if (StartsWith(rest, "- ") || StartsWith(rest, "* ")) {
    marker = {false, indent, indent + 2};
    return true;
  }
  std::size_t digits = 0;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
  if (digits > 0 && StartsWith(rest.substr(digits), ". ")) {
    marker = {true, indent, indent + digits + 2};
    return true;
  }
  return false;
}

bool TableRow(std::string_view line) { return StartsWith(Trim(line), "|"); }

// The cells of a row; a bar written "\|" stays inside its cell (in code too).
std::vector<std::string> Cells(std::string_view line) {
  line = Trim(line);
  if (StartsWith(line, "|")) line.remove_prefix(1);
  // The closing bar is dropped only when no backslash stands before it: in "| a | b\|" it belongs
  // to the last cell, which becomes "b|".
  if (!line.empty() && line.back() == '|' && (line.size() < 2 || line[line.size() - 2] != '\\')) line.remove_suffix(1);
  std::vector<std::string> cells;
  std::string cell;
  // The extra pass at i == line.size() closes the last cell, so even an empty line yields one
  // empty cell. SeparatorRow relies on this to refuse blank lines.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '|') {
      cells.emplace_back(Trim(cell));
      cell.clear();
    } else if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
      cell += '|';
      ++i;
    } else {
      cell += line[i];
    }
  }
  return cells;
}

// "|---|:-:|" passes, "|---||" does not, because of its empty cell. Colons are accepted but set no
// alignment, as Render skips this row.
bool SeparatorRow(std::string_view line) {
  for (const std::string& cell : Cells(line)) {
    if (cell.empty()) return false;
    for (char c : cell)
      if (c != '-' && c != ':') return false;
  }
  return true;
}

class Blocks {
 public:
  explicit Blocks(std::string_view markdown) {
    std::size_t start = 0;
    // With <= a final newline yields one more, empty line: "a\n" gives "a" and "". Empty input
    // gives a single empty line.
    while (start <= markdown.size()) {
      std::size_t end = markdown.find('\n', start);
      if (end == std::string_view::npos) end = markdown.size();
      std::string_view line = markdown.substr(start, end - start);
      // Without this a line ending in "\r\n" would keep its "\r", and IsBlank would not see an
      // empty one as blank.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      start = end + 1;
    }
  }

  Page Render() {
    Page page;
    Inline text(page.links, false);
    Inline plain(page.links, true);
    std::string body;
    std::size_t i = 0;
    while (i < lines_.size()) {
      const std::string_view line = lines_[i];
      ListMarker marker;
      // Must come first: the tests further down read line[0], which an empty line does not have.
      if (IsBlank(line)) {
        ++i;
      } else if (StartsWith(Trim(line), "```")) {
        std::string code;
        for (++i; i < lines_.size() && !StartsWith(Trim(lines_[i]), "```"); ++i) code += std::string(lines_[i]) + "\n";
        // Steps over the closing fence. If there is none, the code runs to the end of the text and
        // i ends up one past lines_.size(), so loops over i must compare with <, not with !=.
        ++i;
        if (!code.empty()) code.pop_back();
        body += "<pre>" + Escape(code) + "</pre>\n";
      } else if (line[0] == '#') {
        std::size_t level = 0;
        while (level < line.size() && line[level] == '#') ++level;
        std::string_view heading = Trim(line.substr(level));
        std::string anchor;
        // For "Setup {#setup}" at is 6 and the size is 14, so the anchor is the 5 characters from
        // index 8, "setup", and the heading is cut back to "Setup".
        if (const std::size_t at = heading.rfind("{#"); at != std::string_view::npos && heading.back() == '}') {
          anchor = std::string(heading.substr(at + 2, heading.size() - at - 3));
          heading = Trim(heading.substr(0, at));
        }
        level = std::min<std::size_t>(level, 4);
        // A heading that renders to nothing leaves the title empty, so the next one is tried.
        if (page.title.empty()) page.title = plain.Render(heading);
        const std::string tag = "h" + std::to_string(level);
        body += "<" + tag + ">" + (anchor.empty() ? "" : "<a name=\"" + Escape(anchor) + "\"></a>") +
                text.Render(heading) + "</" + tag + ">\n";
        ++i;
      } else if (StartsWith(line, ">")) {
        body += "<blockquote>";
        std::string paragraph;
        for (; i < lines_.size() && StartsWith(lines_[i], ">"); ++i) {
          const std::string_view inner = Trim(lines_[i].substr(1));
          // A bare ">" ends a paragraph inside the quote. Only inline marks are rendered here; a
          // list or table in a quote becomes running text.
          if (inner.empty()) {
            if (!paragraph.empty()) body += "<p>" + text.Render(paragraph) + "</p>";
            paragraph.clear();
          } else {
            paragraph += (paragraph.empty() ? "" : " ") + std::string(inner);
          }
        }
        if (!paragraph.empty()) body += "<p>" + text.Render(paragraph) + "</p>";
        body += "</blockquote>\n";
      } else if (TableRow(line) && i + 1 < lines_.size() && SeparatorRow(lines_[i + 1])) {
        body += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<tr>";
        for (const std::string& cell : Cells(line)) body += "<th>" + text.Render(cell) + "</th>";
        body += "</tr>\n";
        // Skips the header and separator rows. Rows may have more or fewer cells than the header;
        // nothing is padded or cut.
        for (i += 2; i < lines_.size() && TableRow(lines_[i]); ++i) {
          body += "<tr>";
          for (const std::string& cell : Cells(lines_[i])) body += "<td>" + text.Render(cell) + "</td>";
          body += "</tr>\n";
        }
        body += "</table>\n";
      } else if (ListItem(line, marker)) {
        body += List(i, marker.indent, text);
      } else {
        std::string paragraph;
        // The first line always passes, as the branches above have refused it, so i moves on. A
        // table row does not end a paragraph: a table needs a blank line or another block before
        // it. The marker is only scratch space here.
        for (; i < lines_.size() && !IsBlank(lines_[i]) && !StartsWith(Trim(lines_[i]), "```") &&
               lines_[i][0] != '#' && !StartsWith(lines_[i], ">") && !ListItem(lines_[i], marker);
             ++i)
          paragraph += (paragraph.empty() ? "" : " ") + std::string(Trim(lines_[i]));
        body += "<p>" + text.Render(paragraph) + "</p>\n";
      }
    }
    // The title comes from the plain renderer and is still unescaped.
    page.html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + Escape(page.title) +
                "</title>\n<style>\n" + std::string(kStyle) + "</style>\n</head>\n<body>\n" + body +
                "</body>\n</html>\n";
    return page;
  }

 private:
  // The items at this indent from line i on, with what is indented under an item (more text,
  // fenced code, a blank line and another paragraph, lists nested deeper) inside it.
  std::string List(std::size_t& i, std::size_t indent, Inline& text) {
    ListMarker marker;
    // Callers pass an i that stands on an item, so this succeeds; it is done to learn whether the
    // list is numbered.
    ListItem(lines_[i], marker);
    const bool ordered = marker.ordered;
    std::string out = ordered ? "<ol>\n" : "<ul>\n";
    // An item of the other kind or at another indent ends this list, and the caller then decides
    // what it starts. Two blank lines between items also end it, as only one is skipped below.
    while (i < lines_.size() && ListItem(lines_[i], marker) && marker.indent == indent && marker.ordered == ordered) {
      const std::size_t textAt = marker.textAt;
      std::string paragraph(Trim(lines_[i].substr(textAt)));
      std::string inside;  // the item's HTML so far, the open paragraph aside
      bool first = true;
      auto closeParagraph = [&] {
        if (paragraph.empty()) return;
        // The item's first paragraph goes in without <p>, later ones with it. In "- a", "  - b",
        // "", "  c" the inner list stops at the blank line, and "c" becomes a <p> in the item of
        // "a".
        inside += first ? text.Render(paragraph) : "<p>" + text.Render(paragraph) + "</p>";
        first = false;
        paragraph.clear();
      };
      for (++i; i < lines_.size();) {
        const std::string_view line = lines_[i];
        if (IsBlank(line)) {
          // A blank line goes on with the item only when indented text follows it.
          std::size_t next = i;
          while (next < lines_.size() && IsBlank(lines_[next])) ++next;
          if (next == lines_.size() || Indent(lines_[next]) <= indent) break;
          ListMarker inner;
          if (ListItem(lines_[next], inner) && inner.indent <= indent) break;
          closeParagraph();
          i = next;
          continue;
        }
        ListMarker inner;
        if (ListItem(line, inner)) {
          if (inner.indent <= indent) break;
          closeParagraph();
          // The nested call moves i past the whole inner list. The open paragraph was closed just
          // before, so that its text comes ahead of that list.
          inside += List(i, inner.indent, text);
        } else if (Indent(line) <= indent) {
          break;
        } else if (StartsWith(Trim(line), "```")) {
          closeParagraph();
          // The fence's own indent is taken off the code lines, but never more blanks than a line
          // has: with a fence at 2, four blanks before the code become two.
          const std::size_t strip = Indent(line);
          std::string code;
          for (++i; i < lines_.size() && !StartsWith(Trim(lines_[i]), "```"); ++i)
            code += std::string(lines_[i].substr(std::min(strip, Indent(lines_[i])))) + "\n";
          ++i;
          if (!code.empty()) code.pop_back();
          inside += "<pre>" + Escape(code) + "</pre>";
        } else {
          paragraph += (paragraph.empty() ? "" : " ") + std::string(Trim(line));
          ++i;
        }
      }
      closeParagraph();
      out += "<li>" + inside + "</li>\n";
      // A blank line between items keeps the list going.
      if (i + 1 < lines_.size() && IsBlank(lines_[i]) && ListItem(lines_[i + 1], marker) && marker.indent == indent &&
          marker.ordered == ordered)
        ++i;
    }
    out += ordered ? "</ol>\n" : "</ul>\n";
    return out;
  }

  // Views into the caller's text, filled by the constructor only; that text must outlive this
  // object.
  std::vector<std::string_view> lines_;
};

}  // namespace

// A colon counts as the end of a scheme only before the first slash: "mailto:x" is outside,
// "a/b:c.md" is a relative path.
bool IsOutsideOrInPage(std::string_view target) {
  if (StartsWith(target, "#")) return true;
  const std::size_t colon = target.find(':');
  const std::size_t slash = target.find('/');
  return colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash);
}

// The ending is compared without the anchor, which is put back afterwards. A file named just ".md"
// is left alone, as is ".MD" in capitals.
std::string PageTarget(std::string_view target) {
  if (IsOutsideOrInPage(target)) return std::string(target);
  const std::size_t hash = target.find('#');
  const std::string_view file = target.substr(0, hash);
  const std::string_view anchor = hash == std::string_view::npos ? std::string_view() : target.substr(hash);
  if (file.size() > 3 && file.substr(file.size() - 3) == ".md")
    return std::string(file.substr(0, file.size() - 3)) + ".html" + std::string(anchor);
  return std::string(target);
}

// The page owns its strings, so the Markdown text need only live until this returns.
Page MarkdownToHtml(std::string_view markdown) { return Blocks(markdown).Render(); }

}  // namespace helpgen
