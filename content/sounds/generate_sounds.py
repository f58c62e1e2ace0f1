#!/usr/bin/env python3
"""Writes every sound the product ships into a laid-out simulator root.

Tones (clicks, chimes, warning loops) are synthesised here; spoken calls are
made with espeak-ng in a voice of the matching accent.  All files are PCM,
16-bit mono, 22050 Hz.  The output depends on nothing but this script and the
installed espeak-ng, so two runs give the same bytes.

usage: generate_sounds.py --root SIMROOT --resources REL_DIR --stamp FILE
       generate_sounds.py --say OUT.wav --words "TEXT" [--accent us_|uk_|dt_]
The second form speaks one text into one file in the shipped format, for
other generators (the tutorial voices, for example).
"""

import argparse
import array
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave

RATE = 22050

# ---------------------------------------------------------------- tones


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def tone(freqs, seconds, decay=None, attack=0.004):
    """A sum of sines (frequency, level); exponential decay time constant in s."""
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(level * math.sin(2 * math.pi * f * t) for f, level in freqs)
        env = min(1.0, t / attack) if attack else 1.0
        if decay:
            env *= math.exp(-t / decay)
        out.append(v * env)
    return out


def click(freq, seconds, level, seed):
    rnd = random.Random(seed)
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-t / (seconds / 5)) * min(1.0, i / 12)  # half a millisecond of attack
        out.append(level * env * (0.6 * math.sin(2 * math.pi * freq * t) + 0.4 * (rnd.random() * 2 - 1)))
    return out


def fade_out(samples, seconds):
    n = min(len(samples), int(RATE * seconds))
    for i in range(n):
        samples[len(samples) - n + i] *= 1 - (i + 1) / n
    return samples


def chime(freq, seconds, decay):
    return fade_out(tone([(freq, 0.6), (freq * 2.76, 0.2), (freq * 5.4, 0.08)], seconds, decay), 0.02)


def continuous_chime():
    # One strike of the continuous repetitive chime; looping repeats it.
    return chime(784.0, 0.5, 0.12)


def cricket():
    # Stall warning: 4 kHz chirps at 12 per second over a low shaker rumble.
    n = int(RATE * 0.5)
    out = []
    for i in range(n):
        t = i / RATE
        gate = 1.0 if (t * 12) % 1.0 < 0.5 else 0.0
        out.append(0.45 * gate * math.sin(2 * math.pi * 4000 * t) + 0.25 * math.sin(2 * math.pi * 25 * t))
    return out


def clacker():
    # Overspeed: a clacker at 8 strokes per second, a whole number per loop.
    out = []
    for k in range(4):
        out += click(1100, 0.03, 0.9, 100 + k) + silence(0.125 - 0.03)
    return out


def arpeggio(notes, note_seconds, decay):
    out = []
    for f in notes:
        out += chime(f, note_seconds, decay)
    return out


def horn():
    # Ground crew call: a buzzing horn, odd harmonics of 440 Hz.
    return fade_out(tone([(440, 0.5), (1320, 0.17), (2200, 0.1)], 1.0), 0.05)


# Resource id -> (name, samples).  The order is that of the resource table.
def resource_waves():
    return {
        31000: ("IDR_CLICK", click(2800, 0.025, 0.55, 1)),
        31010: ("IDR_CLICK_LOUD", click(1200, 0.045, 0.9, 2)),
        31020: ("IDR_CLICK_QUIET", click(4000, 0.015, 0.25, 3)),
        31030: ("IDR_DING", chime(1568.0, 1.0, 0.25)),
        31040: ("IDR_CAUTION", chime(988.0, 0.8, 0.2)),
        31050: ("IDR_WARNING", continuous_chime()),
        31060: ("IDR_STALL", cricket()),
        31070: ("IDR_OVERSPEED", clacker()),
        31080: ("IDR_ALTALERT", fade_out(tone([(523.25, 0.3), (659.25, 0.25), (783.99, 0.2)], 1.2, 0.5), 0.05)),
        31090: ("IDR_GROUNDCALL", horn()),
        31100: ("IDR_APDISCO", arpeggio([392.0, 523.25, 659.25, 783.99, 659.25, 783.99], 0.16, 0.08)),
    }


# Peak levels of the three clicks; every other tone peaks at 0.8.
CLICK_LEVELS = {"IDR_CLICK_QUIET": 0.3, "IDR_CLICK": 0.55, "IDR_CLICK_LOUD": 0.9}

# ---------------------------------------------------------------- voices

GPWS_VOICE = ("en-us", 165, 30)  # voice, words per minute, pitch

# Resource id -> (name, words) of the spoken TCAS calls.
TCAS_CALLS = {
    31110: ("IDR_TCAS_TRAFFIC", "Traffic, traffic"),
    31120: ("IDR_TCAS_CLIMB", "Climb, climb"),
    31130: ("IDR_TCAS_DESCEND", "Descend, descend"),
    31140: ("IDR_TCAS_CLEAR", "Clear of conflict"),
}

GPWS_CALLS = {
    "Zelta_A319_SINKRATE.wav": "Sink rate, sink rate",
    "Zelta_A319_PULLUP.wav": "Pull up, pull up",
    "Zelta_A319_TERRAIN.wav": "Terrain, terrain",
    "Zelta_A319_DONT_SINK.wav": "Don't sink, don't sink",
    "Zelta_A319_TOO_LOW_TERRAIN.wav": "Too low, terrain",
    "Zelta_A319_TOO_LOW_GEAR.wav": "Too low, gear",
    "Zelta_A319_TOO_LOW_FLAPS.wav": "Too low, flaps",
    "Zelta_A319_GLIDESLOPE.wav": "Glide slope",
    "Zelta_A319_MINIMUMS.wav": "Minimums",
}

