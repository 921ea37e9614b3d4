#pragma once
// The open model as the windows that work on it reach it: its working area (none once the
// script editor has been closed), its script editor, and its state against its files (the
// modified flag, the captions). The application controller owns the two windows and gives this
// to every window that needs them; New replaces both.
namespace kaldo {

class ModelDocument;
class TRabForm;
class TRedactor;

class OpenModel {
 public:
  virtual ~OpenModel() = default;
  virtual TRabForm* WorkArea() const = 0;
  virtual TRedactor* Editor() const = 0;
  virtual ModelDocument& Document() = 0;
  // New: the script editor and the working area are discarded, as closing the editor discards
  // them (Run is disabled), and a new pair is made, wired to the other windows and not yet shown.
  virtual void Renew() = 0;
};

}  // namespace kaldo
