#!/usr/bin/env python3
"""CPack's packages: the .deb holds exactly what cmake --install puts below /usr, depends on the
libraries the game links, and lintian finds no error in it; the .tar.gz holds the same tree in
one folder, and the game runs from wherever it is unpacked."""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import io
import tarfile
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installed  # noqa: E402

RUNTIME_LIBRARIES = ("libsdl2-2.0-0", "libsdl2-image-2.0-0", "libsdl2-ttf-2.0-0", "libvorbisfile3",
                     "libsqlite3-0", "libfontconfig1", "libpng16-16")
# Every system has these; the README's list for the archive may leave them out.
BASE_LIBRARIES = ("libc6", "libgcc-s1", "libstdc++6")
README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")


def package_version_of_build(build):
    """The version the launcher shows, as the build's version header states it."""
    with open(os.path.join(build, "generated", "version.h")) as f:
        for line in f:
            if line.startswith("#define KESTOVAR_PACKAGE_VERSION"):
                return line.split('"')[1]
    return None


def readme_archive_paragraph():
    """The README's paragraph that says what the archive needs."""
    with open(README, encoding="utf-8") as f:
        for paragraph in f.read().split("\n\n"):
            if paragraph.startswith("The archive needs"):
                return paragraph
    return ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    missing = [t for t in ("dpkg-deb", "dpkg-shlibdeps", "lintian", "fakeroot") if not shutil.which(t)]
    if missing:
        print("SKIP: missing", " ".join(missing))
        return installed.SKIP

    top = tempfile.mkdtemp(prefix="kestovar-packages-")
    player = installed.Player()
    problems = []
    try:
        destdir = os.path.join(top, "install")
        installed.install(args.cmake, args.build, destdir, "/usr")
        expected = installed.listing(destdir)

        out = os.path.join(top, "packages")
        subprocess.run([args.cpack, "--config", os.path.join(args.build, "CPackConfig.cmake"),
                        "-G", "DEB;TGZ", "-B", out], check=True, stdout=subprocess.DEVNULL)
        debs = glob.glob(os.path.join(out, "*.deb"))
        archives = glob.glob(os.path.join(out, "*.tar.gz"))
        if len(debs) != 1 or len(archives) != 1:
            raise SystemExit("FAIL: expected one .deb and one .tar.gz in %s" % os.listdir(out))
        deb, archive = debs[0], archives[0]

        contents = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], check=True, capture_output=True).stdout
        with tarfile.open(fileobj=io.BytesIO(contents)) as tar:
            in_deb = {m.name[2:] + ("/" if m.isdir() else "") for m in tar.getmembers() if m.name not in (".", "./")}
        if in_deb != expected:
            problems.append("the .deb differs from cmake --install: only in the .deb %s, only installed %s"
                            % (sorted(in_deb - expected), sorted(expected - in_deb)))

        fields = {}
        for field in ("Depends", "Section", "Package", "Version"):
            fields[field] = subprocess.run(["dpkg-deb", "-f", deb, field], check=True, capture_output=True,
                                           text=True).stdout.strip()
        depends = [d.strip().split(" ")[0] for d in fields["Depends"].replace("|", ",").split(",")]
        for library in RUNTIME_LIBRARIES:
            if library not in depends:
                problems.append("Depends lacks %s: %s" % (library, fields["Depends"]))
        # The game cannot draw its own language without a Japanese font: a dependency, not a hint.
        if "fonts-ipafont-gothic" not in depends:
            problems.append("Depends lacks a Japanese font: %s" % fields["Depends"])
        paragraph = readme_archive_paragraph()
        for package in depends:
            if package and package not in BASE_LIBRARIES and "`%s`" % package not in paragraph:
                problems.append("the README's list for the archive lacks %s" % package)
        # One version: the launcher's (the build's version.h), the package's and the metadata's.
        launcher_version = package_version_of_build(args.build)
        if fields["Version"] != launcher_version:
            problems.append("the package is version %s, the launcher shows ver.%s" % (fields["Version"], launcher_version))
        metainfo = os.path.join(destdir, "usr", "share", "metainfo", "com.talbrenworks.Kestovar.metainfo.xml")
        with open(metainfo, encoding="utf-8") as f:
            if '<release version="%s"' % launcher_version not in f.read():
                problems.append("the AppStream metadata's release is not %s" % launcher_version)
        if fields["Section"] != "games":
            problems.append("Section is %r" % fields["Section"])

        lintian = subprocess.run(["lintian", "--tag-display-limit", "0", deb], capture_output=True, text=True)
        errors = [line for line in lintian.stdout.splitlines() if line.startswith("E:")]
        if errors:
            problems.append("lintian: " + "; ".join(errors))

        unpacked = os.path.join(top, "unpacked")
        os.makedirs(unpacked)
        with tarfile.open(archive) as tar:
            tar.extractall(unpacked)
        folders = os.listdir(unpacked)
        if len(folders) != 1:
            problems.append("the archive does not unpack into one folder: %s" % folders)
        else:
            root = os.path.join(unpacked, folders[0])
            in_archive = installed.listing(root)
            below_usr = {n[len("usr/"):] for n in expected if n.startswith("usr/") and n != "usr/"}
            # A short README at the top says how to start it and what it needs.
            below_usr.add("README")
            top_readme = os.path.join(root, "README")
            if os.path.isfile(top_readme):
                with open(top_readme, encoding="utf-8") as f:
                    text = f.read()
                for needed in ("bin/kestovar", "F1", "fonts-ipafont-gothic"):
                    if needed not in text:
                        problems.append("the archive's README does not mention " + needed)
            if in_archive != below_usr:
                problems.append("the archive differs from the installed tree: %s / %s"
                                % (sorted(in_archive - below_usr), sorted(below_usr - in_archive)))
            installed.set_writable(root, False)
            before = installed.snapshot(root)
            if player.run_tool(os.path.join(root, "bin", "kestovar-reg"), "set", "noOpeningDialog",
                               "REG_DWORD", "1").returncode != 0:
                problems.append("kestovar-reg from the archive failed")
            problems += installed.check_started_with_its_data(player, os.path.join(root, "bin", "kestovar"))
            if installed.snapshot(root) != before:
                problems.append("the game from the archive wrote into its own tree")
            installed.set_writable(root, True)
    finally:
        shutil.rmtree(top, ignore_errors=True)
        shutil.rmtree(player.root, ignore_errors=True)
    return installed.report(problems)


if __name__ == "__main__":
    sys.exit(main())
