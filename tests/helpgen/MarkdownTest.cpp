// The Markdown of the help pages as the program gets it: each form of the subset, the title,
// the links collected for the build's check and turned from pages into HTML pages.
#include <gtest/gtest.h>

#include "Markdown.h"

namespace {

// The 7 is the length of the mark "<body>\n" with its newline, so the cut begins at the first
// block's own tag. The newline that ends the last block stays in the result, which is why the
// expected bodies end in "\n".
std::string Body(const std::string& html) {
  const std::size_t start = html.find("<body>\n") + 7;
  return html.substr(start, html.find("</body>") - start);
}

// The forms are compared as whole bodies, so a change in the line breaks between tags fails here
// as much as a wrong tag does.
TEST(Markdown, EachFormOfTheSubset) {
  // Some limits to keep: five "#" still give h4, a line break within a paragraph becomes a space,
  // and an escaped bar doesn't split a table cell, not even between backquotes, where "x\|y" comes
  // out as "x|y".
  const struct {
    const char* name;
    const char* markdown;
    const char* body;
  } cases[] = {
      {"heading and paragraph", "# Заголовок\n\nТекст\nпродолжение.\n",
       "<h1>Заголовок</h1>\n<p>Текст продолжение.</p>\n"},
      {"anchor", "## Раздел {#part}\n", "<h2><a name=\"part\"></a>Раздел</h2>\n"},
      {"deep heading capped", "##### x\n", "<h4>x</h4>\n"},
      {"code, bold, escapes", "a `x < 2*3` **b** \\*c\\* & d\n",
       "<p>a <code>x &lt; 2*3</code> <b>b</b> *c* &amp; d</p>\n"},
      {"underscores stay", "Install__Atrib и Install_Znak\n", "<p>Install__Atrib и Install_Znak</p>\n"},
      {"links", "[if](words/if.md), [раздел](a.md#b), [сайт](https://x.org/a.md), [здесь](#c)\n",
       "<p><a href=\"words/if.html\">if</a>, <a href=\"a.html#b\">раздел</a>, "
       "<a href=\"https://x.org/a.md\">сайт</a>, <a href=\"#c\">здесь</a></p>\n"},
      {"picture", "![Окно](../screenshots/a.png)\n", "<p><img src=\"../screenshots/a.png\" alt=\"Окно\"></p>\n"},
      {"not a link", "[a] (b) [c](\n", "<p>[a] (b) [c](</p>\n"},
      {"list with nesting and continuation", "- a\n  ещё\n  - b\n- c\n",
       "<ul>\n<li>a ещё<ul>\n<li>b</li>\n</ul>\n</li>\n<li>c</li>\n</ul>\n"},
      {"ordered list over a blank line", "1. a\n\n2. b\n", "<ol>\n<li>a</li>\n<li>b</li>\n</ol>\n"},
      {"code and a paragraph inside an item", "- a:\n\n  ```\n  x;\n    y;\n  ```\n\n  then\n- b\n",
       "<ul>\n<li>a:<pre>x;\n  y;</pre><p>then</p></li>\n<li>b</li>\n</ul>\n"},
      {"code right under an item", "- a\n  ```\n  x\n  ```\n", "<ul>\n<li>a<pre>x</pre></li>\n</ul>\n"},
      {"a blank line before unindented text ends the list", "- a\n\nb\n", "<ul>\n<li>a</li>\n</ul>\n<p>b</p>\n"},
      {"list ends the paragraph", "текст\n- a\n", "<p>текст</p>\n<ul>\n<li>a</li>\n</ul>\n"},
      {"table", "| A | B |\n|---|:-:|\n| `x\\|y` | 2 |\n",
       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<tr><th>A</th><th>B</th></tr>\n"
       "<tr><td><code>x|y</code></td><td>2</td></tr>\n</table>\n"},
      {"escaped bar in a table", "| A |\n|---|\n| a \\| b |\n",
       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<tr><th>A</th></tr>\n"
       "<tr><td>a | b</td></tr>\n</table>\n"},
      {"code block kept as written", "```\nif a > 1 then\n  x;\n```\n", "<pre>if a &gt; 1 then\n  x;</pre>\n"},
      {"quote", "> **Внимание.** раз\n> два\n>\n> три\n",
       "<blockquote><p><b>Внимание.</b> раз два</p><p>три</p></blockquote>\n"},
  };
  // A mismatch doesn't stop the loop, so one run reports each broken form by its name.
  for (const auto& c : cases) EXPECT_EQ(Body(helpgen::MarkdownToHtml(c.markdown).html), c.body) << c.name;
}

// A paragraph before the heading doesn't stop the search, and the later second-level heading
// doesn't replace the title once found.
TEST(Markdown, TitleIsTheFirstHeadingAsPlainText) {
  const helpgen::Page page = helpgen::MarkdownToHtml("text\n\n# `Install_Znak` и **if** <x>\n\n## later\n");
  // The title is plain text: the backquotes and asterisks are gone, and "<x>" keeps its bare angle
  // brackets.
  EXPECT_EQ(page.title, "Install_Znak и if <x>");
  // The same title has to be escaped once it is put into the HTML, or "<x>" would be read as a tag
  // there.
  EXPECT_NE(page.html.find("<title>Install_Znak и if &lt;x&gt;</title>"), std::string::npos);
  EXPECT_EQ(helpgen::MarkdownToHtml("no heading\n").title, "");
}

// Links are collected in the order of the text, pictures and table cells included. The mailto
// address and the "#top" jump are left out.
TEST(Markdown, LinksForTheBuildsCheck) {
  const helpgen::Page page =
      helpgen::MarkdownToHtml("[a](a.md#x) ![p](../s/p.png) [w](mailto:x@y) [h](#top)\n\n| [t](t.md) |\n|---|\n");
  // The targets are listed as the Markdown has them: "a.md#x" keeps its ".md" and its fragment
  // here, although the HTML gets the rewritten form.
  EXPECT_EQ(page.links, (std::vector<std::string>{"a.md#x", "../s/p.png", "t.md"}));
}

TEST(Markdown, PageTargets) {
  // The ending is replaced in front of a fragment, so "../x/a.md#b" becomes "../x/a.html#b". A web
  // address keeps its ".md", and "md" without a dot is no page name.
  const std::pair<const char*, const char*> cases[] = {
      {"a.md", "a.html"}, {"../x/a.md#b", "../x/a.html#b"}, {"p.png", "p.png"}, {"#a", "#a"},
      {"https://a/b.md", "https://a/b.md"}, {"md", "md"},
  };
  for (auto [target, expected] : cases) EXPECT_EQ(helpgen::PageTarget(target), expected) << target;
}

}  // namespace
