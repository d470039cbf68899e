#!/usr/bin/env python3
"""Synthesises the dry sounds (standard library only); make-assets.sh then runs each through sox.

Usage: sounds.py OUTDIR
Writes 16-bit mono WAV files at 22050 Hz. Noise uses a fixed seed, so the output is repeatable.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def note(name):
    """Frequency of a note such as 'C5' or 'F#4' (equal temperament, A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    n = steps[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        n += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        n -= 1
        rest = rest[1:]
    return 440.0 * 2 ** ((n + 12 * (int(rest) - 4)) / 12.0)


class Track:
    def __init__(self, seconds):
        self.buf = [0.0] * int(seconds * RATE)

    def add(self, start, samples):
        i0 = int(start * RATE)
        for i, v in enumerate(samples):
            j = i0 + i
            if j >= len(self.buf):
                break
            self.buf[j] += v

    def write(self, path):
        peak = max(1e-9, max(abs(v) for v in self.buf))
        k = 0.9 / peak
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", int(round(v * k * 32767))) for v in self.buf))


def tone(freq, seconds, partials, attack=0.004):
    """Additive tone; partials are (frequency ratio, amplitude, decay time constant in s)."""
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        v = 0.0
        for ratio, amp, tau in partials:
            f = freq * ratio
            if f < RATE / 2:
                v += amp * math.exp(-t / tau) * math.sin(2 * math.pi * f * t)
        # A short release, so that a note cut off at the end of its buffer does not click.
        out.append(v * min(1.0, t / attack) * min(1.0, (seconds - t) / 0.02))
    return out


def noise_burst(rng, seconds, tau, smooth=0.0):
    """Decaying noise; smooth > 0 makes it duller (a one-pole low-pass)."""
    out, last = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        x = rng.uniform(-1, 1)
        last = last * smooth + x * (1 - smooth)
        out.append(last * math.exp(-t / tau) * min(1.0, t / 0.0008) * min(1.0, (seconds - t) / 0.005))
    return out


def bell(freq, seconds, tau):
    # Slightly inharmonic upper partials give the "struck metal" colour.
    return tone(freq, seconds, [(1.0, 1.0, tau), (2.0, 0.35, tau * 0.6),
                                (2.76, 0.18, tau * 0.4), (5.4, 0.06, tau * 0.2)])


def glass(out):
    tr = Track(1.2)
    tr.add(0.0, tone(2350, 1.2, [(1.0, 1.0, 0.32), (2.32, 0.45, 0.18), (4.25, 0.22, 0.09),
                                 (6.63, 0.08, 0.05)], attack=0.001))
    tr.write(os.path.join(out, "Glassfx.wav"))


def enter(out):
    tr = Track(1.45)
    tr.add(0.0, bell(note("E5"), 1.0, 0.45))
    tr.add(0.42, bell(note("C5"), 1.03, 0.5))
    tr.write(os.path.join(out, "Enterfx.wav"))


def turn(out):
    tr = Track(0.9)
    soft = [(1.0, 1.0, 0.28), (2.0, 0.12, 0.15)]
    tr.add(0.0, tone(note("G5"), 0.7, soft, attack=0.008))
    tr.add(0.17, tone(note("C6"), 0.73, soft, attack=0.008))
    tr.write(os.path.join(out, "Turnfx.wav"))


def play(out):
    tr = Track(1.05)
    soft = [(1.0, 1.0, 0.3), (2.0, 0.15, 0.15), (3.0, 0.05, 0.1)]
    for k, n in enumerate(("C6", "E6", "G6")):
        tr.add(0.14 * k, tone(note(n), 0.77, soft, attack=0.006))
    tr.write(os.path.join(out, "Playfx.wav"))


def going_out(out):
    tr = Track(1.0)
    # Triangle-like: odd harmonics falling off as 1/n^2.
    tri = [(1.0, 1.0, 0.22), (3.0, 1 / 9.0, 0.12), (5.0, 1 / 25.0, 0.08)]
    names = ("C5", "E5", "G5", "C6", "E6", "G6")
    for k, n in enumerate(names):
        last = k == len(names) - 1
        partials = [(r, a, t * (2.0 if last else 1.0)) for r, a, t in tri]
        tr.add(0.07 * k, tone(note(n), 1.0 - 0.07 * k, partials, attack=0.003))
    tr.write(os.path.join(out, "Outfx.wav"))


def brass(freq, seconds, vibrato=0.0):
    """A bright sawtooth-like note with a soft attack and release."""
    out = []
    phase = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        f = freq * (1 + vibrato * math.sin(2 * math.pi * 5.5 * t) * min(1.0, t / 0.3))
        phase += 2 * math.pi * f / RATE
        bright = min(1.0, t / 0.05)
        v = 0.0
        for n in range(1, 12):
            if freq * n >= RATE / 2:
                break
            v += math.sin(n * phase) / n * (bright ** (n * 0.3))
        env = min(1.0, t / 0.02) * min(1.0, (seconds - t) / 0.08)
        out.append(v * env)
    return out


def over(out):
    tr = Track(1.45)
    for k in range(3):
        tr.add(0.13 * k, brass(note("G4"), 0.11))
    for n in ("C5", "E5", "G5"):
        tr.add(0.4, brass(note(n), 1.0, vibrato=0.006))
    tr.add(0.4, brass(note("C4"), 1.0))
    tr.write(os.path.join(out, "Overfx.wav"))


def discard(out):
    rng = random.Random(31)
    tr = Track(0.14)
    tr.add(0.0, noise_burst(rng, 0.1, 0.012, smooth=0.3))
    # A faint low thump: the card landing.
    tr.add(0.004, [0.35 * v for v in tone(170, 0.08, [(1.0, 1.0, 0.018)], attack=0.002)])
    tr.write(os.path.join(out, "Discardfx.wav"))


def deal(out):
    rng = random.Random(47)
    tr = Track(0.5)
    t = 0.0
    for k in range(6):
        amp = rng.uniform(0.7, 1.0)
        tr.add(t, [amp * v for v in noise_burst(rng, 0.05, 0.006, smooth=0.2)])
        t += 0.065 + rng.uniform(-0.008, 0.008)
    tr.write(os.path.join(out, "Dealfx.wav"))


def shuffle(out):
    rng = random.Random(59)
    seconds = 0.95
    tr = Track(seconds)
    # A bed of soft noise that swells and falls, with fast clicks over it.
    bed = []
    last = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        last = last * 0.5 + rng.uniform(-1, 1) * 0.5
        bed.append(0.18 * last * math.sin(math.pi * t / seconds) ** 1.5)
    tr.add(0.0, bed)
    t = 0.02
    while t < seconds - 0.06:
        swell = math.sin(math.pi * t / seconds)
        tr.add(t, [(0.4 + 0.6 * swell) * v for v in noise_burst(rng, 0.03, 0.004, smooth=0.1)])
        # Clicks come fastest in the middle of the riffle.
        t += 0.05 - 0.032 * swell + rng.uniform(0, 0.006)
    tr.write(os.path.join(out, "Shufflefx.wav"))


def aooga(out):
    seconds = 1.0
    tr = Track(seconds)
    samples = []
    phase = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        if t < 0.5:
            # "aoo": a dull tone gliding up.
            u = t / 0.5
            f = 165 + (330 - 165) * (u ** 0.7)
            tilt = 1.9 - 0.7 * u
        else:
            # "gah": bright, settling slightly flat.
            u = (t - 0.5) / 0.5
            f = 330 - 18 * u
            tilt = 1.0
        phase += 2 * math.pi * f / RATE
        v = 0.0
        for n in range(1, 30):
            if f * n >= RATE / 2:
                break
            v += math.sin(n * phase) / n ** tilt
        env = min(1.0, t / 0.03) * min(1.0, (seconds - t) / 0.1)
        samples.append(v * env)
    tr.add(0.0, samples)
    tr.write(os.path.join(out, "AOOGA.wav"))


def cowbell(out):
    seconds = 0.6
    tr = Track(seconds)
    samples = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        v = 0.0
        for f in (587.0, 845.0):
            # Band-limited square waves, as in the classic drum-machine cowbell.
            for n in range(1, 40, 2):
                if f * n >= RATE / 2:
                    break
                v += math.sin(2 * math.pi * f * n * t) / n
        env = 0.65 * math.exp(-t / 0.025) + 0.35 * math.exp(-t / 0.16)
        samples.append(v * env * min(1.0, t / 0.001))
    tr.add(0.0, samples)
    tr.write(os.path.join(out, "Cowbell.wav"))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    over(out)
    glass(out)
    enter(out)
    discard(out)
    going_out(out)
    deal(out)
    turn(out)
    shuffle(out)
    play(out)
    aooga(out)
    cowbell(out)


if __name__ == "__main__":
    main()