# Callout file -> words in English, and as a German speaker says them
# (spelled for the German voice).
CALLOUTS = {
    "flapsUP.wav": ("Flaps up", "Fläps ap"),
    "flaps15.wav": ("Flaps fifteen", "Fläps fifftien"),
    "flaps25.wav": ("Flaps twenty five", "Fläps twenti faif"),
    "flaps30.wav": ("Flaps thirty", "Fläps sörti"),
    "flaps35.wav": ("Flaps thirty five", "Fläps sörti faif"),
    "flaps45.wav": ("Flaps forty five", "Fläps forti faif"),
    "70.wav": ("Seventy knots", "Sewenti nots"),
    "v1.wav": ("V one", "Wie wann"),
    "rotate.wav": ("Rotate", "Rotäit"),
    "v2.wav": ("V two", "Wie tu"),
    "posclmb.wav": ("Positive climb", "Posittiw klaim"),
    "clbseq.wav": ("Climb sequence", "Klaim siekwens"),
    "appr.wav": ("Approach", "Äprootsch"),
}

# Accent prefix -> (voice, words per minute, pitch, German spelling).  The
# empty prefix is the file set taken for an accent value outside 0 to 2.
ACCENTS = {
    "dt_": ("de", 160, 45, True),
    "us_": ("en-us", 170, 50, False),
    "uk_": ("en-gb", 165, 55, False),
    "": ("en-us", 170, 50, False),
}


def speak(voice, wpm, pitch, words, tmpdir):
    path = os.path.join(tmpdir, "speech.wav")
    subprocess.run(["espeak-ng", "-v", voice, "-s", str(wpm), "-p", str(pitch), "-w", path, words],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            raise SystemExit("espeak-ng gave an unexpected wave format")
        rate = w.getframerate()
        pcm = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        pcm.byteswap()
    samples = [s / 32768.0 for s in pcm]
    if rate != RATE:
        samples = resample(samples, rate)
    return trim(samples)


def resample(samples, rate):
    n = int(len(samples) * RATE / rate)
    out = []
    for i in range(n):
        x = i * rate / RATE
        j = int(x)
        f = x - j
        a = samples[j] if j < len(samples) else 0.0
        b = samples[j + 1] if j + 1 < len(samples) else 0.0
        out.append(a + (b - a) * f)
    return out


def trim(samples, threshold=0.01):
    first = next((i for i, s in enumerate(samples) if abs(s) > threshold), 0)
    last = next((i for i in range(len(samples) - 1, -1, -1) if abs(samples[i]) > threshold), len(samples) - 1)
    start = max(0, first - int(RATE * 0.02))
    end = min(len(samples), last + int(RATE * 0.05))
    return samples[start:end]


# ---------------------------------------------------------------- output


def normalise(samples, peak=0.7):
    top = max((abs(s) for s in samples), default=0.0)
    if top <= 0:
        return samples
    return [s * peak / top for s in samples]


def write_wave(path, samples, level=None):
    if level is not None:
        samples = normalise(samples, level)
    pcm = array.array("h", (max(-32767, min(32767, int(round(s * 32767)))) for s in samples))
    if sys.byteorder == "big":
        pcm.byteswap()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", help="the laid-out simulator root")
    ap.add_argument("--resources", help="folder of the module's wave resources, relative to the root")
    ap.add_argument("--stamp")
    ap.add_argument("--say", help="speak --words into this file and do nothing else")
    ap.add_argument("--words")
    ap.add_argument("--accent", default="us_", choices=["us_", "uk_", "dt_"])
    args = ap.parse_args()

    if shutil.which("espeak-ng") is None:
        raise SystemExit("espeak-ng is missing: run scripts/setup")
    if args.say:
        if not args.words:
            raise SystemExit("--say needs --words")
        voice, wpm, pitch, _german = ACCENTS[args.accent]
        with tempfile.TemporaryDirectory() as tmp:
            write_wave(os.path.abspath(args.say), speak(voice, wpm, pitch, args.words, tmp), 0.75)
        return
    if not (args.root and args.resources and args.stamp):
        raise SystemExit("--root, --resources and --stamp are needed")

    written = []
    res_dir = os.path.join(args.root, *args.resources.replace("\\", "/").split("/"), "WAVE")
    for rid, (name, samples) in resource_waves().items():
        level = CLICK_LEVELS.get(name, 0.8)
        write_wave(os.path.join(res_dir, f"{rid}.wav"), samples, level)
        written.append(f"{rid} {name}")

    sound_dir = os.path.join(args.root, "Sound", "Zelta")
    with tempfile.TemporaryDirectory() as tmp:
        voice, wpm, pitch = GPWS_VOICE
        for rid, (name, words) in TCAS_CALLS.items():
            write_wave(os.path.join(res_dir, f"{rid}.wav"), speak(voice, wpm, pitch, words, tmp), 0.8)
            written.append(f"{rid} {name}")
        for file, words in GPWS_CALLS.items():
            write_wave(os.path.join(sound_dir, file), speak(voice, wpm, pitch, words, tmp), 0.8)
            written.append(file)
        for prefix, (voice, wpm, pitch, german) in ACCENTS.items():
            for file, (english, german_words) in CALLOUTS.items():
                words = german_words if german else english
                name = f"ZELTA_{prefix}{file}"
                write_wave(os.path.join(sound_dir, name), speak(voice, wpm, pitch, words, tmp), 0.75)
                written.append(name)

    os.makedirs(os.path.dirname(os.path.abspath(args.stamp)), exist_ok=True)
    with open(args.stamp, "w", encoding="utf-8") as f:
        f.write("\n".join(written) + "\n")


if __name__ == "__main__":
    main()
