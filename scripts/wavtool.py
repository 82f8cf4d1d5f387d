#!/usr/bin/env python3
"""Small WAV helpers for the cross-platform checks (standard library only).

  wavtool.py make-di OUT.wav          writes a deterministic stereo 24-bit, 48 kHz test take:
                                      plucked low notes that decay into hiss, hum and silence,
                                      so the gate opens and closes and every EQ band has work
  wavtool.py compare A.wav B.wav [--tolerance-db DB]
                                      compares two WAV files sample by sample and prints the
                                      largest difference; exits 0 if they are identical, or if
                                      no difference exceeds DB (in dBFS)
"""

import math
import random
import struct
import sys


def read_wav(path):
    """Returns (channels, rate, bits, format tag, frames as a list of per-channel floats)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a RIFF WAVE file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (channels, rate, bits, tag)
        elif cid == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise SystemExit(f"{path}: no fmt or data chunk")
    channels, rate, bits, tag = fmt
    width = bits // 8
    count = len(samples) // width
    if tag == 3 and bits == 32:
        values = struct.unpack(f"<{count}f", samples[:count * 4])
    elif tag == 3 and bits == 64:
        values = struct.unpack(f"<{count}d", samples[:count * 8])
    elif tag == 1 and bits in (16, 24, 32):
        scale = float(1 << (bits - 1))
        values = [int.from_bytes(samples[i:i + width], "little", signed=True) / scale
                  for i in range(0, count * width, width)]
    else:
        raise SystemExit(f"{path}: unsupported WAV format {tag} with {bits}-bit samples")
    return channels, rate, bits, tag, values


def make_di(path, rate=48000, seconds=4.0):
    rng = random.Random(15)
    frames = int(rate * seconds)
    notes = [(0.0, 41.2), (0.9, 55.0), (1.8, 82.4), (2.4, 110.0)]  # E1, A1, E2, A2
    out = bytearray()
    for n in range(frames):
        t = n / rate
        hum = 0.002 * math.sin(2 * math.pi * 50 * t) + 0.001 * math.sin(2 * math.pi * 150 * t)
        hiss = 0.003 * (rng.random() - 0.5)
        tone = 0.0
        for start, freq in notes:
            if t >= start:
                age = t - start
                env = math.exp(-age * 3.0) * min(1.0, age * 400.0)
                tone += env * sum(0.4 / k * math.sin(2 * math.pi * freq * k * age + k)
                                  for k in (1, 2, 3, 5, 8, 13))
        if t > 3.4:  # a silent tail: only the noise floor remains
            tone = 0.0
        left = max(-1.0, min(1.0, 0.5 * tone + hum + hiss))
        right = max(-1.0, min(1.0, 0.45 * tone + hum - hiss))
        for v in (left, right):
            out += int(round(v * 8388607)).to_bytes(3, "little", signed=True)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(out), b"WAVE", b"fmt ", 16,
                         1, 2, rate, rate * 6, 6, 24, b"data", len(out))
    with open(path, "wb") as f:
        f.write(header + out)


def compare(a_path, b_path, tolerance_db=None):
    a, b = read_wav(a_path), read_wav(b_path)
    if a[:4] != b[:4] or len(a[4]) != len(b[4]):
        print(f"different layout: {a[:4]} with {len(a[4])} samples against "
              f"{b[:4]} with {len(b[4])} samples")
        return 1
    worst, where, differing = 0.0, 0, 0
    for i, (x, y) in enumerate(zip(a[4], b[4])):
        d = abs(x - y)
        if d != 0.0:
            differing += 1
            if d > worst:
                worst, where = d, i
    if differing == 0:
        print(f"bit-identical: {len(a[4])} samples")
        return 0
    db = 20 * math.log10(worst)
    print(f"{differing} of {len(a[4])} samples differ; largest difference {worst:.3g} "
          f"({db:.1f} dBFS) at frame {where // a[0]}")
    if tolerance_db is not None and db <= tolerance_db:
        print(f"within the tolerance of {tolerance_db} dBFS")
        return 0
    return 1


def main(argv):
    if len(argv) == 3 and argv[1] == "make-di":
        make_di(argv[2])
        return 0
    if len(argv) == 4 and argv[1] == "compare":
        return compare(argv[2], argv[3])
    if len(argv) == 6 and argv[1] == "compare" and argv[4] == "--tolerance-db":
        return compare(argv[2], argv[3], float(argv[5]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
