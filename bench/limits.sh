#!/usr/bin/env bash
# The limit measurements: each input must end with a clear result (a message or a normal end)
# within bounded memory. Prints, per case, the exit status, the last line the program wrote to
# standard error (or the start of its output), the wall-clock time and the peak resident memory
# (/usr/bin/time -v).
# usage: bench/limits.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
cli=$build/kaldo-cli
[ -x "$cli" ] || { echo "build $cli first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KALDO_HOME="$work" KALDO_NO_REGISTER=1

python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
mb = 1024 * 1024
with open(os.path.join(work, "random.ALF"), "wb") as f:
    f.write(os.urandom(50 * mb))
# Random INI-shaped text of the same size: sections and keys the reader knows, random numbers.
import random
r = random.Random(1)
words = ["Name", "KolArrow", "KOL_ARROW", "KOL_COMPON", "KolCircle", "PosX", "Posicii1", "Visible"]
kinds = ["KVAD", "CIRCLE", "SYSTEM", "ARROW", "OVAL"]
lines, size = [], 0
while size < 50 * mb:
    if r.randrange(4) == 0:
        line = "[%s%d]" % (r.choice(kinds), r.randrange(1000000))
    else:
        line = "%s=%d" % (r.choice(words), r.randrange(2000000))
    lines.append(line)
    size += len(line) + 2
with open(os.path.join(work, "random_ini.ALF"), "w") as f:
    f.write("\r\n".join(lines))
ten = 10 * mb
with open(os.path.join(work, "line_sum.txt"), "w") as f:
    f.write("Install_Znak := " + "1+" * (ten // 2) + "1;\n")
with open(os.path.join(work, "line_digits.txt"), "w") as f:
    f.write("Install_Znak := " + "7" * ten + ";\n")
deep = 100000
with open(os.path.join(work, "deep_groups.txt"), "w") as f:
    f.write("x := " + "(" * deep + "2+3" + ")" * deep + ";\n")
with open(os.path.join(work, "deep_calls.txt"), "w") as f:
    f.write("x := " + "abs(" * deep + "1" + ")" * deep + ";\n")
# PNML: one place with 50,000,000 empty children (a tree of them would take gigabytes), and
# 3,000,000 places (three times what the simple position counter can name).
pnml = '<pnml><net id="n" type="t"><page id="p">'
with open(os.path.join(work, "wide.pnml"), "w") as f:
    f.write(pnml + '<place id="x">' + "<a/>" * 50000000 + "</place></page></net></pnml>")
with open(os.path.join(work, "many.pnml"), "w") as f:
    f.write(pnml + "".join('<place id="p%d"/>' % i for i in range(3000000)) + "</page></net></pnml>")
PY
# A file of a few bytes asking for the largest number of arcs (each number gets an arc).
printf '[SYSTEM]\r\nKolArrow=1000000\r\nKOL_ARROW=1\r\n' >"$work/arcs.ALF"
cp "$here/../examples/bank.ALF" "$here/../examples/bank.ald" "$work/"
cp "$here/../examples/attributes.ALF" "$here/../examples/attributes.ald" "$here/../examples/attributes.ini" "$work/"
# The bank model's unit text with a 10 MB statement in Main (read at the start of the run) and a
# 10 MB comment line.
python3 - "$here/../examples/bank.ald" "$work/bank_long.ald" <<'PY'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
at = lines.index(b"{") + 1
lines.insert(at, b"x := " + b"1+" * (5 * 1024 * 1024) + b"1;")
lines.append(b"// " + b"x" * (10 * 1024 * 1024))
open(sys.argv[2], "wb").write(b"\r\n".join(lines))
PY
cp "$work/bank.ALF" "$work/bank_long.ALF"
# 10,000 queue chains: 50,000 elements and 40,000 arcs, for the pictures of a large net.
python3 "$here/generate_queue_chains.py" "$work/chains.ALF" 10000 5

measure() {
  local name=$1
  shift
  local input=$1
  shift
  set +e
  /usr/bin/time -v -o "$work/time.txt" "$@" <"$input" >"$work/out.txt" 2>"$work/err.txt"
  local status=$?
  set -e
  local seconds rss first
  seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  # The last message, or else the start of the output.
  first=$(tail -n 1 "$work/err.txt" | cut -c1-100)
  [ -n "$first" ] || first="output: $(head -c 60 "$work/out.txt" | head -n 1)"
  printf '%-34s exit %-3s %9s  %8s KB  %s\n' "$name" "$status" "$seconds" "$rss" "$first"
}

echo "case                               status      time  peak memory  result"
measure "50 MB random bytes as a model" /dev/null "$cli" run "$work/random.ALF" --takts 1
measure "50 MB random INI text as a model" /dev/null "$cli" run "$work/random_ini.ALF" --takts 1
measure "a few bytes asking for 10^6 arcs: run" /dev/null "$cli" run "$work/arcs.ALF" --takts 1
measure "the same: resave" /dev/null "$cli" resave "$work/arcs.ALF" "$work/arcs_out.ALF"
measure "the same: resave --force" /dev/null "$cli" resave "$work/arcs.ALF" "$work/arcs_out.ALF" --force
measure "10 MB line: 1+1+...+1" "$work/line_sum.txt" "$cli" pass functions
measure "10 MB line: one 10 MB number" "$work/line_digits.txt" "$cli" pass int-arg Install_Znak
measure "10 MB line: normalise" "$work/line_sum.txt" "$cli" pass normalise
measure "10 MB lines in a run of 100 takts" /dev/null "$cli" --clock 1000 run "$work/bank_long.ALF" --takts 100
measure "100,000 nested groups ((2+3))" "$work/deep_groups.txt" "$cli" pass functions
measure "100,000 nested calls abs(...)" "$work/deep_calls.txt" "$cli" pass functions
measure "1,000,000 takts of the bank model" /dev/null "$cli" --clock 1000 run "$work/bank.ALF" --takts 1000000
measure "a few bytes asking for 10^6 arcs: export" /dev/null "$cli" export "$work/arcs.ALF" "$work/arcs.pnml"
measure "its PNML: import" /dev/null "$cli" import "$work/arcs.pnml" "$work/arcs_back.ALF"
measure "PNML: a place with 5*10^7 children" /dev/null "$cli" import "$work/wide.pnml" "$work/wide.ALF"
measure "PNML: 3,000,000 places" /dev/null "$cli" import "$work/many.pnml" "$work/many.ALF"
measure "50,000 elements: SVG" /dev/null "$cli" export "$work/chains.ALF" "$work/chains.svg"
measure "50,000 elements: PDF" /dev/null "$cli" export "$work/chains.ALF" "$work/chains.pdf"
measure "50,000 elements: PNG at scale 1" /dev/null "$cli" export "$work/chains.ALF" "$work/chains.png"
measure "50,000 elements: PNG at scale 0.95" /dev/null "$cli" export "$work/chains.ALF" "$work/chains.png" --scale 0.95
measure "1,000,000 takts of attributes, statistics" /dev/null "$cli" --clock 1000 run "$work/attributes.ALF" --takts 1000000 --settings "$work/attributes.ini" --stat "$work/stat.txt"
