#!/usr/bin/env python3
"""Writes the fuzz seeds from the byte fixtures of the tests.

Every string literal of the chosen test files that holds hex digits (spaces allowed) becomes one
seed in the input format of its target; plain text literals seed the value decoders. Usage:
seeds.py <tests folder> <output folder>
"""
import pathlib
import re
import sys

TARGETS = {
    # target: (test files, how a fixture becomes an input)
    "fuzz_legacy_stream": (["stream/tst_blockframer.cpp", "stream/tst_ingestlegacy.cpp", "stream/tst_signalstore.cpp"], "notifications"),
    "fuzz_qor7_frames": (["stream/tst_qor7frames.cpp", "stream/tst_ingestqor7.cpp"], "channels"),
    "fuzz_value_decoders": (["device/tst_valuesdecoding.cpp", "device/tst_values.cpp"], "plain"),
}

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
HEX = re.compile(r"^[0-9a-fA-F ]+$")


def fixtures(path):
    text = path.read_text(encoding="utf-8")
    out = []
    for match in LITERAL.finditer(text):
        literal = match.group(1)
        digits = literal.replace(" ", "")
        if HEX.match(literal) and len(digits) >= 2 and len(digits) % 2 == 0:
            out.append(bytes.fromhex(digits))
        elif 0 < len(literal) <= 64 and "\\" not in literal and "%" not in literal:
            out.append(literal.encode("utf-8"))
    return out


def as_inputs(fixture, form):
    if form == "plain":
        return [fixture]
    if form == "channels":
        return [bytes([channel]) + fixture for channel in (0, 1, 2)]
    # One notification, then the same bytes cut in two.
    whole = bytes([min(len(fixture), 255)]) + fixture[:255]
    half = len(fixture) // 2
    split = bytes([half]) + fixture[:half] + bytes([min(len(fixture) - half, 255)]) + fixture[half:][:255]
    return [whole, split]


def main():
    tests, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    for target, (files, form) in TARGETS.items():
        folder = out / target
        folder.mkdir(parents=True, exist_ok=True)
        count = 0
        seen = set()
        for name in files:
            path = tests / name
            if not path.exists():
                continue
            for fixture in fixtures(path):
                for data in as_inputs(fixture, form):
                    if data in seen:
                        continue
                    seen.add(data)
                    (folder / f"seed-{count:04d}").write_bytes(data)
                    count += 1
        print(f"{target}: {count} seeds")


if __name__ == "__main__":
    main()
