#!/usr/bin/env python3
"""Reads the trace of a KALDO run (kaldo-cli run --trace) and rebuilds the full state of every
takt from the changes form, the default form of the trace.

    kaldo_trace.py full [TRACE.jsonl]     the trace in the full form, as --trace-format full
                                          writes it, on standard output
    kaldo_trace.py states [TRACE.jsonl]   only the state lines of the full form

Without a file the trace is read from standard input. As a module:

    for line in full_lines(open("trace.jsonl", encoding="utf-8")): ...

gives the objects of the full form: {"takt", "tokens", "elements"} after set-up and after each
takt (every token created so far and every element, with all their fields), {"message",
"takt"}, {"paused"} and {"end", "takt"}. Only the standard library is used.
"""
import json
import sys


class TraceError(Exception):
    """A line that is no line of a trace in the changes form."""


def full_lines(lines):
    """The objects of the full form, one for each state, message, pause and end line."""
    tokens = {}    # number -> fields, in the order of the first record
    elements = {}  # name -> fields, in the net's order (all of them appear in the first state)
    for number, text in enumerate(lines, 1):
        if not text.strip():
            continue
        try:
            line = json.loads(text)
        except ValueError as error:
            raise TraceError(f"line {number}: not JSON: {error}") from None
        kind = line.get("type")
        if kind == "header":
            if line.get("format") != 1:
                raise TraceError(f"line {number}: trace format {line.get('format')} is not 1")
        elif kind == "takt":
            for change in line["tokens"]:
                merge(tokens.setdefault(change["NomerCompon"], {}), change)
            for change in line["elements"]:
                merge(elements.setdefault(change["Name"], {}), change)
            yield {"takt": line["takt"],
                   "tokens": [dict(tokens[k]) for k in sorted(tokens)],
                   "elements": [dict(e) for e in elements.values()]}
        elif kind == "message":
            yield {"message": line["message"], "takt": line["takt"]}
        elif kind == "paused":
            yield {"paused": line["takt"]}
        elif kind == "end":
            yield {"end": line["end"], "takt": line["takt"]}
        else:
            raise TraceError(f"line {number}: no line of a changes trace (type {kind!r})")


def merge(state, change):
    """The changed fields replace the old ones; the first record gives the fields' order."""
    for key, value in change.items():
        state[key] = value


def dump(line):
    """One line of the full form, in the bytes kaldo-cli writes."""
    return json.dumps(line, ensure_ascii=False, separators=(",", ":"))


def main(argv):
    if len(argv) not in (2, 3) or argv[1] not in ("full", "states"):
        sys.stderr.write(__doc__)
        return 2
    source = open(argv[2], encoding="utf-8") if len(argv) == 3 else sys.stdin
    out = sys.stdout
    out.reconfigure(encoding="utf-8", newline="\n")
    try:
        for line in full_lines(source):
            if argv[1] == "states" and "tokens" not in line:
                continue
            out.write(dump(line) + "\n")
    except (TraceError, KeyError) as error:
        sys.stderr.write(f"kaldo_trace.py: {error}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
