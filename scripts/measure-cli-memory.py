#!/usr/bin/env python3
"""Peak memory of the offline tool on a long file.

Writes a procedural take (a decaying pluck repeated once a second, 24-bit WAV, one hour of 96 kHz
stereo by default, about 2 GB) into a scratch folder, runs `velmora process`, `velmora tune` and
`velmora analyze` on it (and analyze on it twice over, as a batch with two workers), and prints
each run's peak resident memory and time. The tool reads and writes in blocks, so
the peak should stay far below the size of the file (under 100 MB).

    scripts/measure-cli-memory.py [--velmora build/rel/bin/velmora] [--minutes 60] [--rate 96000]
                                  [--scratch DIR] [--limit-mb 100]

Exits non-zero when a run fails or passes the limit. Needs about twice the file's size of free disk.
"""
import argparse
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import time
import wave


def write_take(path, minutes, rate):
    # One second of audio, built once and written repeatedly: the writer streams, like the tool.
    rng = random.Random(1)
    second = bytearray()
    for i in range(rate):
        t = i / rate
        pluck = 0.5 * math.exp(-3.0 * t) * math.sin(2.0 * math.pi * 110.0 * t)
        for channel in range(2):
            value = pluck + 0.001 * (rng.random() - 0.5) * (1 + channel)
            second += struct.pack("<i", int(value * 8388607.0))[:3]

    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(3)
        w.setframerate(rate)
        for _ in range(int(minutes * 60)):
            w.writeframesraw(bytes(second))


def run_measured(args):
    # Peak resident memory of this child alone; ru_maxrss is in KiB on Linux, bytes on macOS.
    start = time.monotonic()
    with tempfile.TemporaryFile(mode="w+") as err:
        child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        message = err.read().strip()
    seconds = time.monotonic() - start
    peak = usage.ru_maxrss
    mb = peak / (1024.0 * 1024.0) if sys.platform == "darwin" else peak / 1024.0
    return child.returncode, message, mb, seconds


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--velmora", default=os.path.join(root, "build", "rel", "bin", "velmora"))
    parser.add_argument("--minutes", type=float, default=60.0)
    parser.add_argument("--rate", type=int, default=96000)
    parser.add_argument("--scratch", default=None, help="folder for the scratch files (default: the system's)")
    parser.add_argument("--limit-mb", type=float, default=100.0)
    options = parser.parse_args()

    if not os.access(options.velmora, os.X_OK):
        sys.exit(f"no velmora tool at {options.velmora} (build the 'velmora' target, or pass --velmora)")

    failed = False
    with tempfile.TemporaryDirectory(prefix="velmora-memory-", dir=options.scratch) as scratch:
        take = os.path.join(scratch, "take.wav")
        start = time.monotonic()
        write_take(take, options.minutes, options.rate)
        size_mb = os.path.getsize(take) / (1024.0 * 1024.0)
        print(f"take: {options.minutes:g} min, {options.rate} Hz stereo 24-bit, {size_mb:.0f} MB "
              f"(written in {time.monotonic() - start:.0f} s)")

        # A second name for the same take, for the batch run (a hard link costs no disk).
        again = os.path.join(scratch, "again.wav")
        os.link(take, again)
        runs = {
            "process": [options.velmora, "process", take, os.path.join(scratch, "out.wav")],
            "tune": [options.velmora, "tune", take, "--csv"],
            "analyze": [options.velmora, "analyze", take, "--json", "--png", os.path.join(scratch, "plot.png")],
            "batch": [options.velmora, "analyze", take, again, "--json", "--jobs", "2"],
        }
        for name, args in runs.items():
            code, err, mb, seconds = run_measured(args)
            verdict = "ok" if code == 0 and mb < options.limit_mb else "FAILED"
            failed |= verdict != "ok"
            print(f"{name:8s} peak resident {mb:7.1f} MB  {seconds:6.0f} s  exit {code}  {verdict}")
            if code != 0:
                print("  " + err)

    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
