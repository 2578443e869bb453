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
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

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
    # The changelog is Debian's form, its last entry this release.
    version = run([os.path.join(root, "bin/aseviewer"), "--version"]).stdout.decode().split()[-1]
    with tempfile.NamedTemporaryFile() as changelog:
        changelog.write(run(["zcat", os.path.join(doc, "changelog.gz")]).stdout)
        changelog.flush()
        r = run(["dpkg-parsechangelog", "-l", changelog.name, "-S", "Version"])
        check(r.returncode == 0 and r.stdout.decode().strip() == version,
              "changelog's last entry is %s: %r %r" % (version, r.stdout, r.stderr[:200]))
    copyright = open(os.path.join(doc, "copyright"), encoding="utf-8").read()
    check(copyright.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"),
          "copyright in Debian's machine-readable form")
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


MIME_TYPE = "model/x-ase"
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def desktop_keys(path, group):
    keys, current = {}, None
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if line.startswith("["):
            current = line
        elif current == group and "=" in line:
            k, v = line.split("=", 1)
            keys[k] = v
    return keys


def check_desktop_entry(root):
    path = os.path.join(root, "share/applications/aseviewer.desktop")
    r = run(["desktop-file-validate", path])
    check(r.returncode == 0 and not r.stdout and not r.stderr,
          "desktop-file-validate: %r" % (r.stdout + r.stderr)[:300])
    keys = desktop_keys(path, "[Desktop Entry]")
    check(os.access(os.path.join(root, "bin", keys.get("Exec", "").split()[0]), os.X_OK),
          "desktop entry runs an installed program: %s" % keys.get("Exec"))
    check(MIME_TYPE in keys.get("MimeType", "").split(";"), "desktop entry opens %s" % MIME_TYPE)
    icon = os.path.join(root, "share/icons/hicolor/scalable/apps", keys.get("Icon", "?") + ".svg")
    check(os.path.isfile(icon) and run(["xmllint", "--noout", icon]).returncode == 0,
          "desktop entry's icon installed and well-formed")


def check_mime(root):
    xml = os.path.join(root, "share/mime/packages/aseviewer.xml")
    check(run(["xmllint", "--noout", xml]).returncode == 0, "the file type's XML is well-formed")
    # The file type as a desktop sees it: the database made from it beside
    # the system's, and GIO asked what each file is.
    with tempfile.TemporaryDirectory() as work:
        data = os.path.join(work, "data")
        os.makedirs(os.path.join(data, "mime/packages"))
        shutil.copy(xml, os.path.join(data, "mime/packages"))
        r = run(["update-mime-database", os.path.join(data, "mime")])
        check(r.returncode == 0 and b"rror" not in r.stderr,
              "update-mime-database takes it: %r" % r.stderr[:300])
        header = b"*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"x\"\n"
        files = [
            ("model.ase", header, MIME_TYPE),
            ("MODEL.ASE", header, MIME_TYPE),
            ("saved-as.asc", header, MIME_TYPE),
            ("other.ask", b"*GEOMOBJECT {\n}\n", MIME_TYPE),
            ("no-header.ase", b"*GEOMOBJECT {\n}\n", MIME_TYPE),
            ("bom.ase", b"\xef\xbb\xbf" + header, MIME_TYPE),
            ("no-extension", header, MIME_TYPE),
            # .asc is PGP's and plain text's too: without the header, theirs.
            ("signature.asc", b"-----BEGIN PGP SIGNATURE-----\nabc\n-----END PGP SIGNATURE-----\n",
             "application/pgp-signature"),
            ("notes.asc", b"some notes\n", "text/plain"),
        ]
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "home"),
                   XDG_DATA_DIRS=data + ":/usr/share")
        for name, content, wanted in files:
            f = os.path.join(work, name)
            with open(f, "wb") as out:
                out.write(content)
            r = run(["gio", "info", "-a", "standard::content-type", f], env=env)
            m = re.search(rb"standard::content-type: (\S+)", r.stdout)
            got = m.group(1).decode() if m else r.stderr.decode()
            check(got == wanted, "file type of %s: %s (wanted %s)" % (name, got, wanted))


def check_thumbnailer(root):
    path = os.path.join(root, "share/thumbnailers/aseviewer.thumbnailer")
    keys = desktop_keys(path, "[Thumbnailer Entry]")
    check(MIME_TYPE in keys.get("MimeType", "").split(";"), "thumbnailer for %s" % MIME_TYPE)
    check(os.access(os.path.join(root, "bin", keys.get("TryExec", "?")), os.X_OK), "thumbnailer's TryExec installed")
    # Its command line as a file manager runs it (%s the size, %i the
    # input, %o the output, a name ending in .png as the hosts make it).
    with tempfile.TemporaryDirectory() as work:
        model = os.path.join(SOURCE, "tests/data/doc-textured-cube.ase")
        out = os.path.join(work, "gnome-desktop-thumbnailer-1.png")
        args = [a.replace("%s", "128").replace("%i", model).replace("%o", out).replace("%u", "file://" + model)
                for a in shlex.split(keys.get("Exec", ""))]
        # As a file manager's sandbox runs it: no display.
        env = dict(os.environ, PATH=os.path.join(root, "bin") + ":" + os.environ.get("PATH", ""))
        env.pop("DISPLAY", None)
        env.pop("SDL_VIDEODRIVER", None)
        r = run(args, env=env, cwd=work)
        check(r.returncode == 0 and os.path.isfile(out), "thumbnailer's command: status %d %r" %
              (r.returncode, r.stderr[-300:]))
        if os.path.isfile(out):
            r = run(["identify", "-format", "%w %h %k", out])
            w, h, colours = (int(x) for x in r.stdout.split())
            check((w, h) == (128, 128), "thumbnail 128x128: %dx%d" % (w, h))
            check(colours > 8, "thumbnail shows the model: %d colours" % colours)


