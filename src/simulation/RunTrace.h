#pragma once
// The trace of a run as JSON Lines (UTF-8, one object per line ended by LF), in one of two forms:
//
// Full: after set-up and after every takt, the state of every token created so far and of
// every visible element, {"takt": t, "tokens": [...], "elements": [...]}; a message line
// {"message": text, "takt": t} for every ShowMessage, {"paused": t} for every pause and last
// {"end": word, "takt": t}. Its size grows with the takts times the tokens ever created.
//
// Changes: the same information, each line with a "type": first {"type": "header", "format": 1,
// "model": path, "takts": N, "settings": {section: {key: value}}}, then after set-up and after
// every takt {"type": "takt", "takt": t, "tokens": [...], "elements": [...]} holding only what
// changed since the line before: a token or an element object carries its key ("NomerCompon",
// "Name") and the fields whose values changed (all of them the first time it appears); a
// removed token appears once more, in the takt of its removal, with "Visible": false, and never
// again. The message, pause and end lines are {"type": "message", "message": text, "takt": t},
// {"type": "paused", "takt": t} and {"type": "end", "end": word, "takt": t}. Its size grows with
// the takts and the changes, so a long run keeps a small trace. scripts/kaldo_trace.py rebuilds
// the full form from it.
//
// The lines are written by hand in the bytes nlohmann::json's compact dump gives, field order as
// above; the writer keeps no more than the last written state of the tokens still in the net.
#include <string>
#include <unordered_map>
#include <vector>

#include "model/FileWrite.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "simulation/TokenLayer.h"

namespace kaldo {

enum class TraceFormat { Changes, Full };

class RunTrace {
 public:
  // Writes into `out`, which must outlive the trace.
  RunTrace(OutputFile& out, TraceFormat format);

  // The header line (the changes form only): the model's path (UTF-8), the takts asked for and
  // the settings the run follows (the sections "FormParametr", "Statistika" and "FormTexn" as
  // the settings file writes them, the script editor's keys left out).
  void Header(const std::string& modelPathUtf8, int takts, const TSettings& settings);
  // The state line after set-up (takt 0) or after a takt. Takes the tokens' changes since the
  // last call (TokenLayer::TakeChanges).
  void Takt(int takt, TokenLayer& tokens, const Net& net);
  void Message(const std::string& textCp1251, int takt);
  void Paused(int takt);
  void End(const char* word, int takt);

 private:
  // The fields of an element the trace holds, as last written.
  struct ElementState {
    const TimageS* element = nullptr;
    int KolFishek = 0;
    int Tag = 0;
    int TaktProc = 0;
    int Parametr = 0;
    int IndexMain = 0;
  };
  void FullTakt(int takt, const TokenLayer& tokens, const Net& net);
  void ChangesTakt(int takt, TokenLayer& tokens, const Net& net);
  void Write();

  OutputFile& out_;
  TraceFormat format_;
  std::string line_;
  bool elementsKnown_ = false;
  std::vector<ElementState> elements_;
  std::unordered_map<int, TFishkaImage> written_;  // tokens still in the net, as last written
};

}  // namespace kaldo
