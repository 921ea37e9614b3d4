// kaldo-helpgen DOCS OUT SECTION...: every Markdown page under DOCS/SECTION becomes OUT/SECTION/
// .../NAME.html, and OUT/help.qrc lists those pages and the pictures they show (under the prefix
// "/help", with the paths they have under DOCS), so that links between the pages and to the
// pictures work alike in docs/ and in the program. A link to a page or picture that does not
// exist, or to a page outside the sections, fails the build.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "Markdown.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WriteIfChanged(const fs::path& path, const std::string& text) {
  if (fs::exists(path) && Read(path) == text) return true;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

std::string Relative(const fs::path& path, const fs::path& root) {
  return fs::relative(path, root).generic_string();
}

bool Inside(const fs::path& path, const fs::path& root) {
  const std::string relative = Relative(path, root);
  return !relative.empty() && relative.rfind("..", 0) != 0;
}

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '"' ? "&quot;" : std::string(1, c);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: kaldo-helpgen DOCS OUT SECTION...\n";
    return 2;
  }
  const fs::path docs = fs::canonical(argv[1]);
  const fs::path out = fs::absolute(argv[2]);
  std::vector<fs::path> sections;
  for (int i = 3; i < argc; ++i) sections.push_back(docs / argv[i]);

  std::vector<fs::path> sources;
  for (const fs::path& section : sections) {
    if (!fs::is_directory(section)) {
      std::cerr << "kaldo-helpgen: no folder " << section << "\n";
      return 1;
    }
    for (const auto& entry : fs::recursive_directory_iterator(section))
      if (entry.is_regular_file() && entry.path().extension() == ".md") sources.push_back(entry.path());
  }
  std::sort(sources.begin(), sources.end());
  auto inSections = [&](const fs::path& path) {
    return std::any_of(sections.begin(), sections.end(), [&](const fs::path& s) { return Inside(path, s); });
  };

  bool failed = false;
  std::set<std::string> pictures;  // paths under DOCS
  std::string qrc = "<RCC>\n  <qresource prefix=\"/help\">\n";
  for (const fs::path& source : sources) {
    const helpgen::Page page = helpgen::MarkdownToHtml(Read(source));
    const std::string name = Relative(source, docs);
    if (page.title.empty()) {
      std::cerr << source.string() << ": the page has no heading, which is its title\n";
      failed = true;
    }
    for (const std::string& link : page.links) {
      const fs::path target = fs::weakly_canonical(source.parent_path() / link.substr(0, link.find('#')));
      const bool isPage = target.extension() == ".md";
      if (!fs::exists(target)) {
        std::cerr << source.string() << ": link to " << link << ", which does not exist\n";
        failed = true;
      } else if (isPage && !inSections(target)) {
        std::cerr << source.string() << ": link to " << link << ", a page the help does not hold\n";
        failed = true;
      } else if (!isPage && !Inside(target, docs)) {
        std::cerr << source.string() << ": link to " << link << ", outside " << docs.string() << "\n";
        failed = true;
      } else if (!isPage) {
        pictures.insert(Relative(target, docs));
      }
    }
    const std::string html = name.substr(0, name.size() - 3) + ".html";
    if (!WriteIfChanged(out / html, page.html)) {
      std::cerr << "kaldo-helpgen: cannot write " << (out / html).string() << "\n";
      return 1;
    }
    qrc += "    <file alias=\"" + XmlEscape(html) + "\">" + XmlEscape((out / html).string()) + "</file>\n";
  }
  for (const std::string& picture : pictures)
    qrc += "    <file alias=\"" + XmlEscape(picture) + "\">" + XmlEscape((docs / picture).string()) + "</file>\n";
  qrc += "  </qresource>\n</RCC>\n";
  if (failed) return 1;
  // Written every time, so that the resource compiler runs again after any page changed.
  std::ofstream list(out / "help.qrc", std::ios::binary);
  list << qrc;
  return list ? 0 : 1;
}
