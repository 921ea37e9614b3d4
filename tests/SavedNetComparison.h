#pragma once
// Compares two saved model files as an undo must leave them: the same sections with the same
// lines in the same order, apart from the counters of the "SYSTEM" section and the sections of
// hidden objects that only the later file has (the placeholders of undone creations, whose
// names the counters do not give back). And, for what the file does not hold (the links of
// resolution positions, the pictures), the visible objects field by field.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/Net.h"

namespace kaldo::testing {

struct SavedSection {
  std::string name;
  std::string text;  // the section's lines as written
  bool operator==(const SavedSection&) const = default;
};

inline std::vector<SavedSection> SavedSections(const std::string& bytes) {
  std::vector<SavedSection> sections;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;  // the blank lines between sections
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      sections.push_back({line.substr(1, line.size() - 2), ""});
    } else if (!sections.empty()) {
      sections.back().text += line + '\n';
    }
  }
  return sections;
}

// "" when `after` equals `before` up to the counters and the new hidden placeholders; otherwise
// the first section that differs.
inline std::string DifferenceUpToPlaceholders(const std::string& before, const std::string& after) {
  std::vector<SavedSection> a = SavedSections(before);
  std::vector<SavedSection> b = SavedSections(after);
  std::set<std::string> named;
  for (const SavedSection& s : a) named.insert(s.name);
  auto kept = [&](const std::vector<SavedSection>& all, bool dropPlaceholders) {
    std::vector<SavedSection> result;
    for (const SavedSection& s : all) {
      if (s.name == "SYSTEM") continue;
      const bool hidden = s.text.find("Visible=0\n") != std::string::npos;
      if (dropPlaceholders && hidden && !named.contains(s.name)) continue;
      result.push_back(s);
    }
    return result;
  };
  a = kept(a, false);
  b = kept(b, true);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i < a.size() && i < b.size() && a[i] == b[i]) continue;
    const std::string left = i < a.size() ? "[" + a[i].name + "]\n" + a[i].text : "(none)\n";
    const std::string right = i < b.size() ? "[" + b[i].name + "]\n" + b[i].text : "(none)\n";
    return "section " + std::to_string(i) + " differs:\nbefore:\n" + left + "after:\n" + right;
  }
  return "";
}

// Every visible element and arc with the fields an edit may change, one line each, in NetList
// order; positions on the surface for the scroll position `origin`.
inline std::vector<std::string> VisibleObjects(const Net& net, TPoint origin) {
  std::vector<std::string> lines;
  for (const NetObject& object : net.NetList()) {
    if (const auto* e = std::get_if<TimageS*>(&object); e && (*e)->Visible) {
      const TimageS& x = **e;
      lines.push_back(x.Name + " at " + std::to_string(x.Left + origin.x) + "," + std::to_string(x.Top + origin.y) +
                      " " + std::to_string(x.Width) + "x" + std::to_string(x.Height) + " picture " + x.PictureKind +
                      " mouse " + std::to_string(x.ReceivesMouse) + " Name2 " + x.Name2 + " Parametr " +
                      std::to_string(x.Parametr) + " IndexMain " + std::to_string(x.IndexMain) + " procedure " +
                      x.ProcNameOnChange);
    } else if (const auto* a = std::get_if<TLinia*>(&object); a && (*a)->Visible) {
      const TLinia& x = **a;
      lines.push_back(x.Name + " from " + (x.Posicii1 ? x.Posicii1->Name : "-") + " to " +
                      (x.Posicii2 ? x.Posicii2->Name : "-") + " size " + std::to_string(x.Size) + " colours " +
                      std::to_string(x.Color) + "/" + std::to_string(x.SellectColor));
    }
  }
  return lines;
}

}  // namespace kaldo::testing
