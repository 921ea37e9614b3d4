// Writes the example models (.ALF, .ald and, where one is needed, a settings file) with the
// program's own writers. Usage: bench_example_models FOLDER
#include <iostream>
#include <string>
#include <vector>

#include "model/IniFile.h"
#include "model/ModelFile.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "script/UnitText.h"

namespace {

using namespace kaldo;

// Builds one example net from left to right. The elements live in net, and the references Add
// returns point into it: callers keep them while adding more elements and must not use them after
// the Model is gone.
struct Model {
  Net net;
  int column = 0;
  // The name is drawn once and serves the element, its picture and its procedure header. Numbering
  // runs per kind in the order of the calls, so the unit texts and scripts that say CIRCLE3 or
  // PEREXOD1 hold only while the Add calls keep their order.
  TimageS& Add(std::string_view kind, int row, int parametr = 0, bool withProcedure = false) {
    const std::string name = net.NextName(kind);
    // The column moves on with each call, whatever the row, so no two elements share an x. The
    // third element of row 0 lands at x = 60 + 110 * 2 = 280, y = 80; one in row 1 has y = 190.
    TimageS* e = net.CreateElement(name, 60 + 110 * column++, 80 + 110 * row, true, false);
    net.LoadPicture(kind, name);
    e->Parametr = parametr;
    // This header is the link between the element and its script: Unit copies the same string into
    // the unit text, so the two cannot drift apart.
    if (withProcedure) e->ProcNameOnChange = "Procedure " + name + "OnChange(NameComponent:TComponent);";
    return *e;
  }
  // Joins by name, tail first: the arc leads from a to b.
  void Arc(const TimageS& a, const TimageS& b) {
    net.CreateArc(net.NextName(kArrow), {a.Name, b.Name}, kColourBlack, kColourBlack, true, 2);
  }
};

// The statements of one element's procedure, without header or braces, which Unit adds. The
// element is only pointed to, and must have been added with withProcedure, or its header line in
// the unit would be empty.
struct Body {
  const TimageS* element;
  std::vector<std::string> lines;
};

// Puts the unit together in a fixed order: comment, unit name, the declarations under interface,
// then under implementation the same headers with their bodies, Main first. The literals here are
// UTF-8 while the unit is kept in CP1251, so text that may hold Cyrillic is converted line by
// line.
UnitText Unit(const std::string& name, const std::vector<std::string>& comment,
              const std::vector<std::string>& mainLines, const std::vector<Body>& bodies) {
  UnitText unit;
  for (const auto& line : comment) unit.push_back(Utf8ToCp1251("// " + line));
  unit.push_back("");
  unit.push_back("Unit " + name + ";");
  unit.push_back(Utf8ToCp1251("interface  //Описываются все констатны и глобальные переменные"));
  unit.push_back("Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);");
  // Declares each procedure with the very string that heads its body further down.
  for (const auto& b : bodies) unit.push_back(b.element->ProcNameOnChange);
  unit.push_back(Utf8ToCp1251("implementation\t//Реализация работы"));
  unit.push_back("Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);");
  unit.push_back("{");
  for (const auto& line : mainLines) unit.push_back(Utf8ToCp1251(line));
  unit.push_back("};");
  for (const auto& b : bodies) {
    unit.push_back(b.element->ProcNameOnChange);
    unit.push_back("{");
    // Script lines can hold Cyrillic too, as the generator's ShowMessage line does.
    for (const auto& line : b.lines) unit.push_back(Utf8ToCp1251(line));
    unit.push_back("};");
  }
  unit.push_back("end.");
  return unit;
}

// Writes NAME.ALF and NAME.ald into the folder and reports failure on stderr. The model goes
// through memory first: its bytes are loaded into a second net, and that one is saved.
bool Save(const std::string& folder, const std::string& name, Model& model, const UnitText& unit) {
  NoProgress progress;
  // Saved as a model opened in the program and saved again: the reader gathers the elements by
  // kind, so the file is in the order every later save keeps.
  Net opened;
  std::string error = LoadModelBytes(ModelFileBytes(model.net, {}, progress), name, opened, progress).error;
  if (error.empty()) error = SaveModelFile(opened, folder + "/" + name + ".ALF", {}, progress);
  std::string unitError;
  // A model error short-circuits the test, so no unit is written for a model that failed. When the
  // unit itself fails, the .ALF is already on disk and stays there.
  if (!error.empty() || !WriteUnitText(folder + "/" + name + ".ald", unit, &unitError)) {
    std::cerr << Cp1251ToUtf8(error + unitError) << "\n";
    return false;
  }
  return true;
}

// One straight chain with no procedures, so Main in its unit is empty. The teller is added before
// the exit and thus becomes PEREXOD1, the name the unit's comment uses.
bool Bank(const std::string& folder) {
  Model m;
  auto& mark = m.Add(kMark, 0);
  auto& queue = m.Add(kOval, 0);
  auto& teller = m.Add(kPerexod, 0, 2);
  auto& desk = m.Add(kCircle, 0);
  auto& leave = m.Add(kPerexod, 0);
  m.Arc(mark, queue);
  m.Arc(queue, teller);
  m.Arc(teller, desk);
  m.Arc(desk, leave);
  return Save(folder, "bank", m,
              Unit("bank",
                   {"Очередь в банке: MARK1 каждый такт приводит клиента в очередь OVAL1,",
                    "кассир PEREXOD1 обслуживает его 2 такта (Parametr), клиент уходит",
                    "через стол CIRCLE1 и сток PEREXOD2 (переход без выходов).",
                    "Каждый клиент в очереди отсчитывает задержку кассира; очередь",
                    "устанавливается на трёх клиентах, а обслуживается один за такт."},
                   {}, {}));
}

bool Router(const std::string& folder) {
  Model m;
  auto& mark = m.Add(kMark, 0);
  auto& in = m.Add(kCircle, 0);
  auto& kvad = m.Add(kKvad, 1);
  auto& router = m.Add(kPerexod, 0, 0, true);
  auto& a = m.Add(kCircle, 0);
  auto& b = m.Add(kCircle, 1);
  auto& c = m.Add(kCircle, 2);
  m.Arc(mark, in);
  m.Arc(in, router);
  m.Arc(kvad, router);
  // The permitting position is tied to the router twice, by the arc above and by its name here.
  router.Name2 = kvad.Name;
  m.Arc(router, a);
  m.Arc(router, b);
  m.Arc(router, c);
  // Gives each output a transition of its own, without outputs, as a sink. Seven elements come
  // before them, so they stand in columns 7 to 9 of row 3, at x = 830, 940 and 1050.
  for (TimageS* out : {&a, &b, &c}) m.Arc(*out, m.Add(kPerexod, 3));
  return Save(folder, "router", m,
              Unit("router",
                   {"Маршрутизатор: PEREXOD1 связан с разрешающей позицией KVAD1.",
                    "Его процедура выбирает выход 2 (Install_Position), просит копии",
                    "на другие свободные выходы (Create_Fishka без значения) и",
                    "ставит себе задержку 1 (Install_Parametr)."},
                   {}, {{&router, {"Install_Position := 2;", "Create_Fishka;", "Install_Parametr := 1;"}}}));
}

bool Assembly(const std::string& folder) {
  Model m;
  auto& mark1 = m.Add(kMark, 0);
  auto& mark2 = m.Add(kMark, 1);
  auto& body = m.Add(kCircle, 0, 0, true);
  auto& wheel = m.Add(kCircle, 1, 0, true);
  auto& join = m.Add(kPerexod, 0, 0, true);
  auto& car = m.Add(kCircle, 0);
  auto& out = m.Add(kPerexod, 0);
  // Set by hand because Add has no argument for it. The unit's comment builds on this value: the
  // body's token goes on and the wheel's is absorbed.
  body.IndexMain = 1;
  m.Arc(mark1, body);
  m.Arc(mark2, wheel);
  m.Arc(body, join);
  m.Arc(wheel, join);
  m.Arc(join, car);
  m.Arc(car, out);
  return Save(folder, "assembly", m,
              Unit("assembly",
                   {"Сборочная линия: кузов (CIRCLE1, IndexMain = 1) и колесо (CIRCLE2)",
                    "соединяются переходом PEREXOD1. Главная фишка кузова идёт дальше,",
                    "фишка колеса поглощается, а Sum_Size складывает размеры: \"AB\"."},
                   {}, {{&body, {"Install_Size :=A;"}}, {&wheel, {"Install_Size :=B;"}}, {&join, {"Sum_Size;"}}}));
}

// The mark points straight at a transition instead of a position. CIRCLE1 has no procedure; the
// pause and the resumption sit in CIRCLE2 and CIRCLE3, so the order of c1, c2 and c3 matters to
// the unit's comment.
bool Generator(const std::string& folder) {
  Model m;
  auto& mark = m.Add(kMark, 0);
  auto& gen = m.Add(kPerexod, 0, 1, true);
  auto& c1 = m.Add(kCircle, 0);
  auto& p1 = m.Add(kPerexod, 0);
  auto& c2 = m.Add(kCircle, 0, 0, true);
  auto& p2 = m.Add(kPerexod, 0);
  auto& c3 = m.Add(kCircle, 0, 0, true);
  auto& sink = m.Add(kPerexod, 0);
  m.Arc(mark, gen);
  m.Arc(gen, c1);
  m.Arc(c1, p1);
  m.Arc(p1, c2);
  m.Arc(c2, p2);
  m.Arc(p2, c3);
  m.Arc(c3, sink);
  return Save(folder, "generator", m,
              Unit("generator",
                   {"Генератор: MARK1 указывает на переход PEREXOD1 с задержкой 1, поэтому",
                    "фишка появляется в CIRCLE1 в конце тактов 2, 4, 6...; каждое чтение",
                    "процедуры генератора показывает сообщение (ShowMessage).",
                    "CIRCLE2 ставит прогон на паузу (Stop_ped), CIRCLE3 продолжает (Run_ned)."},
                   {}, {{&gen, {"ShowMessage := Заявка;"}}, {&c2, {"Stop_ped;"}}, {&c3, {"Run_ned;"}}}));
}

// Two separate nets in one model. No mark feeds the main chain: its token comes from Main, which
// names CIRCLE1. The script of CIRCLE2 names CIRCLE3, so loose has to be added after end. The
// token starts with attribute 0 equal to 5, so the condition in CIRCLE2 picks the size big.
bool Attributes(const std::string& folder) {
  Model m;
  auto& start = m.Add(kCircle, 0, 0, true);
  auto& p1 = m.Add(kPerexod, 0);
  auto& check = m.Add(kCircle, 0, 0, true);
  auto& p2 = m.Add(kPerexod, 0);
  auto& end = m.Add(kCircle, 0, 0, true);
  auto& mark = m.Add(kMark, 1);
  auto& loose = m.Add(kCircle, 1, 0, true);
  m.Arc(start, p1);
  m.Arc(p1, check);
  m.Arc(check, p2);
  m.Arc(p2, end);
  m.Arc(mark, loose);
  // A local copy: the changes go only into the settings file, and the global Settings is not
  // touched here.
  TSettings settings = DefaultSettings();
  settings.KolAtribFishki = 2;
  settings.Start_Stat = true;
  settings.Stat_Takt = settings.Stat_NameFish = settings.Stat_Atrib = settings.Stat_Size = true;
  settings.Stat_NameCom = settings.Stat_IndexCom = settings.Stat_Kuda = settings.Stat_OtKuda = true;
  settings.Stat_ParCom = settings.Stat_KolFishekPos = settings.Stat_AdressCreateFishka = true;
  IniFile ini;
  WriteValues(ini, DefaultEditorValues(), settings);
  // The settings come first; if they cannot be written, the function stops before the model.
  if (const std::string error = ini.SaveFile(folder + "/attributes.ini"); !error.empty()) {
    std::cerr << Cp1251ToUtf8(error) << "\n";
    return false;
  }
  return Save(folder, "attributes", m,
              Unit("attributes",
                   {"Атрибуты и статистика (настройки attributes.ini: KolAtribFishki = 2,",
                    "все строки статистики включены). Main создаёт фишку в CIRCLE1 с",
                    "атрибутами 5, 6, 7. CIRCLE2 проверяет атрибут 0 в условии, меняет",
                    "атрибут 1 (Install__Atrib[1]) и индекс CIRCLE3 (In_NamePos_Par).",
                    "CIRCLE3 обнуляет атрибуты (Null_Atrib) и ставит себе индекс",
                    "(InstallPriorPos). MARK1 кормит CIRCLE4, который ставит атрибуты",
                    "(Install_Atrib) и удаляет фишку (Delete_Fishka). Все пишут FileWrite."},
                   {"CreateFishka_One := CIRCLE1, 5, 6, 7;"},
                   {{&start, {"FileWrite;"}},
                    {&check, {"Install__Atrib[1] := 8;", "In_NamePos_Par := CIRCLE3, 2;", "FileWrite;",
                              "if Return_ZnazhFishka[0] = 5 then", "Install_Size :=big;", "else",
                              "Install_Size :=small;", "};"}},
                    {&end, {"Null_Atrib;", "InstallPriorPos := 9;", "FileWrite;"}},
                    {&loose, {"Install_Atrib := 1, 2;", "FileWrite;", "Delete_Fishka;"}}}));
}

}  // namespace

// Exits with 2 on wrong usage, 1 when a model could not be written and 0 when all were.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: bench_example_models FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  kaldo::Settings = kaldo::DefaultSettings();
  // The first failure stops the chain; files written before it remain.
  const bool ok = Bank(folder) && Router(folder) && Assembly(folder) && Generator(folder) &&
                  Attributes(folder);
  return ok ? 0 : 1;
}
