#!/usr/bin/env bash
# Checks that no source file includes a header of a layer above its own. The layers, lowest
# first: model < script < simulation < exchange < platform < editor < app, and cli beside app (neither of
# the two includes the other). A file may include the headers of its own folder and of every
# layer below it. Every folder under SRC must be one of the layers, so that a new folder is
# given its place here before it is used.
#
# Usage: scripts/check_layers.sh [--graph] SRC
#   --graph  also prints the include arrows between the folders, with their counts
# Exit status: 0 when every include points down or stays in its folder, 1 otherwise.
set -euo pipefail

graph=0
if [[ ${1:-} == --graph ]]; then
  graph=1
  shift
fi
src=${1:?usage: check_layers.sh [--graph] SRC}
[[ -d $src ]] || { echo "check_layers.sh: no folder $src" >&2; exit 2; }

cd "$src"
mapfile -t files < <(find . -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | LC_ALL=C sort)
((${#files[@]})) || { echo "check_layers.sh: no sources under $src" >&2; exit 2; }

# One line per include: file, line number, q (quoted) or a (angle brackets), included path.
grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${files[@]}" /dev/null |
  sed -E -e 's/^([^:]+):([0-9]+):[^"<]*"([^"]*)".*/\1 \2 q \3/' -e 's/^([^:]+):([0-9]+):[^"<]*<([^>]*)>.*/\1 \2 a \3/' |
  LC_ALL=C awk -v graph="$graph" -v prefix="$src" '
    BEGIN {
      split("model script simulation exchange platform editor app", order, " ")
      for (i = 1; i <= 7; ++i) rank[order[i]] = i
      rank["cli"] = rank["app"]
      bad = 0
    }
    function folder(path) { return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : "" }
    {
      file = $1; line = $2; quoted = $3 == "q"; included = $4
      from = folder(file); to = folder(included)
      # <QWidget>, <sys/un.h>: headers from outside, unless the folder is one of ours.
      if (!quoted && !(to in rank)) next
      where = prefix "/" file ":" line ": "
      if (!(from in rank)) {
        if (!(from in named)) print where from " is not a layer: give it its place in scripts/check_layers.sh"
        named[from] = 1; bad = 1; next
      }
      if (to == "") next  # a header named without its folder
      if (!(to in rank)) { print where from " includes " included ", which is in no layer"; bad = 1; next }
      ++arrows[from " -> " to]
      if (to == from) next
      if (rank[to] > rank[from]) { print where from " includes " included ": " to " is above " from; bad = 1 }
      else if (rank[to] == rank[from]) { print where from " includes " included ": " to " stands beside " from; bad = 1 }
    }
    END {
      if (graph) {
        print "include arrows between folders (count of include lines):"
        n = 0
        for (a in arrows) keys[++n] = a
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && keys[j - 1] > keys[j]; --j) { t = keys[j]; keys[j] = keys[j - 1]; keys[j - 1] = t }
        for (i = 1; i <= n; ++i) { split(keys[i], ends, " -> "); if (ends[1] != ends[2]) printf "  %-22s %d\n", keys[i], arrows[keys[i]] }
        print "includes within a folder:"
        for (i = 1; i <= n; ++i) { split(keys[i], ends, " -> "); if (ends[1] == ends[2]) printf "  %-22s %d\n", keys[i], arrows[keys[i]] }
      }
      exit bad
    }'
