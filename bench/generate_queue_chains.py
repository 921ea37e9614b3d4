#!/usr/bin/env python3
"""Writes a model file of N queue chains MARK -> OVAL -> PEREXOD -> CIRCLE -> PEREXOD (sink).

The first transition's delay outlasts the run, so every mark adds a token to its queue in every
takt and the live tokens grow to chains x takts; the file is written in the model file's INI
layout (CR LF), with an empty unit text beside it.
usage: generate_queue_chains.py OUT.ALF CHAINS DELAY
"""
import sys


def main():
    out, chains, delay = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    lines = []
    arcs = []
    elements = {"KVAD": [], "CIRCLE": [], "OVAL": [], "MARK": [], "PEREXOD": []}
    for i in range(chains):
        y = 40 * (i % 700) + 20
        x0 = 260 * (i // 700) + 20
        mark, oval, wait, place, sink = (f"MARK{i+1}", f"OVAL{i+1}", f"PEREXOD{2*i+1}",
                                         f"CIRCLE{i+1}", f"PEREXOD{2*i+2}")
        elements["MARK"].append((mark, x0, y, 0))
        elements["OVAL"].append((oval, x0 + 50, y, 0))
        elements["PEREXOD"].append((wait, x0 + 110, y - 10, delay))
        elements["CIRCLE"].append((place, x0 + 150, y, 0))
        elements["PEREXOD"].append((sink, x0 + 210, y - 10, 0))
        arcs += [(mark, oval), (oval, wait), (wait, place), (place, sink)]
    for n, (tail, head) in enumerate(arcs, 1):
        lines += [f"[ARROW{n}]", f"Posicii1={tail}", f"Posicii2={head}", "Pos1x=0", "Pos1y=0",
                  "Pos2x=0", "Pos2y=0", "Size=2", "Color=clBlack", "SellectColor=clRed",
                  "Visible=1", ""]
    count = sum(len(v) for v in elements.values())
    lines += ["[SYSTEM]", f"KolArrow={len(arcs)}", f"KOL_ARROW={len(arcs)}", "PosScrolVer=0",
              "PosScrolHorz=0", "KolKvad=0", f"KolCircle={chains}", f"KolOval={chains}",
              f"KolMark={chains}", f"KolPerexod={2*chains}", f"KOL_COMPON={count}", ""]
    for kind in ("KVAD", "CIRCLE", "OVAL", "MARK", "PEREXOD"):
        for name, x, y, parametr in elements[kind]:
            lines += [f"[{name}]", f"Name={name}", f"PosX={x}", f"PosY={y}",
                      f"Parametr={parametr}", "ProcNameOnChange=", "IndexMain=0", "Visible=1",
                      "Marker_One=0", ""]
    with open(out, "wb") as f:
        f.write("\r\n".join(lines).encode("cp1251"))
    unit = ["Unit chains;", "interface",
            "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);", "implementation",
            "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);", "{", "};", "end.", ""]
    with open(out[:-4] + ".ald", "wb") as f:
        f.write("\r\n".join(unit).encode("cp1251"))


if __name__ == "__main__":
    main()
