#pragma once
// The program's windows, reachable from each other as the windows of one desktop program are.
// The main window creates them at start-up in this order; New and Open replace the working area
// and the script editor, and update these pointers.
namespace kaldo {

class TGlavNa1;
class TRabForm;
class TRedactor;
class TAboutBox;
class TInspector;
class TRunForm;
class TOKBottomDlg;
class TSetupForm;

struct AppWindows {
  TGlavNa1* GlavNa1 = nullptr;
  TRabForm* RabForm = nullptr;
  TRedactor* Redactor = nullptr;
  TAboutBox* AboutBox = nullptr;
  TInspector* Inspector = nullptr;
  TRunForm* RunForm = nullptr;
  TOKBottomDlg* OKBottomDlg = nullptr;
  TSetupForm* SetupForm = nullptr;
};

AppWindows& Windows();

}  // namespace kaldo
