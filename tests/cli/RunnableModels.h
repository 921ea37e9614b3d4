#pragma once
// Generated models that run and keep their tokens busy: positions of every kind, transitions
// with delays, several inputs (joins) and outputs (random choices), resolution transitions that
// steer, copy and change their delay, generators with pauses, sinks, and position procedures
// that set wishes, sizes and attributes and remove tokens on a condition. Each model is written
// with the program's own writers as NAME.ALF, NAME.ald and NAME.ini (the token attributes).
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "model/ModelFile.h"
#include "model/Net.h"
#include "script/UnitText.h"

namespace kaldo::testing {

struct WrittenModel {
  std::string model;     // the .ALF path
  std::string settings;  // the .ini path
};

inline WrittenModel WriteRunnableModel(unsigned seed, const std::filesystem::path& folder) {
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto chance = [&](int percent) { return pick(100) < percent; };
  Net net;
  int column = 0;
  const auto add = [&](std::string_view kind, int parametr = 0) -> TimageS& {
    const std::string name = net.NextName(kind);
    TimageS* e = net.CreateElement(name, 40 + 70 * (column % 12), 40 + 70 * (column / 12), true, false);
    ++column;
    net.LoadPicture(kind, name);
    e->Parametr = parametr;
    return *e;
  };
  const auto arc = [&](const TimageS& a, const TimageS& b) {
    net.CreateArc(net.NextName(kArrow), {a.Name, b.Name}, 0, 0, true, 2);
  };
  const int attributes = pick(3);
  struct Body {
    std::string header;
    std::vector<std::string> lines;
  };
  std::vector<Body> bodies;
  const auto give = [&](TimageS& e, std::vector<std::string> lines) {
    e.ProcNameOnChange = "Procedure " + e.Name + "OnChange(NameComponent:TComponent);";
    bodies.push_back({e.ProcNameOnChange, std::move(lines)});
  };

  std::vector<TimageS*> positions;
  for (int i = 2 + pick(6); i > 0; --i) positions.push_back(&add(chance(40) ? kOval : kCircle));
  const auto anyPosition = [&]() -> TimageS& { return *positions[static_cast<std::size_t>(pick(static_cast<int>(positions.size())))]; };
  std::vector<std::string> mainLines;
  for (int i = pick(3); i > 0; --i) mainLines.push_back("CreateFishka_One := " + anyPosition().Name + ", 3, 4;");

  for (int i = 1 + pick(5); i > 0; --i) {
    TimageS& t = add(kPerexod, pick(3));
    TimageS& input = anyPosition();
    arc(input, t);
    if (chance(25)) {  // a join: a second input, one of them the main one
      TimageS& second = anyPosition();
      if (&second != &input) {
        arc(second, t);
        (chance(50) ? input : second).IndexMain = 1;
        if (chance(50)) give(t, {"Sum_Size;"});
      }
    }
    const int outputs = pick(4);  // 0: a sink
    for (int o = 0; o < outputs; ++o) arc(t, anyPosition());
    if (outputs > 0 && chance(35)) {  // a resolution transition
      TimageS& k = add(kKvad);
      arc(k, t);
      t.Name2 = k.Name;
      std::vector<std::string> lines = {"Install_Position := rnd(" + std::to_string(outputs) + ")+1;"};
      if (chance(40)) lines.push_back("Create_Fishka;");
      if (chance(40)) lines.push_back("Install_Parametr := rnd(2);");
      if (chance(30)) lines.push_back("Install_Atrib := 7, 8;");
      give(t, lines);
    }
  }
  for (int i = 1 + pick(2); i > 0; --i) {
    TimageS& mark = add(kMark);
    if (chance(70)) {  // a generator with a pause
      TimageS& generator = add(kPerexod, pick(4));
      arc(mark, generator);
      arc(generator, anyPosition());
    } else {
      arc(mark, anyPosition());
    }
  }
  for (TimageS* p : positions) {
    if (!chance(50)) continue;
    std::vector<std::string> lines;
    if (chance(50)) lines.push_back("Install_Znak := rnd(3);");
    if (chance(40)) lines.push_back("Install_Size := s" + std::to_string(pick(10)) + ";");
    if (chance(30)) lines.push_back("Install__Atrib[0] := " + std::to_string(pick(100)) + ";");
    if (chance(30)) {
      lines.push_back("if Return_Znak = 2 then");
      lines.push_back("Delete_Fishka;");
      lines.push_back("};");
    }
    give(*p, lines);
  }

  UnitText unit = {"Unit generated;", "interface", "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);"};
  for (const Body& b : bodies) unit.push_back(b.header);
  unit.push_back("implementation");
  unit.push_back("Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);");
  unit.push_back("{");
  unit.insert(unit.end(), mainLines.begin(), mainLines.end());
  unit.push_back("};");
  for (const Body& b : bodies) {
    unit.push_back(b.header);
    unit.push_back("{");
    unit.insert(unit.end(), b.lines.begin(), b.lines.end());
    unit.push_back("};");
  }
  unit.push_back("end.");

  const std::string base = (folder / ("generated" + std::to_string(seed))).string();
  NoProgress progress;
  SaveModelFile(net, base + ".ALF", {}, progress);
  WriteUnitText(base + ".ald", unit);
  std::ofstream(base + ".ini", std::ios::binary) << "[FormParametr]\r\nKolAtribFishki=" << attributes << "\r\n";
  return {base + ".ALF", base + ".ini"};
}

}  // namespace kaldo::testing
