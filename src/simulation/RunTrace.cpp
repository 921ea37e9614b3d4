/*
 * Writes a run as JSON, one object per line, in one of two formats. Each line is built up in the
 * shared buffer line_, and Write ends it, passes it to the output and empties the buffer. In the
 * Changes format a takt line holds only what differs from the values last written, which written_
 * and elements_ remember, so its lines make sense only when read in order from the first. The Full
 * format repeats every token and visible element at each takt and needs no such memory.
 */
#include "simulation/RunTrace.h"

#include <algorithm>

#include "model/IniFile.h"
#include "model/JsonText.h"

namespace kaldo {

namespace {

constexpr int kTraceFormat = 1;
// The script editor keeps these; they do not change a run.
constexpr std::string_view kEditorKeys[] = {"SizeFontDefault_Redactor", "ColorFonRed_Default", "ColorFontRed_Default"};

// The element fields of a state line, in their order.
constexpr const char* kElementFields[] = {"KolFishek", "Tag", "TaktProc", "Parametr", "IndexMain"};

// Must compare the same fields that AppendToken writes. A field missing here would let a token
// that changed only in that field be left out of the takt line.
bool SameTraceFields(const TFishkaImage& a, const TFishkaImage& b) {
  return a.NamePosicii == b.NamePosicii && a.Visible == b.Visible && a.Zadergka == b.Zadergka &&
         a.SumZader == b.SumZader && a.Znashenie == b.Znashenie && a.TaktProc == b.TaktProc &&
         a.SizeFishka == b.SizeFishka && a.AdressExit == b.AdressExit && a.Atrib == b.Atrib;
}

// One member after the first of an object: ",\"key\":".
void Next(std::string& line, std::string_view key) {
  line += ',';
  AppendJsonKey(line, key);
}

void AppendAtrib(std::string& line, const TokenAttributes& atrib) {
  line += '[';
  for (std::size_t j = 0; j < atrib.size(); ++j) {
    if (j > 0) line += ',';
    AppendJsonCp1251String(line, atrib[j]);
  }
  line += ']';
}

// A token's object; with `before`, only the fields that differ from it.
void AppendToken(std::string& line, const TFishkaImage& t, const TFishkaImage* before) {
  line += '{';
  // The number is written even when only differences follow, because it tells the reader which
  // token they belong to.
  AppendJsonKey(line, "NomerCompon");
  AppendJsonInteger(line, t.NomerCompon);
  // Takes a pointer to member, so one test serves fields of different types. Without an earlier
  // state every field counts as changed.
  const auto changed = [&](auto field) { return before == nullptr || t.*field != before->*field; };
  if (changed(&TFishkaImage::NamePosicii)) {
    Next(line, "NamePosicii");
    AppendJsonCp1251String(line, t.NamePosicii);
  }
  if (changed(&TFishkaImage::Visible)) {
    Next(line, "Visible");
    AppendJsonBool(line, t.Visible);
  }
  for (const auto& [key, field] : {std::pair{"Zadergka", &TFishkaImage::Zadergka}, std::pair{"SumZader", &TFishkaImage::SumZader},
                                   std::pair{"Znashenie", &TFishkaImage::Znashenie}, std::pair{"TaktProc", &TFishkaImage::TaktProc}}) {
    if (!changed(field)) continue;
    Next(line, key);
    AppendJsonInteger(line, t.*field);
  }
  if (changed(&TFishkaImage::SizeFishka)) {
    Next(line, "SizeFishka");
    AppendJsonCp1251String(line, t.SizeFishka);
  }
  if (changed(&TFishkaImage::AdressExit)) {
    Next(line, "AdressExit");
    AppendJsonCp1251String(line, t.AdressExit);
  }
  // One changed attribute writes the whole list again, as the entries carry no index of their own.
  if (changed(&TFishkaImage::Atrib)) {
    Next(line, "Atrib");
    AppendAtrib(line, t.Atrib);
  }
  line += '}';
}

}  // namespace

RunTrace::RunTrace(OutputFile& out, TraceFormat format) : out_(out), format_(format) {}

// The buffer has to be empty on return, because the next line is appended to it without clearing.
void RunTrace::Write() {
  line_ += '\n';
  out_.Write(line_);
  line_.clear();
}

void RunTrace::Header(const std::string& modelPathUtf8, int takts, const TSettings& settings) {
  // The Full format has no header, so the call does nothing there.
  if (format_ != TraceFormat::Changes) return;
  IniFile file;
  // WriteValues wants editor values along with the settings. Defaults are passed, and the keys in
  // kEditorKeys are filtered out below.
  PlainEditorValues editor = DefaultEditorValues();
  WriteValues(file, editor, settings);
  line_ += "{\"type\":\"header\",\"format\":";
  AppendJsonInteger(line_, kTraceFormat);
  Next(line_, "model");
  AppendJsonString(line_, modelPathUtf8);
  Next(line_, "takts");
  AppendJsonInteger(line_, takts);
  Next(line_, "settings");
  line_ += '{';
  for (std::size_t s = 0; s < file.SectionCount(); ++s) {
    if (s > 0) line_ += ',';
    AppendJsonCp1251String(line_, file.SectionNameAt(s));
    line_ += ":{";
    // A flag decides on the comma, not k == 0: if the first key of a section is skipped, the next
    // one must still come without a comma.
    bool first = true;
    for (std::size_t k = 0; k < file.KeyCountAt(s); ++k) {
      const std::string_view key = file.KeyAt(s, k);
      if (std::find(std::begin(kEditorKeys), std::end(kEditorKeys), key) != std::end(kEditorKeys)) continue;
      if (!first) line_ += ',';
      first = false;
      AppendJsonCp1251String(line_, key);
      line_ += ':';
      AppendJsonCp1251String(line_, file.ValueAt(s, k));
    }
    line_ += '}';
  }
  line_ += "}}";
  Write();
}

void RunTrace::Takt(int takt, TokenLayer& tokens, const Net& net) {
  if (format_ == TraceFormat::Full)
    FullTakt(takt, tokens, net);
  else
    ChangesTakt(takt, tokens, net);
}

void RunTrace::FullTakt(int takt, const TokenLayer& tokens, const Net& net) {
  line_ += "{\"takt\":";
  AppendJsonInteger(line_, takt);
  line_ += ",\"tokens\":[";
  for (int k = 1; k <= tokens.TokenCount(); ++k) {
    if (k > 1) line_ += ',';
    AppendToken(line_, *tokens.Token(k), nullptr);
    // The whole list of a long run does not wait in memory for the line's end.
    if (line_.size() >= (std::size_t{1} << 16)) {
      // Sent directly and not through Write, whose newline would split the JSON object in two.
      out_.Write(line_);
      line_.clear();
    }
  }
  line_ += "],\"elements\":[";
  bool first = true;
  for (const NetObject& object : net.NetList()) {
    TimageS* const* element = std::get_if<TimageS*>(&object);
    if (element == nullptr || !(*element)->Visible) continue;
    const TimageS& e = **element;
    line_ += first ? "{" : ",{";
    first = false;
    AppendJsonKey(line_, "Name");
    AppendJsonCp1251String(line_, e.Name);
    // The order must match kElementFields, which supplies the key for each index.
    const int values[] = {e.KolFishek, e.Tag, e.TaktProc, e.Parametr, e.IndexMain};
    for (std::size_t f = 0; f < std::size(values); ++f) {
      Next(line_, kElementFields[f]);
      AppendJsonInteger(line_, values[f]);
    }
    line_ += '}';
  }
  line_ += "]}";
  Write();
}

void RunTrace::ChangesTakt(int takt, TokenLayer& tokens, const Net& net) {
  line_ += "{\"type\":\"takt\",\"takt\":";
  AppendJsonInteger(line_, takt);
  line_ += ",\"tokens\":[";
  bool first = true;
  // A token the layer marks as changed may have kept every value: it is left out.
  for (const int k : tokens.TakeChanges()) {
    const TFishkaImage* token = tokens.Token(k);
    if (token == nullptr) continue;
    const auto it = written_.find(k);
    // A token not yet remembered has no earlier state and is written with all its fields.
    const TFishkaImage* before = it == written_.end() ? nullptr : &it->second;
    if (before != nullptr && SameTraceFields(*token, *before)) continue;
    if (!first) line_ += ',';
    first = false;
    // Must come before the map is updated, since before points at the entry that is overwritten or
    // erased next.
    AppendToken(line_, *token, before);
    // A token that is no longer visible is written one last time and then forgotten. Should it
    // turn up again, it gets a full object, and the map does not grow with tokens that are gone.
    if (!token->Visible)
      written_.erase(k);
    else if (before != nullptr)
      it->second = *token;
    else
      written_.emplace(k, *token);
  }
  line_ += "],\"elements\":[";
  // Saved before the flag is set below, because the loop over the elements still needs to know
  // that this is the first line.
  const bool firstLine = !elementsKnown_;
  if (!elementsKnown_) {
    elementsKnown_ = true;
    // The visible elements are collected once, at the first takt. Their addresses are kept, so the
    // net's elements must stay in place for the rest of the run.
    for (const NetObject& object : net.NetList()) {
      TimageS* const* element = std::get_if<TimageS*>(&object);
      if (element != nullptr && (*element)->Visible) elements_.push_back({*element});
    }
  }
  first = true;
  for (ElementState& state : elements_) {
    const TimageS& e = *state.element;
    // The three lists of fields, values and kElementFields run in parallel; a new field has to be
    // added at the same place in each.
    int ElementState::*const fields[] = {&ElementState::KolFishek, &ElementState::Tag, &ElementState::TaktProc,
                                         &ElementState::Parametr, &ElementState::IndexMain};
    const int now[] = {e.KolFishek, e.Tag, e.TaktProc, e.Parametr, e.IndexMain};
    // The first line lists each element with all fields, even unchanged zeros, as the base for
    // later differences. After that an element whose Tag alone goes from 2 to 3 is written with
    // just its Name and "Tag":3, and one without changes is left out.
    bool any = firstLine;
    for (std::size_t f = 0; f < std::size(now); ++f) any = any || state.*fields[f] != now[f];
    if (!any) continue;
    line_ += first ? "{" : ",{";
    first = false;
    AppendJsonKey(line_, "Name");
    AppendJsonCp1251String(line_, e.Name);
    for (std::size_t f = 0; f < std::size(now); ++f) {
      if (!firstLine && state.*fields[f] == now[f]) continue;
      Next(line_, kElementFields[f]);
      AppendJsonInteger(line_, now[f]);
      // Remembered so that the next takt is compared with what the reader has already been given.
      state.*fields[f] = now[f];
    }
    line_ += '}';
  }
  line_ += "]}";
  Write();
}

void RunTrace::Message(const std::string& textCp1251, int takt) {
  // Only the Changes format names the type of a line; in the Full format the first key tells the
  // kinds apart.
  line_ += format_ == TraceFormat::Changes ? "{\"type\":\"message\",\"message\":" : "{\"message\":";
  AppendJsonCp1251String(line_, textCp1251);
  Next(line_, "takt");
  AppendJsonInteger(line_, takt);
  line_ += '}';
  Write();
}

void RunTrace::Paused(int takt) {
  // In the Full format the takt itself is the value of "paused", with no separate "takt" member.
  line_ += format_ == TraceFormat::Changes ? "{\"type\":\"paused\",\"takt\":" : "{\"paused\":";
  AppendJsonInteger(line_, takt);
  line_ += '}';
  Write();
}

void RunTrace::End(const char* word, int takt) {
  line_ += format_ == TraceFormat::Changes ? "{\"type\":\"end\",\"end\":" : "{\"end\":";
  // The word goes through the same writer as the UTF-8 model path, not the Windows-1251 one used
  // for messages.
  AppendJsonString(line_, word);
  Next(line_, "takt");
  AppendJsonInteger(line_, takt);
  line_ += '}';
  Write();
}

}  // namespace kaldo
