#!/usr/bin/env python3
"""The Debian package as `cpack -G DEB` makes it from the build folder (into
a temporary one): one .deb, its control fields, a dependency for every
library the programs load, its files those the install test expects, under
/usr, owned by root, stripped; and lintian without an error.

    check_deb.py --build BUILD_DIR
"""

import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_install  # noqa: E402  (the table of expected files)

# The install test's checks and runner; building a package takes longer.
failures = check_install.failures
check = check_install.check


def run(args, **kw):
    kw.setdefault("timeout", 180)
    return check_install.run(args, **kw)


def alternatives(depends):
    """Depends as a list of sets of package names, one set per `a | b`."""
    groups = []
    for item in depends.split(","):
        groups.append({re.sub(r"\s*\(.*\)", "", alt).strip() for alt in item.split("|")})
    return groups


def owner(path):
    """The package that holds a library file, its link followed if need be."""
    for candidate in (path, os.path.realpath(path)):
        r = run(["dpkg", "-S", candidate])
        if r.returncode == 0:
            return r.stdout.decode().split(":")[0]
    # /lib is /usr/lib on a merged-/usr system; dpkg knows one of the two.
    if path.startswith("/usr/lib/"):
        return owner(path[len("/usr"):])
    return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    a = p.parse_args()
    version = run([os.path.join(a.build, "aseviewer"), "--version"]).stdout.decode().split()[-1]
    arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()

    with tempfile.TemporaryDirectory() as work:
        r = run(["cpack", "--config", os.path.join(a.build, "CPackConfig.cmake"), "-G", "DEB", "-B", work])
        if not check(r.returncode == 0, "cpack -G DEB: status %d" % r.returncode):
            sys.stderr.write(r.stdout.decode() + r.stderr.decode())
            return 1
        debs = glob.glob(os.path.join(work, "*.deb"))
        check(debs == [os.path.join(work, "aseviewer_%s_%s.deb" % (version, arch))], "one .deb: %s" %
              [os.path.basename(d) for d in debs])
        if not debs:
            return 1
        deb = debs[0]

        fields = {}
        for f in ["Package", "Version", "Architecture", "Maintainer", "Depends", "Section", "Description"]:
            fields[f] = run(["dpkg-deb", "-f", deb, f]).stdout.decode().strip()
        check(fields["Package"] == "aseviewer" and fields["Version"] == version and fields["Architecture"] == arch,
              "control: %s %s %s" % (fields["Package"], fields["Version"], fields["Architecture"]))
        check(re.fullmatch(r"[^<>]+ <[^<>@\s]+@[^<>@\s]+>", fields["Maintainer"]) is not None,
              "Maintainer is Name <address>: %s" % fields["Maintainer"])
        check(len(fields["Description"].splitlines()) > 2, "a summary and a long description")

        # Every library the programs load comes with a dependency on its
        # package (dpkg-shlibdeps'), and none on a -dev package; the font
        # the overlay opens first is there too.
        depends = alternatives(fields["Depends"])
        names = set().union(*depends)
        check(not [n for n in names if n.endswith("-dev")], "no -dev package in Depends: %s" % fields["Depends"])
        check({"fonts-dejavu-core"} in depends, "Depends on the packaged font")
        tree = os.path.join(work, "tree")
        run(["dpkg-deb", "-x", deb, tree])
        needed = {}
        for program in check_install.PROGRAMS:
            exe = os.path.join(tree, "usr/bin", program)
            dynamic = run(["readelf", "-d", exe]).stdout.decode()
            # Where the loader finds each library the program names itself.
            found = dict(re.findall(r"^\s*(\S+) => (/\S+)", run(["ldd", exe]).stdout.decode(), re.M))
            for soname in re.findall(r"\(NEEDED\)\s+Shared library: \[(\S+)\]", dynamic):
                needed[soname] = found.get(soname)
            sections = run(["readelf", "-S", exe]).stdout.decode()
            check(".debug_info" not in sections and ".symtab" not in sections, "%s stripped" % program)
            r = run([exe, "--version"])
            check(r.stdout.decode().strip() == "%s %s" % (program, version), "%s from the package runs" % program)
        for soname, path in sorted(needed.items()):
            pkg = owner(path) if path else None
            check(pkg is not None and any(pkg in g for g in depends),
                  "%s (%s) in Depends" % (soname, pkg))

        # Its files: under /usr, root's, the modes Debian wants, and each one
        # the install test expects; every expected file there.
        listing = run(["dpkg-deb", "-c", deb]).stdout.decode().splitlines()
        files = []
        for line in listing:
            mode, owner_group, _size, _date, _time, path = line.split(None, 5)
            path = path.split(" -> ")[0]
            check(owner_group == "root/root", "%s owned by root" % path) if owner_group != "root/root" else None
            if mode.startswith("d"):
                if mode != "drwxr-xr-x":
                    check(False, "%s: folder mode %s" % (path, mode))
                continue
            want = "-rwxr-xr-x" if path.startswith("./usr/bin/") else "-rw-r--r--"
            if mode != want:
                check(False, "%s: mode %s, not %s" % (path, mode, want))
            files.append(path)
        check(all(f.startswith("./usr/") for f in files), "every file under /usr")
        rel = [f[len("./usr/"):] for f in files]
        unexpected = [f for f in rel if not any(re.fullmatch(pat, f) for pat, _ in check_install.EXPECTED)]
        check(not unexpected, "every file of the .deb expected %s" % unexpected[:5])
        for pattern, _ in check_install.EXPECTED:
            check(any(re.fullmatch(pattern, f) for f in rel), "in the .deb: %s" % pattern)

        r = run(["lintian", "--no-tag-display-limit", deb], timeout=300)
        out = r.stdout.decode()
        errors = [l for l in out.splitlines() if l.startswith("E:")]
        check(r.returncode == 0 and not errors, "lintian: status %d, no error %s" % (r.returncode, errors))
        for line in out.splitlines():
            print("      lintian: " + line)

    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
