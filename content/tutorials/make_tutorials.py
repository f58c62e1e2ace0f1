#!/usr/bin/env python3
"""Writes the lessons of the tutorial player into the program folder.

lessons.tsv holds one step a line (tab separated): lesson title, key (the key
table's image name: "InitRef", "L1", "Num1", "exec", ...), the page the key
must be pressed on (-1 any page), the scratchpad instruction (at most 25
characters) and the words the voice speaks.  Lines starting with "#" and
empty lines are skipped.

Each lesson becomes Tutorials/<title>.fmc, a file of 66-byte step records,
and each distinct spoken text one wave Tutorials/wavs/<voice>.wav, spoken by
generate_sounds.py --say (espeak-ng, 22050 Hz mono 16-bit).  Voice names are
letters, digits and "_" only, at most 25 characters.

usage: make_tutorials.py --lessons lessons.tsv --folder PROGRAM_FOLDER
                         --say-script generate_sounds.py --stamp FILE
"""

import argparse
import concurrent.futures
import hashlib
import os
import re
import struct
import subprocess
import sys

KEY_WIDTH = 8
TEXT_WIDTH = 25


def read_lessons(path):
    """Lesson titles in file order, each with its steps (key, page, instruction, words)."""
    lessons = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) != 5:
                raise SystemExit(f"{path}:{number}: five tab-separated cells expected")
            title, key, page, instruction, words = cells
            if not re.fullmatch(r"[A-Za-z0-9 ._-]+", title):
                raise SystemExit(f"{path}:{number}: lesson title {title!r} is not a plain file name")
            if not key or len(key) > KEY_WIDTH or " " in key:
                raise SystemExit(f"{path}:{number}: key {key!r}")
            if len(instruction) > TEXT_WIDTH:
                raise SystemExit(f"{path}:{number}: instruction longer than {TEXT_WIDTH}: {instruction!r}")
            instruction.encode("cp1252")
            lessons.setdefault(title, []).append((key, int(page), instruction, words.strip()))
    return lessons


def voice_name(words):
    """A short readable name of the spoken text, unique by a hash of it."""
    slug = re.sub(r"[^a-z0-9]+", "_", words.lower()).strip("_")[:18].strip("_")
    digest = hashlib.sha1(words.encode("utf-8")).hexdigest()[:6]
    return f"{slug}_{digest}" if slug else f"v_{digest}"


def record(key, page, instruction, voice):
    def text(s, width):
        return s.encode("cp1252").ljust(width, b" ")[:width]

    return text(key, KEY_WIDTH) + struct.pack("<hhhh", 0, 0, 0, page) + text(instruction, TEXT_WIDTH) + text(voice, TEXT_WIDTH)


def main():
    ap = argparse.ArgumentParser(description="Writes the tutorial lessons and their voices.")
    ap.add_argument("--lessons", required=True)
    ap.add_argument("--folder", required=True, help="the program folder (Tutorials is made in it)")
    ap.add_argument("--say-script", required=True, help="generate_sounds.py")
    ap.add_argument("--stamp", required=True)
    args = ap.parse_args()

    lessons = read_lessons(args.lessons)
    tutorials = os.path.join(args.folder, "Tutorials")
    wavs = os.path.join(tutorials, "wavs")
    os.makedirs(wavs, exist_ok=True)
    # Lessons of an earlier run that are gone from the table go too.
    for old in os.listdir(tutorials):
        if old.lower().endswith(".fmc") and old[:-4] not in lessons:
            os.remove(os.path.join(tutorials, old))

    spoken = {}
    for title, steps in lessons.items():
        data = b""
        for key, page, instruction, words in steps:
            voice = voice_name(words)
            assert len(voice) <= TEXT_WIDTH and re.fullmatch(r"[A-Za-z0-9_]+", voice)
            spoken[voice] = words
            data += record(key, page, instruction, voice)
        with open(os.path.join(tutorials, title + ".fmc"), "wb") as f:
            f.write(data)

    def say(item):
        voice, words = item
        out = os.path.join(wavs, voice + ".wav")
        if os.path.exists(out):
            return
        subprocess.run([sys.executable, args.say_script, "--say", out + ".part", "--words", words, "--accent", "uk_"],
                       check=True)
        os.replace(out + ".part", out)

    for old in os.listdir(wavs):
        if old.lower().endswith(".wav") and old[:-4] not in spoken:
            os.remove(os.path.join(wavs, old))
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        list(pool.map(say, sorted(spoken.items())))
    with open(args.stamp, "w") as f:
        f.write(f"{len(lessons)} lessons, {len(spoken)} voices\n")


if __name__ == "__main__":
    main()
