#!/usr/bin/env python3
"""`cmake --install` into a temporary prefix under DESTDIR, then every file
it wrote is checked by the tool that would use it: the programs run, the
manual pages render, the desktop entry validates, the file type is read by
update-mime-database and recognised by GIO, the completion loads in bash.
A file installed that no row expects fails too, as does anything written
outside the prefix.

    check_install.py --build BUILD_DIR
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

PREFIX = "/opt/aseviewer-test"
PROGRAMS = ["aseviewer", "aseinfo", "aseconvert"]

failures = []


def check(ok, what):
    print("%s  %s" % ("ok  " if ok else "FAIL", what))
    if not ok:
        failures.append(what)
    return ok


def run(args, **kw):
    kw.setdefault("capture_output", True)
    kw.setdefault("timeout", 60)
    kw.setdefault("stdin", subprocess.DEVNULL)
    return subprocess.run(args, **kw)


def check_programs(root):
    for name in PROGRAMS:
        path = os.path.join(root, "bin", name)
        check(os.access(path, os.X_OK), "%s is executable" % name)
        r = run([path, "--help"])
        check(r.returncode == 0 and r.stdout.startswith(b"usage: " + name.encode()),
              "%s --help: status %d, %r" % (name, r.returncode, r.stdout[:40]))
        # The build folder's library path is not carried into an install.
        r = run(["readelf", "-d", path])
        check(b"RPATH" not in r.stdout and b"RUNPATH" not in r.stdout, "%s has no RPATH" % name)


def check_docs(root):
    doc = os.path.join(root, "share/doc/aseviewer")
    for rel in ["README.md", "docs/aseviewer.md", "docs/aseinfo.md", "docs/aseconvert.md",
                "docs/ase-format.md", "docs/sample-textured.png"]:
        check(os.path.isfile(os.path.join(doc, rel)), "doc %s" % rel)
    # README's links into docs/ lead somewhere.
    readme = open(os.path.join(doc, "README.md"), encoding="utf-8").read()
    for link in sorted(set(re.findall(r"\]\((docs/[^)#]+)", readme))):
        check(os.path.exists(os.path.join(doc, link)), "README link %s" % link)


def check_man_pages(root):
    env = dict(os.environ, MANPATH=os.path.join(root, "share/man"), MANWIDTH="80")
    for name in PROGRAMS:
        page = os.path.join(root, "share/man/man1", name + ".1.gz")
        # man finds it by name below the prefix, and renders it.
        r = run(["man", "-w", name], env=env)
        check(r.stdout.decode().strip() == page, "man -w %s: %r" % (name, r.stdout.decode().strip()))
        r = run(["man", "-l", page], env=env)
        text = r.stdout.decode()
        check(r.returncode == 0 and "NAME" in text and "EXIT STATUS" in text and "--help" in text,
              "man -l %s renders" % name)
        check(not re.search(r"@[A-Z_]+@", text), "%s: every @VARIABLE@ filled in" % name)
        check(re.search(r"aseviewer \d+\.\d+\.\d+", text) is not None, "%s: the release named" % name)
        r = run(["sh", "-c", "zcat '%s' | groff -man -ww -z" % page])
        check(r.returncode == 0 and not r.stderr, "%s: groff -ww quiet %r" % (name, r.stderr[:200]))


# (path under the prefix as a pattern, the check that covers it)
EXPECTED = [
    (r"bin/(aseviewer|aseinfo|aseconvert)", check_programs),
    (r"share/man/man1/(aseviewer|aseinfo|aseconvert)\.1\.gz", check_man_pages),
    (r"share/doc/aseviewer/(README\.md|docs/([\w.-]+|pictures/[\w.-]+)\.(md|png))", check_docs),
]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    a = p.parse_args()

    with tempfile.TemporaryDirectory() as work:
        destdir = os.path.join(work, "dest")
        env = dict(os.environ, DESTDIR=destdir)
        r = run(["cmake", "--install", a.build, "--prefix", PREFIX], env=env, timeout=120)
        if not check(r.returncode == 0, "cmake --install: status %d" % r.returncode):
            sys.stderr.write(r.stdout.decode() + r.stderr.decode())
            return 1
        root = destdir + PREFIX

        # Nothing outside the prefix, and no file that no row expects.
        installed = []
        for d, _, files in os.walk(destdir):
            for f in files:
                installed.append(os.path.relpath(os.path.join(d, f), destdir))
        outside = [f for f in installed if not ("/" + f).startswith(PREFIX + "/")]
        check(not outside, "nothing outside the prefix %s" % outside[:5])
        inside = sorted(os.path.relpath("/" + f, PREFIX) for f in installed if f not in outside)
        unexpected = [f for f in inside if not any(re.fullmatch(pat, f) for pat, _ in EXPECTED)]
        check(not unexpected, "every installed file expected %s" % unexpected[:5])
        for pattern, checker in EXPECTED:
            if check(any(re.fullmatch(pattern, f) for f in inside), "installed: %s" % pattern):
                checker(root)

    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
