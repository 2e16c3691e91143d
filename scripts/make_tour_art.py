#!/usr/bin/env python3
"""Draws the tour game's pictures and synthesises its sounds.

    scripts/make_tour_art.py     writes them into examples/tour/Resources/Art/

The files are committed; run this again only to change them. It needs nothing beyond Python.
"""
import math
import struct
import wave
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "examples/tour/Resources/Art"


def write_png(path, width, height, pixel):
    """pixel(x, y) gives (r, g, b, a) in 0..255, with y counted from the top."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    path.write_bytes(png + chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def backdrop(x, y):
    # A dusk sky over two ranges of hills.
    t = y / 179
    sky = mix((38, 52, 96, 255), (232, 150, 110, 255), t)
    far = 120 + 18 * math.sin(x / 23) + 10 * math.sin(x / 7.1)
    near = 148 + 12 * math.sin(x / 31 + 1) + 6 * math.sin(x / 9.3)
    if y > near:
        return (34, 46, 58, 255)
    if y > far:
        return (70, 78, 104, 255)
    return sky


def star_frame(frame, frames, size):
    """A five-pointed star turned by frame/frames of a fifth of a turn, on transparency."""
    turn = frame / frames * (2 * math.pi / 5)
    centre = (size - 1) / 2

    def pixel(x, y):
        dx, dy = x - centre, y - centre
        radius = math.hypot(dx, dy)
        angle = math.atan2(dy, dx) - turn
        wave_ = (math.cos(5 * angle) + 1) / 2
        edge = size * (0.2 + 0.26 * wave_ ** 2)
        alpha = max(0.0, min(1.0, edge - radius + 0.5))
        glow = mix((255, 214, 90), (255, 120, 60), radius / (size / 2))
        return (*glow, 255 * alpha)

    return pixel


def sheet(path, frames, size):
    makers = [star_frame(i, frames, size) for i in range(frames)]
    write_png(path, size * frames, size, lambda x, y: makers[x // size](x % size, y))
    sprites = ",\n    ".join(
        f'{{"name": "star_{i}", "rect": [{i * size}, 0, {size}, {size}]}}' for i in range(frames))
    path.with_name(path.name + ".import").write_text(
        f'{{"pivot": [0.5, 0.5], "sprites": [\n    {sprites}]}}\n')


def flag(path, stripes):
    write_png(path, 48, 32, lambda x, y: stripes[y * len(stripes) // 32])


def write_wav(path, seconds, voice, rate=22050):
    samples = bytearray()
    count = int(seconds * rate)
    for i in range(count):
        t = i / rate
        fade = min(1.0, t / 0.02, (seconds - t) / 0.05)
        samples += struct.pack("<h", int(max(-1, min(1, voice(t))) * fade * 12000))
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(samples))


def chord_loop(roots):
    def voice(t):
        root = roots[int(t / 0.5) % len(roots)]
        value = 0.0
        for ratio, weight in ((1, 0.5), (1.25, 0.3), (1.5, 0.3), (2, 0.15)):
            value += weight * math.sin(2 * math.pi * root * ratio * t)
        beat = t % 0.5
        return value * (0.6 + 0.4 * math.exp(-beat * 6))

    return voice


def postcard(path, top, bottom, seed):
    """A sky over hills with a grain, so that the picture weighs what a real one would."""
    state = seed

    def pixel(x, y):
        nonlocal state
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        grain = (state >> 16) % 24 - 12
        ridge = 96 + 14 * math.sin(x / 17 + seed) + 8 * math.sin(x / 5.3)
        base = (40, 52, 64) if y > ridge else mix(top, bottom, y / 143)
        return (*(c + grain for c in base), 255)

    write_png(path, 256, 144, pixel)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write_png(OUT / "Backdrop.png", 320, 180, backdrop)
    sheet(OUT / "Star.png", 8, 64)
    flag(OUT / "Flag_zh.png", [(222, 41, 16, 255)] * 4)
    flag(OUT / "Flag_en.png", [(0, 36, 125, 255), (255, 255, 255, 255), (207, 20, 43, 255),
                               (255, 255, 255, 255)])
    # The extras that the tour fetches as remote packages.
    extras = OUT.parent.parent / "Extras/Postcards"
    extras.mkdir(parents=True, exist_ok=True)
    postcard(extras / "Dawn.png", (250, 190, 140), (120, 90, 160), 1)
    postcard(extras / "Noon.png", (120, 180, 250), (220, 240, 255), 2)
    postcard(extras / "Dusk.png", (40, 40, 90), (230, 120, 90), 3)
    write_wav(OUT / "Dawn.wav", 4, chord_loop([220, 196, 175, 196]))
    write_wav(OUT / "Dusk.wav", 4, chord_loop([147, 165, 131, 147]))
    chime = lambda t: math.sin(2 * math.pi * 880 * t) * math.exp(-t * 12)
    write_wav(OUT / "Chime.wav", 0.3, chime)
    # The game's own click sound, which every button plays.
    (OUT.parent / "Audio/Sound").mkdir(parents=True, exist_ok=True)
    write_wav(OUT.parent / "Audio/Sound/SimpleButton.wav", 0.12,
              lambda t: math.sin(2 * math.pi * 1320 * t) * math.exp(-t * 40))


if __name__ == "__main__":
    main()