def complete(script, words, cwd):
    """What the completion offers for `words`, the last one being typed."""
    program = words[0]
    line = " ".join(shlex.quote(w) for w in words)
    snippet = ("source %s || exit 9\n"
               "spec=$(complete -p %s) || exit 8\n"
               "fn=${spec##*-F }; fn=${fn%%%% *}\n"
               "COMP_WORDS=(%s); COMP_CWORD=%d\n"
               "$fn %s \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
               "printf '%%s\\n' \"${COMPREPLY[@]}\"\n") % (
                   shlex.quote(script), program, line, len(words) - 1, program)
    r = run(["bash", "--norc", "--noprofile", "-c", snippet], cwd=cwd)
    if r.returncode != 0:
        return "status %d: %s" % (r.returncode, r.stderr.decode())
    return set(x for x in r.stdout.decode().split("\n") if x)


def check_completion(root):
    import check_man
    folder = os.path.join(root, "share/bash-completion/completions")
    with tempfile.TemporaryDirectory() as work:
        for f in ["a.ase", "B.ASC", "c.txt", "d.png", "e.glb", "-odd.ase"]:
            open(os.path.join(work, f), "w").close()
        os.mkdir(os.path.join(work, "sub"))
        models = {"a.ase", "B.ASC", "-odd.ase", "sub"}
        for name in PROGRAMS:
            script = os.path.join(folder, name)
            r = run(["bash", "--norc", "--noprofile", "-c", "source %s && complete -p %s" % (shlex.quote(script), name)])
            if not check(r.returncode == 0 and not r.stderr, "%s's completion sources in bash: %r" % (name, r.stderr)):
                continue
            # Its options are the program's: those --help lists, and -h
            # where the program takes it.
            program = os.path.join(root, "bin", name)
            options = check_man.help_options(run([program, "--help"]).stdout.decode())
            if run([program, "-h"]).returncode == 0:
                options.add("-h")
            got = complete(script, [name, "-"], work)
            check(got == options, "%s -<TAB>: the options of --help; extra %s, missing %s" % (
                name, sorted(got - options) if isinstance(got, set) else got,
                sorted(options - got) if isinstance(got, set) else ""))
            check(complete(script, [name, ""], work) >= models, "%s <TAB>: models and folders" % name)
        # bash-completion finds each by the program's name below the prefix,
        # as it would below /usr/share.
        for name in PROGRAMS:
            env = dict(os.environ, XDG_DATA_DIRS=os.path.join(root, "share") + ":/usr/share")
            r = run(["bash", "--norc", "--noprofile", "-c",
                     "source /usr/share/bash-completion/bash_completion && __load_completion %s && complete -p %s"
                     % (name, name)], env=env)
            check(r.returncode == 0 and r.stdout.decode().strip().endswith(" " + name),
                  "bash-completion loads %s's: %r" % (name, (r.stdout + r.stderr)[:200]))
        modes = set(re.search(r"--mode (\S+)", run([os.path.join(root, "bin/aseviewer"), "--help"]).stdout.decode())
                    .group(1).split("|"))
        script = os.path.join(folder, "aseviewer")
        cases = [
            ("aseviewer", ["aseviewer", ""], models),
            ("aseviewer", ["aseviewer", "--mode", ""], modes),
            ("aseviewer", ["aseviewer", "--mode", "=", "t"], {m for m in modes if m.startswith("t")}),
            ("aseviewer", ["aseviewer", "--output", ""], {"d.png", "sub/"}),
            ("aseviewer", ["aseviewer", "--", "-"], {"-odd.ase"}),
            ("aseinfo", ["aseinfo", "--textures", ""], {"sub"}),
            ("aseconvert", ["aseconvert", "--format", ""], {"glb", "gltf"}),
            ("aseconvert", ["aseconvert", "a.ase", ""], models | {"e.glb"}),
        ]
        for name, words, wanted in cases:
            got = complete(os.path.join(folder, name), words, work)
            check(got == wanted, "completion of %s: %s (wanted %s)" % (" ".join(words), got, sorted(wanted)))


# (path under the prefix as a pattern, the check that covers it)
EXPECTED = [
    (r"bin/(aseviewer|aseinfo|aseconvert)", check_programs),
    (r"share/man/man1/(aseviewer|aseinfo|aseconvert)\.1\.gz", check_man_pages),
    (r"share/applications/aseviewer\.desktop", check_desktop_entry),
    (r"share/icons/hicolor/scalable/apps/aseviewer\.svg", lambda root: None),
    (r"share/mime/packages/aseviewer\.xml", check_mime),
    (r"share/thumbnailers/aseviewer\.thumbnailer", check_thumbnailer),
    (r"share/bash-completion/completions/(aseviewer|aseinfo|aseconvert)", check_completion),
    (r"share/doc/aseviewer/(copyright|changelog\.gz|README\.md|docs/([\w.-]+|pictures/[\w.-]+)\.(md|png))", check_docs),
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
