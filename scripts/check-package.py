#!/usr/bin/env python3
"""Checks the downloads that scripts/package.sh makes.

    check-package.py ARCHIVE...

For each Velmora-<version>-win64.zip or Velmora-<version>-linux-x86_64.tar.gz: the version is the
CMake project's, the .sha256 file beside it matches, everything sits in one folder named like the
archive with exactly the expected files at its top, the programs are Windows (PE) or Linux (ELF)
executables of the right kind, the read-me names the version and where the plug-in goes, and every
licence text the build needs is there. A Linux archive's offline tool is also unpacked and run, and
lilv's lv2ls must find its LV2 bundle.
Exits non-zero on any failure.
"""
import hashlib
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

COMMON_LICENCES = {
    "Velmora-GPL-3.0.txt": "GNU GENERAL PUBLIC LICENSE",
    "JUCE.txt": "JUCE",
    "VST3_SDK.txt": "Steinberg",
}
WINDOWS_LICENCES = {
    "libpng.txt": "libpng",
    "libjpeg-turbo.txt": "libjpeg-turbo",
    "zlib.txt": "Jean-loup Gailly",
    "libFLAC.txt": "FLAC",
    "mingw-w64-runtime.txt": "winpthreads",
    "GCC-runtime-library-exception.txt": "GCC RUNTIME LIBRARY EXCEPTION",
}
PLATFORMS = {
    "win64": {
        "top": {"README.txt", "Velmora.vst3", "Velmora.exe", "cli", "licences"},
        "programs": {"Velmora.exe": b"MZ", "cli/velmora.exe": b"MZ",
                     "Velmora.vst3/Contents/x86_64-win/Velmora.vst3": b"MZ"},
        "licences": {**COMMON_LICENCES, **WINDOWS_LICENCES},
        "readme": ["C:\\Program Files\\Common Files\\VST3", "velmora process"],
    },
    "linux-x86_64": {
        "top": {"README.txt", "Velmora.vst3", "Velmora.lv2", "Velmora", "velmora", "licences"},
        "programs": {"Velmora": b"\x7fELF", "velmora": b"\x7fELF",
                     "Velmora.vst3/Contents/x86_64-linux/Velmora.so": b"\x7fELF",
                     "Velmora.lv2/libVelmora.so": b"\x7fELF"},
        "licences": COMMON_LICENCES,
        "readme": ["~/.vst3", "~/.lv2", "velmora process"],
    },
}


def project_version():
    with open(os.path.join(REPO, "CMakeLists.txt"), encoding="utf-8") as f:
        match = re.search(r"project\s*\(\s*Velmora\s+VERSION\s+([0-9.]+)", f.read())
    return match.group(1)


class Archive:
    """The entries of a zip or tar.gz archive: name -> (bytes or None for a folder, mode)."""

    def __init__(self, path):
        self.entries = {}
        if path.endswith(".zip"):
            with zipfile.ZipFile(path) as z:
                for info in z.infolist():
                    mode = (info.external_attr >> 16) & 0o777
                    name = info.filename.rstrip("/")
                    self.entries[name] = (None if info.is_dir() else z.read(info), mode)
        else:
            with tarfile.open(path, "r:gz") as t:
                for info in t.getmembers():
                    if not (info.isfile() or info.isdir()):
                        raise ValueError(f"{info.name}: neither a file nor a folder")
                    data = t.extractfile(info).read() if info.isfile() else None
                    self.entries[info.name.rstrip("/")] = (data, info.mode)


def check(path, failures):
    def fail(message):
        failures.append(f"{os.path.basename(path)}: {message}")

    name = os.path.basename(path)
    match = re.fullmatch(r"Velmora-([0-9.]+)-(win64|linux-x86_64)\.(zip|tar\.gz)", name)
    if not match:
        fail("not named Velmora-<version>-<win64|linux-x86_64>.<zip|tar.gz>")
        return
    version, platform, extension = match.groups()
    if (platform == "win64") != (extension == "zip"):
        fail("the Windows download is a zip, the Linux one a tar.gz")
    if version != project_version():
        fail(f"version {version}, but the CMake project is {project_version()}")
    expected = PLATFORMS[platform]

    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    try:
        with open(path + ".sha256", encoding="ascii") as f:
            listed = f.read().split()
        if listed != [digest, name]:
            fail(f"{name}.sha256 does not match the archive ({' '.join(listed)})")
    except OSError:
        fail(f"no {name}.sha256 beside it")

    archive = Archive(path)
    folder = name[: -len("." + extension)]
    outside = [e for e in archive.entries if e != folder and not e.startswith(folder + "/")]
    if outside or any(".." in e.split("/") or e.startswith("/") for e in archive.entries):
        fail(f"entries outside the folder {folder}/: {outside[:5]}")
    files = {e[len(folder) + 1:]: v for e, v in archive.entries.items() if e.startswith(folder + "/")}
    top = {e.split("/")[0] for e in files}
    if top != expected["top"]:
        fail(f"the folder holds {sorted(top)}, expected {sorted(expected['top'])}")

    for program, magic in expected["programs"].items():
        data, mode = files.get(program, (None, 0))
        if not data or not data.startswith(magic):
            fail(f"{program} is missing or not a {'PE' if magic == b'MZ' else 'ELF'} file")
        elif platform != "win64" and not program.endswith(".so") and not mode & 0o100:
            fail(f"{program} is not executable")

    # The tuner's test bench (velmora-lab) is for development only: nothing of it ships.
    for program in expected["programs"]:
        data = files.get(program, (None, 0))[0] or b""
        for marker in (b"make-material", b"fluidsynth", b"timgm6mb"):
            if marker in data:
                fail(f"{program} carries the tuner's test bench ({marker.decode()})")

    readme = (files.get("README.txt", (None, 0))[0] or b"").decode("utf-8", "replace")
    for text in [f"Velmora {version}"] + expected["readme"]:
        if text not in readme:
            fail(f"README.txt does not mention {text!r}")
    if platform == "win64" and readme.count("\r\n") != readme.count("\n"):
        fail("README.txt does not have Windows line ends")

    for licence, phrase in expected["licences"].items():
        data = files.get("licences/" + licence, (None, 0))[0]
        if not data or phrase.encode() not in data:
            fail(f"licences/{licence} is missing or does not contain {phrase!r}")
    extra = {e for e in files if e.startswith("licences/")} - {"licences/" + l for l in expected["licences"]}
    if extra:
        fail(f"unexpected licence files {sorted(extra)}")

    if platform == "linux-x86_64" and not failures:
        with tempfile.TemporaryDirectory() as tmp:
            with tarfile.open(path, "r:gz") as t:
                t.extractall(tmp)
            tool = os.path.join(tmp, folder, "velmora")
            result = subprocess.run([tool, "--version"], capture_output=True, text=True, timeout=60)
            if result.returncode != 0 or result.stdout.strip() != f"velmora {version}":
                fail(f"the unpacked velmora --version printed {result.stdout.strip()!r} "
                     f"(exit {result.returncode})")
            # The unpacked LV2 bundle, as a host scanning that folder finds it.
            listed = subprocess.run(["lv2ls"], capture_output=True, text=True, timeout=60,
                                    env={**os.environ, "LV2_PATH": os.path.join(tmp, folder)})
            if listed.stdout.split() != ["urn:quorvane:velmora"]:
                fail(f"lv2ls in the unpacked folder listed {listed.stdout.split()}")


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    failures = []
    for path in sys.argv[1:]:
        check(path, failures)
        print(f"{'checked' if not failures else 'FAILED '} {path}")
    for failure in failures:
        print("!!", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
