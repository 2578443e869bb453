#!/usr/bin/env python3
"""The manual pages against the programs' --help: every option --help lists
is a heading of the page's OPTIONS and every heading there is in --help; the
same for the exit statuses, and for the viewer's keys against its KEYS. A
change to one without the other fails here. The page must also render
without a warning from groff.

    check_man.py --bin BUILD_DIR --man docs/man   (runs the self-test first)
    check_man.py --selftest      the parsers on pages that drifted, alone
"""

import argparse
import os
import re
import subprocess
import sys

PROGRAMS = ["aseviewer", "aseinfo", "aseconvert"]
OPTION = re.compile(r"(?<![\w-])(--?[a-z][a-z0-9-]*|--)(?![\w-])")
KEY_WORDS = re.compile(r"^(?:(?:Shift\+)?(?:[A-Z0-9]|F\d+)|Space|Escape|Home|Page Down|Page Up|comma|period)$")


def help_options(text):
    """The options of --help's usage lines and of its option column: lines
    indented by two spaces that start with a dash (deeper lines are the
    descriptions, which name other options in passing)."""
    found = set()
    in_usage = False
    for line in text.splitlines():
        # The usage line and those below it indented under its program name.
        in_usage = line.startswith("usage:") or (in_usage and line.startswith("       "))
        if in_usage:
            found |= set(OPTION.findall(line.replace("usage:", "")))
        m = re.match(r"^  (-\S.*)$", line)
        if m:
            found |= set(OPTION.findall(re.split(r"\s{2,}", m.group(1))[0]))
    return found


def help_statuses(text):
    tail = text[text.index("Exit status:") + len("Exit status:"):]
    return set(re.findall(r"(?:^|[;:\n])\s*(\d)\s", tail))


def help_keys(text):
    """The key names of the viewer's `Keys:` paragraph: each item's leading
    words that name keys ("H or F1 help", "comma and period one frame")."""
    para = re.search(r"Keys: (.*?)\nMouse:", text, re.S).group(1).replace("\n", " ")
    para = para.replace("With MODEL also:", ",")
    keys = set()
    for item in re.split(r"[,.]\s+", para):
        words = re.sub(r"Page (Down|Up)", r"Page_\1", item.strip()).split()
        for w in words:
            w = w.replace("_", " ")
            if w in ("or", "and"):
                continue
            if not KEY_WORDS.match(w):
                break
            keys.add(w)
    return keys


def plain(troff):
    """A heading line of troff source as text: macro, quotes and font escapes
    gone, `\\-` a dash."""
    line = re.sub(r"^\.\w+\s*", "", troff)
    line = line.replace("\\-", "-").replace("\\&", "")
    line = re.sub(r"\\f[BIRP]", "", line)
    return line.replace('"', "")


def man_sections(source):
    """{section: [heading text of each .TP]}"""
    sections, name, after_tp = {}, None, False
    for line in source.splitlines():
        if line.startswith(".SH "):
            name = line[4:].strip().strip('"')
            sections[name] = []
        elif line.startswith(".TP"):
            after_tp = True
        elif after_tp:
            after_tp = False
            if name is not None:
                sections[name].append(plain(line))
    return sections


def man_keys(headings):
    keys = set()
    for h in headings:
        for k in re.split(r"\s+(?:or|and)\s+", h.strip()):
            keys.add(k.strip())
    return keys


def compare(name, what, from_help, from_man):
    problems = []
    for x in sorted(from_help - from_man):
        problems.append("%s: %s %s in --help, not in the manual page" % (name, what, x))
    for x in sorted(from_man - from_help):
        problems.append("%s: %s %s in the manual page, not in --help" % (name, what, x))
    return problems


def check_program(name, help_text, source):
    sections = man_sections(source)
    problems = []
    for needed in ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES"]:
        if needed not in sections:
            problems.append("%s: no %s section" % (name, needed))
    opts = set()
    for h in sections.get("OPTIONS", []):
        opts |= set(OPTION.findall(h))
    problems += compare(name, "option", help_options(help_text), opts)
    statuses = {h.strip() for h in sections.get("EXIT STATUS", [])}
    problems += compare(name, "exit status", help_statuses(help_text), statuses)
    if "Keys:" in help_text:
        problems += compare(name, "key", help_keys(help_text), man_keys(sections.get("KEYS", [])))
    return problems


def selftest():
    """Pages that drifted from their --help, each caught."""
    help_text = ("usage: prog [-a] FILE\n"
                 "       (--extra goes with it)\n"
                 "  -a, --all        everything\n"
                 "  --size WxH       the size; see\n"
                 "                   --other for more\n"
                 "  --               the rest are files\n"
                 "Keys: R next, H or F1 help, Page Down or N next. With MODEL also: Shift+L lights, F12 or S a shot.\n"
                 "Mouse: drag.\n"
                 "Exit status: 0 done; 1 not; 2 bad usage.\n")
    good = (".SH NAME\n.SH SYNOPSIS\n.SH DESCRIPTION\n.SH OPTIONS\n"
            ".TP\n.BR \\-a \", \" \\-\\-all\nx\n.TP\n.BI \\-\\-size \" W\" x H\nx\n"
            ".TP\n.B \\-\\-extra\nx\n.TP\n.B \\-\\-\nx\n"
            ".SH KEYS\n.TP\n.B R\nx\n.TP\n.BR H \" or \" F1\nx\n.TP\n.BR \"Page Down\" \" or \" N\nx\n"
            ".TP\n.BR F12 \" or \" S\nx\n.TP\n.B Shift+L\nx\n"
            ".SH EXIT STATUS\n.TP\n.B 0\nx\n.TP\n.B 1\nx\n.TP\n.B 2\nx\n.SH EXAMPLES\n")
    cases = [
        ("the same", good, 0),
        ("an option left out", good.replace(".TP\n.B \\-\\-extra\nx\n", ""), 1),
        ("an option --help lacks", good.replace("\\-\\-all", "\\-\\-all\\-of\\-it"), 2),
        ("a status left out", good.replace(".TP\n.B 2\nx\n", ""), 1),
        ("a key left out", good.replace(".BR F12 \" or \" S", ".B F12"), 1),
        ("a shifted key left out", good.replace(".TP\n.B Shift+L\nx\n", ""), 1),
        ("no EXAMPLES", good.replace(".SH EXAMPLES\n", ""), 1),
    ]
    failed = 0
    for name, source, wanted in cases:
        got = check_program("prog", help_text, source)
        ok = len(got) == wanted
        failed += not ok
        print("%s  selftest %s: %d problems %s" % ("ok  " if ok else "FAIL", name, len(got), got))
    return failed


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin")
    p.add_argument("--man")
    p.add_argument("--selftest", action="store_true")
    a = p.parse_args()
    if a.selftest:
        return 1 if selftest() else 0

    # A checker that no longer sees a drift would pass every page.
    problems = ["the checker misses a drift"] if selftest() else []
    for name in PROGRAMS:
        r = subprocess.run([os.path.join(a.bin, name), "--help"], capture_output=True, timeout=30)
        page = os.path.join(a.man, name + ".1")
        source = open(page, encoding="utf-8").read()
        found = check_program(name, r.stdout.decode(), source)
        g = subprocess.run(["groff", "-man", "-ww", "-z", page], capture_output=True, timeout=30)
        if g.returncode != 0 or g.stderr:
            found.append("%s: groff says %s" % (name, g.stderr.decode().strip()))
        print("%s  %s: --help and %s" % ("ok  " if not found else "FAIL", name, os.path.basename(page)))
        problems += found
    for line in problems:
        print("      " + line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
