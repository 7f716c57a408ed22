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
    "fuzz_notifications": (["stream/tst_ingestlegacy.cpp", "stream/tst_qor7frames.cpp", "stream/tst_ingestqor7.cpp",
                            "device/tst_valuesdecoding.cpp"], "service"),
}

# fuzz_notifications: the characteristics in the target's order, by the kind of fixture they take.
LEGACY_DATA = [0]
QOR7 = [1, 2, 3, 4]
VALUES = list(range(5, 19))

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


def service_inputs(fixture, path):
    """One set-up byte (transport, full speed, recording, model), then the fixture as a
    notification of each characteristic that may carry it."""
    body = fixture[:255]
    if "legacy" in path.name:
        setups, picks = [0x40, 0x60], LEGACY_DATA
    elif "qor7" in path.name:
        setups, picks = [0x51, 0x71], QOR7
    else:
        setups, picks = [0x42], VALUES
    return [bytes([setup]) + b"".join(bytes([pick, 0, len(body)]) + body for pick in picks) for setup in setups]


def session_seeds():
    """fuzz_notifications: a minute of QOR7 beats (800 ms apart, rising sequence) with a vitals
    frame between them, so that the beat model is reached from the first run."""
    import struct
    vitals = bytes.fromhex("01 01 48 4103 5A 02 05 DDDDDD 01 63 DDDD 03".replace(" ", ""))
    beats = b""
    for k in range(75):
        frame = struct.pack("<BBBBHIH", 1, 1, 0, 0, 800, 10_000 + 800 * k, k)
        beats += bytes([4, 0, len(frame)]) + frame
        if k % 10 == 0:
            beats += bytes([3, 0, len(vitals)]) + vitals
    return [bytes([0x51]) + beats, bytes([0x71]) + beats]


def legacy_beat_seeds():
    """fuzz_notifications: a third of a second of a legacy stream of A records with an R peak past
    the detector's refractory start, so that the R-peak detector and the beat model are reached
    from the first run (the fuzzer grows it into longer streams)."""
    import struct
    records = b""
    for k in range(35):
        ecg1 = {27: 30000, 28: 60000, 29: 30000}.get(k, 0)
        # Header (letter, total length 32), time, status, Z0, ECG2, V_source, ECG1, temperature.
        records += struct.pack("<IIIiiiii", ord("A") | (32 << 8), 100_000 + 10 * k, 0, 0, 0, 0, ecg1, 0)
    stream = b""
    for at in range(0, len(records), 7 * 32):
        chunk = records[at:at + 7 * 32]
        stream += bytes([LEGACY_DATA[0], 0, len(chunk)]) + chunk
    return [bytes([0x40]) + stream, bytes([0x60]) + stream]


def as_inputs(fixture, form, path=None):
    if form == "plain":
        return [fixture]
    if form == "service":
        return service_inputs(fixture, path)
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
                for data in as_inputs(fixture, form, path):
                    if data in seen:
                        continue
                    seen.add(data)
                    (folder / f"seed-{count:04d}").write_bytes(data)
                    count += 1
        if form == "service":
            for data in session_seeds() + legacy_beat_seeds():
                (folder / f"seed-{count:04d}").write_bytes(data)
                count += 1
        print(f"{target}: {count} seeds")


if __name__ == "__main__":
    main()
