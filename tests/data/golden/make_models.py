#!/usr/bin/env python3
"""Writes the models of the golden runs that exercise every built-in of the procedure language.

Each model is a net (.ALF, the model file's INI layout) and its unit text (.ald, Windows-1251,
CR LF). The models are checked in; this script only says how they were made, and makes them
again after a change of the nets below (then record the golden files again, see
tests/cli/GoldenRunTest.cpp).
usage: make_models.py FOLDER
"""
import os
import sys

EVENT = "Procedure {}OnChange(NameComponent:TComponent);"


class Model:
    def __init__(self, name, comment):
        self.name = name
        self.comment = comment
        self.elements = []  # (name, x, y, parametr, index_main, has_procedure)
        self.arcs = []
        self.bodies = {}  # element name -> body lines
        self.helpers = []  # (declaration, body lines)
        self.main = []

    def add(self, name, parametr=0, index_main=0, body=None):
        column = len(self.elements)
        self.elements.append((name, 40 + 90 * (column % 8), 60 + 90 * (column // 8), parametr,
                              index_main, body is not None))
        if body is not None:
            self.bodies[name] = body
        return name

    def arc(self, tail, head):
        self.arcs.append((tail, head))

    def helper(self, declaration, body):
        self.helpers.append((declaration, body))

    def model_file(self):
        place = {e[0]: (e[1], e[2]) for e in self.elements}
        lines = []
        for n, (tail, head) in enumerate(self.arcs, 1):
            lines += [f"[ARROW{n}]", f"Posicii1={tail}", f"Posicii2={head}",
                      f"Pos1x={place[tail][0]}", f"Pos1y={place[tail][1]}",
                      f"Pos2x={place[head][0]}", f"Pos2y={place[head][1]}", "Size=2",
                      "Color=clBlack", "SellectColor=clRed", "Visible=1", ""]
        counts = {kind: 0 for kind in ("KVAD", "CIRCLE", "OVAL", "MARK", "PEREXOD")}
        for e in self.elements:
            kind = e[0].rstrip("0123456789")
            counts[kind] = max(counts[kind], int(e[0][len(kind):]))
        lines += ["[SYSTEM]", f"KolArrow={len(self.arcs)}", f"KOL_ARROW={len(self.arcs)}",
                  "PosScrolVer=0", "PosScrolHorz=0"]
        lines += [f"Kol{kind.capitalize() if kind != 'PEREXOD' else 'Perexod'}={counts[kind]}"
                  for kind in ("KVAD", "CIRCLE", "OVAL", "MARK", "PEREXOD")]
        lines += [f"KOL_COMPON={len(self.elements)}", ""]
        for name, x, y, parametr, index_main, has_procedure in self.elements:
            procedure = EVENT.format(name) if has_procedure else ""
            lines += [f"[{name}]", f"Name={name}", f"PosX={x}", f"PosY={y}",
                      f"Parametr={parametr}", f"ProcNameOnChange={procedure}",
                      f"IndexMain={index_main}", "Visible=1", "Marker_One=0", ""]
        return "\r\n".join(lines)

    def unit_text(self):
        main = "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);"
        lines = ["// " + line for line in self.comment] + ["", f"Unit {self.name};", "interface",
                                                           main]
        lines += [EVENT.format(name) for name in self.bodies]
        lines += [declaration for declaration, _ in self.helpers]
        lines += ["implementation", main, "{"] + self.main + ["};"]
        for name, body in self.bodies.items():
            lines += [EVENT.format(name), "{"] + body + ["};"]
        for declaration, body in self.helpers:
            lines += [declaration, "{"] + body + ["};"]
        lines += ["end.", ""]
        return "\r\n".join(lines)


def tokens_model():
    """Value names of a token and an element, and the assignments of ApplyBuiltins."""
    m = Model("golden_tokens", [
        "Значения фишки и элемента в процедурах и все присваивания встроенных имён:",
        "атрибуты списком, по номеру и по имени фишки, желание выхода, размер,",
        "сообщения, пауза и продолжение, обнуление, удаление, индексы элементов, статистика."])
    m.main = ["CreateFishka_One := CIRCLE1, 7, 8, 9;", "CreateFishka_One := OVAL1, 3, 4;",
              "CreateFishka_One := NOSUCH1, 1;"]
    m.add("MARK1")
    m.add("PEREXOD1", parametr=1, body=["Install_Parametr := rnd(3);"])
    m.add("CIRCLE1", body=[
        "Install_Atrib := NomerFishki, KolFishekPos, Return_KolFishek;",
        "Install__Atrib[0] := Return_Znak;",
        "Install_Size := SummZaderFishek+1;",
        "Install_Znak := rnd(2)+1;",
        "FileWrite;"])
    m.add("PEREXOD2")
    m.add("OVAL1", body=[
        "Install__Atrib[1] := Return_ZnazhFishka[0]*10+IndexMain;",
        "Return_NameFishka[2] := Return_NameCompon;",
        "InstallPriorPos := NomerFishki;",
        "FileWrite;"])
    m.add("PEREXOD3", parametr=2)
    m.add("CIRCLE3", body=[
        "Null_Atrib;",
        "In_NamePos_Par := OVAL1, 2;",
        "Run_ned;",
        "FileWrite;",
        "if Return_Adress = PEREXOD1 then",
        "Install_Size :=gen;",
        "else",
        "Install_Size := Return_Adress;",
        "};"])
    m.add("PEREXOD4", parametr=1)
    m.add("CIRCLE2", body=[
        "Stop_ped;",
        "Install_Size := Return_Size NameComponent;",
        "if NomerFishki > 4 and KolFishekPos < 6 then",
        "Delete_Fishka;",
        "else",
        "ShowMessage := Вторая Return_NameFishka;",
        "};"])
    m.add("PEREXOD5")
    m.arc("MARK1", "PEREXOD1")
    m.arc("PEREXOD1", "CIRCLE1")
    m.arc("CIRCLE1", "PEREXOD2")
    m.arc("PEREXOD2", "OVAL1")
    m.arc("PEREXOD2", "CIRCLE2")
    m.arc("OVAL1", "PEREXOD3")
    m.arc("PEREXOD3", "CIRCLE3")
    m.arc("CIRCLE3", "PEREXOD4")
    m.arc("CIRCLE2", "PEREXOD5")
    return m


def routing_model():
    """Resolution transitions, copies, preferred outputs, installed delays, random choices,
    joins with sizes, marks straight at positions, a position joined to a position."""
    m = Model("golden_routing", [
        "Разрешающие переходы (Install_Position, Create_Fishka, Install_Parametr),",
        "случайный выбор выхода, соединение с Sum_Size, маркировка прямо на позицию."])
    m.add("MARK1")
    m.add("PEREXOD1")
    m.add("CIRCLE1")
    m.add("KVAD1")
    m.add("PEREXOD2", body=[
        "Install_Position := rnd(4);",
        "if NomerFishki > 6 then",
        "Create_Fishka;",
        "else",
        "Install_Parametr := NomerFishki/3;",
        "};"])
    m.add("CIRCLE2")
    m.add("CIRCLE3", body=["Install_Size := Return_Size+1;"])
    m.add("OVAL1", body=["FileWrite;"])
    m.add("PEREXOD3")
    m.add("CIRCLE4", index_main=1, body=["Install_Size :=A;"])
    m.add("CIRCLE5")
    m.add("PEREXOD4", body=["Sum_Size;"])
    m.add("CIRCLE6", body=["FileWrite;"])
    m.add("PEREXOD5")
    m.add("PEREXOD6", parametr=1)
    m.add("PEREXOD7")
    m.add("MARK2")
    m.add("CIRCLE7", body=["Install_Znak := 1;", "FileWrite;"])
    m.add("PEREXOD8", parametr=3)
    m.add("MARK3")
    m.add("CIRCLE8")
    m.add("CIRCLE9")
    m.arc("MARK1", "PEREXOD1")
    m.arc("PEREXOD1", "CIRCLE1")
    m.arc("CIRCLE1", "PEREXOD2")
    m.arc("KVAD1", "PEREXOD2")
    m.arc("PEREXOD2", "CIRCLE2")
    m.arc("PEREXOD2", "CIRCLE3")
    m.arc("PEREXOD2", "OVAL1")
    m.arc("CIRCLE2", "PEREXOD3")
    m.arc("PEREXOD3", "CIRCLE4")
    m.arc("PEREXOD3", "CIRCLE5")
    m.arc("CIRCLE4", "PEREXOD4")
    m.arc("CIRCLE3", "PEREXOD4")
    m.arc("PEREXOD4", "CIRCLE6")
    m.arc("CIRCLE6", "PEREXOD5")
    m.arc("OVAL1", "PEREXOD6")
    m.arc("CIRCLE5", "PEREXOD7")
    m.arc("PEREXOD7", "OVAL1")
    m.arc("MARK2", "CIRCLE7")
    m.arc("CIRCLE7", "PEREXOD8")
    m.arc("PEREXOD8", "CIRCLE2")
    m.arc("PEREXOD8", "CIRCLE5")
    m.arc("MARK3", "CIRCLE8")
    m.arc("CIRCLE8", "CIRCLE9")
    return m


def functions_model():
    """Every function and operator, conditions joined by and/or, calls of own procedures with
    and without parameters, a procedure that calls itself."""
    m = Model("golden_functions", [
        "Все функции и действия выражений, условия с and и or, вызовы своих процедур",
        "с параметрами и без, процедура, вызывающая сама себя."])
    m.main = ["CreateFishka_One := CIRCLE2, 900, 1, 2;"]
    m.add("MARK1")
    m.add("PEREXOD1")
    m.add("CIRCLE1", body=[
        "Install__Atrib[0] := sin(NomerFishki)*1000;",
        "Install__Atrib[1] := cos(NomerFishki)*1000;",
        "Install__Atrib[2] := tg(NomerFishki/7)*1000;",
        "Install_Size := exp(NomerFishki/4)*100+ln(7)*10-abs(0-atctg(3)*100);",
        "FileWrite;"])
    m.add("PEREXOD2", parametr=1)
    m.add("CIRCLE2", body=[
        "Bump(NomerFishki, 4);",
        "Mark(Return_NameFishka);",
        "Nothing();",
        "Again;",
        "FileWrite;",
        "if Return_ZnazhFishka[0] > 500 or Return_Size = 0 then",
        "Install_Znak := 1;",
        "else",
        "Install_Znak := 2;",
        "};"])
    m.add("PEREXOD3")
    m.add("CIRCLE3", body=[
        "if Return_ZnazhFishka[1] <> 8 then",
        "Install_Size := 10-2+3;",
        "else",
        "Install_Size := 8/2*2;",
        "};"])
    m.add("CIRCLE4", body=[
        "if Return_Size >= 3 and NomerFishki =< 9 then",
        "Install_Size := 2*-3;",
        "else",
        "Install_Size := (3+4)*2;",
        "};"])
    m.add("PEREXOD4")
    m.add("PEREXOD5", parametr=2)
    m.helper("Procedure Bump(x:integer;y:integer);", ["Install__Atrib[1] := x*y;"])
    m.helper("Procedure Mark(n:stroka);", ["ShowMessage := n;"])
    m.helper("Procedure Nothing();", ["Install_Parametr := 1;"])
    m.helper("Procedure Again();", ["Again;", "Install__Atrib[2] := 1/3+1/3+1/3;"])
    m.arc("MARK1", "PEREXOD1")
    m.arc("PEREXOD1", "CIRCLE1")
    m.arc("CIRCLE1", "PEREXOD2")
    m.arc("PEREXOD2", "CIRCLE2")
    m.arc("CIRCLE2", "PEREXOD3")
    m.arc("PEREXOD3", "CIRCLE3")
    m.arc("PEREXOD3", "CIRCLE4")
    m.arc("CIRCLE3", "PEREXOD4")
    m.arc("CIRCLE4", "PEREXOD5")
    return m


def main():
    folder = sys.argv[1]
    for model in (tokens_model(), routing_model(), functions_model()):
        base = os.path.join(folder, model.name)
        with open(base + ".ALF", "wb") as f:
            f.write(model.model_file().encode("cp1251"))
        with open(base + ".ald", "wb") as f:
            f.write(model.unit_text().encode("cp1251"))


if __name__ == "__main__":
    main()
