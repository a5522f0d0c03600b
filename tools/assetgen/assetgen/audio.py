"""Sound effects and the three music loops, synthesised with numpy and encoded with lame.

Everything is mono at 22050 Hz. Effects are short, soft-edged plinks, pops, chimes and
whooshes. The music is a small chiptune sequencer: a lead, an arpeggio of the chord, a bass and
light drums. Each track's last beat is a rest into which every note has died away, and the
first note starts from silence, so the loop point is silent on both sides and never clicks.
"""
import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 22050
MUSIC_KBPS = 48
EFFECT_KBPS = 64


# ---------------------------------------------------------------------------------------------
# Building blocks

def t_axis(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def midi_hz(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'C5', 'F#4', 'Bb5' -> MIDI number."""
    n = NOTE_INDEX[name[0]]
    rest = name[1:]
    if rest and rest[0] in "#b":
        n += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + n


def envelope(n, attack, decay, sustain, release, hold=None):
    """ADSR over n samples; the release starts at `hold` seconds (default: at the end)."""
    a, d, r = int(attack * RATE), int(decay * RATE), int(release * RATE)
    hold_n = n - r if hold is None else int(hold * RATE)
    e = np.full(n, sustain, dtype=np.float64)
    a = max(1, min(a, n))
    e[:a] = np.linspace(0, 1, a, endpoint=False)
    d_end = min(n, a + d)
    if d_end > a:
        e[a:d_end] = np.linspace(1, sustain, d_end - a, endpoint=False)
    if hold_n < n:
        start_level = e[hold_n] if hold_n >= 0 else 0
        e[max(0, hold_n):] = np.linspace(start_level, 0, n - max(0, hold_n))
    return e


def additive(freq, t, harmonics, vibrato=0.0, vib_rate=5.5):
    """Sum of harmonics [(k, amplitude)], band-limited below Nyquist."""
    phase = 2 * np.pi * freq * t
    if vibrato:
        phase = phase + vibrato * freq / vib_rate * np.sin(2 * np.pi * vib_rate * t) * 2 * np.pi / (2 * np.pi)
    out = np.zeros_like(t)
    for k, amp in harmonics:
        if freq * k < RATE * 0.45:
            out += amp * np.sin(k * phase)
    return out


def pulse_harmonics(duty=0.25, count=14):
    return [(k, 2.0 / (k * np.pi) * np.sin(k * np.pi * duty) * (0.86 ** k)) for k in range(1, count + 1)]


TRIANGLE = [(k, (8 / np.pi ** 2) * ((-1) ** ((k - 1) // 2)) / k ** 2) for k in range(1, 12, 2)]


def bandpass_noise(n, lo, hi, rnd):
    x = rnd.normal(0, 1, n)
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(n, 1.0 / RATE)
    mask = ((f >= lo) & (f <= hi)).astype(np.float64)
    # soft edges
    mask = np.convolve(mask, np.hanning(31) / np.hanning(31).sum(), mode="same")
    y = np.fft.irfft(spectrum * mask, n)
    return y / (np.abs(y).max() + 1e-9)


def glide(f0, f1, t, dur):
    """Phase of a tone that slides exponentially from f0 to f1 over dur seconds."""
    k = np.clip(t / dur, 0, 1)
    f = f0 * (f1 / f0) ** k
    return 2 * np.pi * np.cumsum(f) / RATE


# ---------------------------------------------------------------------------------------------
# Instruments: each returns samples for a note of `dur` seconds (with its release tail)

def marimba(freq, dur, vel):
    t = t_axis(dur + 0.5)
    body = np.sin(2 * np.pi * freq * t) * np.exp(-t / 0.32)
    bar = 0.35 * np.sin(2 * np.pi * freq * 4.0 * t) * np.exp(-t / 0.06)
    return vel * (body + bar) * envelope(len(t), 0.003, 0, 1, 0.05)


def chip_lead(freq, dur, vel):
    t = t_axis(dur + 0.08)
    w = additive(freq, t, pulse_harmonics(0.25), vibrato=0.004)
    return vel * 0.9 * w * envelope(len(t), 0.006, 0.12, 0.6, 0.07, hold=dur)


def whistle(freq, dur, vel, rnd):
    t = t_axis(dur + 0.1)
    w = additive(freq, t, [(1, 1.0), (2, 0.06), (3, 0.02)], vibrato=0.012, vib_rate=6.0)
    breath = 0.04 * bandpass_noise(len(t), freq * 0.8, freq * 1.3, rnd)
    return vel * (w + breath) * envelope(len(t), 0.025, 0.05, 0.85, 0.09, hold=dur)


def arp(freq, dur, vel):
    t = t_axis(dur + 0.15)
    w = additive(freq, t, TRIANGLE)
    return vel * w * np.exp(-t / 0.2) * envelope(len(t), 0.004, 0, 1, 0.1, hold=dur)


def bass(freq, dur, vel):
    t = t_axis(dur + 0.06)
    w = additive(freq, t, TRIANGLE)
    return vel * w * envelope(len(t), 0.005, 0.08, 0.8, 0.05, hold=dur)


def kick(vel):
    t = t_axis(0.16)
    ph = glide(130, 48, t, 0.12)
    return vel * np.sin(ph) * np.exp(-t / 0.06) * envelope(len(t), 0.002, 0, 1, 0.02)


def hat(vel, rnd):
    n = int(0.04 * RATE)
    t = np.arange(n) / RATE
    return vel * 0.35 * bandpass_noise(n, 6000, 10000, rnd) * np.exp(-t / 0.012) * envelope(n, 0.001, 0, 1, 0.01)


def clap(vel, rnd):
    n = int(0.12 * RATE)
    t = np.arange(n) / RATE
    return vel * 0.5 * bandpass_noise(n, 900, 3500, rnd) * np.exp(-t / 0.035) * envelope(n, 0.002, 0, 1, 0.02)


# ---------------------------------------------------------------------------------------------
# The sequencer

def add_at(buf, start_s, x):
    i = int(round(start_s * RATE))
    if i >= len(buf):
        return
    j = min(len(buf), i + len(x))
    buf[i:j] += x[:j - i]


def parse_melody(text):
    """'E5 1, G5 0.5, r 1' -> [(midi or None, beats)]."""
    out = []
    for item in text.split(","):
        name, beats = item.split()
        out.append((None if name == "r" else note(name), float(beats)))
    return out


CHORDS = {
    "C": ["C3", "E3", "G3"], "Am": ["A2", "C3", "E3"], "F": ["F2", "A2", "C3"], "G": ["G2", "B2", "D3"],
    "Dm": ["D3", "F3", "A3"], "Em": ["E3", "G3", "B3"], "Bb": ["Bb2", "D3", "F3"], "D": ["D3", "F#3", "A3"],
    "Bm": ["B2", "D3", "F#3"],
}


def render_song(song):
    """song: dict(bpm, bars: [(chord, melody text)], lead, drums). Returns float samples."""
    beat = 60.0 / song["bpm"]
    bars = song["bars"]
    total_beats = 4 * len(bars)
    n = int(round(total_beats * beat * RATE))
    mix = np.zeros(n + RATE)
    rnd = np.random.RandomState(song["seed"])
    end_beat = total_beats - 1.0      # the last beat stays silent
    for b, (chord, melody) in enumerate(bars):
        bar0 = b * 4
        pos = 0.0
        for m, beats in parse_melody(melody):
            start = bar0 + pos
            dur = min(beats, end_beat - start) * beat * 0.92
            if m is not None and dur > 0:
                f = midi_hz(m)
                if song["lead"] == "marimba":
                    x = marimba(f, dur, 0.5)
                elif song["lead"] == "chip":
                    x = chip_lead(f, dur, 0.32)
                else:
                    x = whistle(f, dur, 0.42, rnd)
                add_at(mix, start * beat, x)
            pos += beats
        tones = [midi_hz(note(c)) for c in CHORDS[chord]]
        # arpeggio in eighths, one octave up
        for k in range(8):
            start = bar0 + k * 0.5
            if start + 0.5 > end_beat:
                break
            f = tones[[0, 1, 2, 1, 0, 2, 1, 2][k]] * 2
            add_at(mix, start * beat, arp(f, 0.45 * beat, 0.13))
        # bass on the beats: root, fifth
        for k, deg in ((0, 0), (1, 0), (2, 2), (3, 0)):
            start = bar0 + k
            if start + 1 > end_beat:
                break
            f = tones[deg] / 2 if deg == 0 else tones[deg] / 2
            add_at(mix, start * beat, bass(f, 0.8 * beat, 0.3))
        for k in range(8):
            start = bar0 + k * 0.5
            if start + 0.5 > end_beat:
                break
            if k % 4 == 0:
                add_at(mix, start * beat, kick(0.45))
            if song["drums"] >= 2 and k % 4 == 2:
                add_at(mix, start * beat, clap(0.3, rnd))
            add_at(mix, start * beat, hat(0.5 if k % 2 else 0.3, rnd))
    out = mix[:n]
    out = soft_limit(out, 0.72)
    fade = int(0.004 * RATE)
    out[:fade] *= np.linspace(0, 1, fade)
    out[-fade:] *= np.linspace(1, 0, fade)
    return out


def soft_limit(x, peak):
    m = np.abs(x).max()
    if m <= 0:
        return x
    x = x / m
    return peak * np.tanh(1.3 * x) / np.tanh(1.3)


SONGS = {
    # menus and level map: marimba in C, easy-going
    "bg_happy_jungle": dict(bpm=116, lead="marimba", drums=1, seed=1, bars=[
        ("C", "E5 1, G5 1, C6 1, G5 0.5, E5 0.5"), ("Am", "A5 1.5, G5 0.5, E5 1, C5 1"),
        ("F", "F5 1, A5 1, C6 1, A5 0.5, F5 0.5"), ("G", "G5 1.5, F5 0.5, E5 0.5, D5 0.5, r 1"),
        ("C", "E5 1, G5 1, C6 1, D6 0.5, E6 0.5"), ("Am", "C6 1.5, A5 0.5, G5 1, E5 1"),
        ("Dm", "F5 1, E5 0.5, D5 0.5, A5 1, F5 1"), ("G", "D5 1, E5 0.5, F5 0.5, G5 1, r 1"),
        ("F", "A5 1, C6 1, A5 0.5, G5 0.5, F5 1"), ("G", "G5 1, B5 1, D6 1, B5 1"),
        ("Em", "G5 1, E5 0.5, G5 0.5, B5 1, G5 1"), ("Am", "A5 2, C6 1, A5 1"),
        ("F", "F5 0.5, G5 0.5, A5 1, C6 1, A5 1"), ("G", "B5 0.5, A5 0.5, G5 1, D6 1, B5 1"),
        ("C", "C6 1, G5 1, E5 1, G5 1"), ("C", "C6 2, r 2"),
        ("C", "E5 1, G5 1, C6 1, G5 0.5, E5 0.5"), ("Am", "A5 1.5, G5 0.5, E5 1, C5 1"),
        ("F", "F5 1, A5 1, C6 1, A5 0.5, F5 0.5"), ("G", "G5 1.5, F5 0.5, E5 0.5, D5 0.5, r 1"),
        ("C", "E5 1, G5 1, C6 1, D6 0.5, E6 0.5"), ("Am", "C6 1.5, A5 0.5, G5 1, E5 1"),
        ("Dm", "F5 1, E5 0.5, D5 0.5, A5 1, F5 1"), ("G", "D5 1, E5 0.5, F5 0.5, G5 1, r 1"),
    ]),
    # in a level: bouncy chip lead in F
    "bg_heads_or_tails": dict(bpm=126, lead="chip", drums=2, seed=2, bars=[
        ("F", "C5 0.5, F5 0.5, A5 0.5, F5 0.5, C6 1, A5 1"), ("C", "G5 0.5, E5 0.5, C5 0.5, E5 0.5, G5 1, r 1"),
        ("Dm", "A5 0.5, F5 0.5, D5 0.5, F5 0.5, A5 1, D6 1"), ("Bb", "C6 1, Bb5 0.5, A5 0.5, G5 1, r 1"),
        ("F", "C5 0.5, F5 0.5, A5 0.5, C6 0.5, F6 1, C6 1"), ("C", "E6 0.5, D6 0.5, C6 0.5, G5 0.5, E5 1, G5 1"),
        ("Bb", "F5 0.5, G5 0.5, A5 0.5, Bb5 0.5, D6 1, Bb5 1"), ("C", "C6 1.5, Bb5 0.5, G5 1, r 1"),
        ("Dm", "D6 1, A5 1, F5 1, A5 1"), ("Bb", "D6 1, Bb5 1, F5 0.5, G5 0.5, A5 1"),
        ("F", "C6 1, A5 0.5, C6 0.5, F6 1, C6 1"), ("C", "E6 1, D6 0.5, C6 0.5, G5 2"),
        ("Dm", "F5 0.5, A5 0.5, D6 0.5, A5 0.5, F5 1, A5 1"), ("Bb", "F5 0.5, Bb5 0.5, D6 0.5, Bb5 0.5, F6 1, D6 1"),
        ("C", "E6 1, C6 1, G5 1, E5 1"), ("C", "G5 1, A5 0.5, Bb5 0.5, C6 1, r 1"),
        ("F", "C5 0.5, F5 0.5, A5 0.5, F5 0.5, C6 1, A5 1"), ("C", "G5 0.5, E5 0.5, C5 0.5, E5 0.5, G5 1, r 1"),
        ("Dm", "A5 0.5, F5 0.5, D5 0.5, F5 0.5, A5 1, D6 1"), ("Bb", "C6 1, Bb5 0.5, A5 0.5, G5 1, r 1"),
        ("F", "C5 0.5, F5 0.5, A5 0.5, C6 0.5, F6 1, C6 1"), ("C", "E6 0.5, D6 0.5, C6 0.5, G5 0.5, E5 1, G5 1"),
        ("Bb", "F5 0.5, G5 0.5, A5 0.5, Bb5 0.5, D6 1, Bb5 1"), ("C", "C6 1.5, Bb5 0.5, G5 1, r 1"),
    ]),
    # power mode: a quick whistled tune in G
    "bg_happy_whistler": dict(bpm=140, lead="whistle", drums=2, seed=3, bars=[
        ("G", "D5 0.5, G5 0.5, B5 0.5, D6 0.5, B5 0.5, G5 0.5, B5 1"), ("D", "A5 0.5, F#5 0.5, D5 0.5, F#5 0.5, A5 1, r 1"),
        ("Em", "B5 0.5, G5 0.5, E5 0.5, G5 0.5, B5 0.5, E6 0.5, D6 1"), ("C", "C6 0.5, B5 0.5, A5 0.5, G5 0.5, E5 1, r 1"),
        ("G", "G5 0.5, B5 0.5, D6 0.5, G6 0.5, F#6 0.5, D6 0.5, B5 1"), ("D", "A5 0.5, D6 0.5, F#6 0.5, D6 0.5, A5 1, F#5 1"),
        ("C", "E5 0.5, G5 0.5, C6 0.5, E6 0.5, D6 0.5, C6 0.5, A5 1"), ("D", "B5 1, A5 0.5, F#5 0.5, D5 1, r 1"),
        ("C", "E6 1, D6 1, C6 1, G5 1"), ("D", "F#6 1, E6 1, D6 1, A5 1"),
        ("Bm", "D6 0.5, B5 0.5, F#5 0.5, B5 0.5, D6 1, F#6 1"), ("Em", "G6 1.5, F#6 0.5, E6 1, B5 1"),
        ("C", "C6 0.5, E6 0.5, G6 0.5, E6 0.5, C6 1, G5 1"), ("D", "D6 0.5, F#6 0.5, A6 0.5, F#6 0.5, D6 1, A5 1"),
        ("G", "B5 1, D6 1, G6 1, D6 1"), ("D", "A5 1, B5 0.5, C6 0.5, D6 1, r 1"),
        ("G", "D5 0.5, G5 0.5, B5 0.5, D6 0.5, B5 0.5, G5 0.5, B5 1"), ("D", "A5 0.5, F#5 0.5, D5 0.5, F#5 0.5, A5 1, r 1"),
        ("Em", "B5 0.5, G5 0.5, E5 0.5, G5 0.5, B5 0.5, E6 0.5, D6 1"), ("C", "C6 0.5, B5 0.5, A5 0.5, G5 0.5, E5 1, r 1"),
        ("G", "G5 0.5, B5 0.5, D6 0.5, G6 0.5, F#6 0.5, D6 0.5, B5 1"), ("D", "A5 0.5, D6 0.5, F#6 0.5, D6 0.5, A5 1, F#5 1"),
        ("C", "E5 0.5, G5 0.5, C6 0.5, E6 0.5, D6 0.5, C6 0.5, A5 1"), ("D", "B5 1, A5 0.5, F#5 0.5, D5 1, r 1"),
    ]),
}


# ---------------------------------------------------------------------------------------------
# Effects

def bell(freq, dur, vel=1.0, bright=0.3):
    t = t_axis(dur)
    w = (np.sin(2 * np.pi * freq * t) + bright * np.sin(2 * np.pi * freq * 2.0 * t) * np.exp(-t / 0.08) +
         0.15 * np.sin(2 * np.pi * freq * 3.01 * t) * np.exp(-t / 0.05))
    return vel * w * np.exp(-t / (dur * 0.35)) * envelope(len(t), 0.002, 0, 1, 0.02)


def seq(notes, total):
    """notes: [(start s, array)] mixed into one buffer of `total` seconds."""
    buf = np.zeros(int(total * RATE) + 1)
    for start, x in notes:
        add_at(buf, start, x)
    return buf


def fx_select(k):
    # a rising pentatonic plink per pet of the chain
    scale = [note(n) for n in ("C5", "D5", "E5", "G5", "A5", "C6", "D6")]
    f = midi_hz(scale[k - 1])
    return seq([(0, bell(f, 0.28, 0.8, 0.25)), (0.0, 0.15 * bell(f * 2, 0.12, 1, 0))], 0.3)


def fx_button():
    t = t_axis(0.09)
    ph = glide(900, 600, t, 0.06)
    return 0.7 * np.sin(ph) * np.exp(-t / 0.025) * envelope(len(t), 0.002, 0, 1, 0.01)


def fx_coin():
    return seq([(0, bell(midi_hz(note("B5")), 0.08, 0.6, 0.5)), (0.06, bell(midi_hz(note("E6")), 0.25, 0.7, 0.5))],
               0.32)


def fx_blast(rnd):
    n = int(0.3 * RATE)
    t = np.arange(n) / RATE
    pop = np.sin(glide(320, 90, t, 0.12)) * np.exp(-t / 0.05)
    fizz = bandpass_noise(n, 1200, 6000, rnd) * np.exp(-t / 0.07) * 0.35
    return (pop + fizz) * envelope(n, 0.002, 0, 1, 0.03) * 0.8


def fx_bomb(rnd):
    n = int(0.75 * RATE)
    t = np.arange(n) / RATE
    boom = np.sin(glide(110, 38, t, 0.5)) * np.exp(-t / 0.2)
    rumble = bandpass_noise(n, 60, 700, rnd) * np.exp(-t / 0.18) * 0.6
    crack = bandpass_noise(n, 1500, 5000, rnd) * np.exp(-t / 0.03) * 0.25
    return (boom + rumble + crack) * envelope(n, 0.003, 0, 1, 0.08) * 0.85


def fx_whoosh(rnd, up=True, dur=0.4, thud=False):
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    x = rnd.normal(0, 1, n)
    out = np.zeros(n)
    # sweep a band through time with short overlapping windows
    hop = 512
    win = np.hanning(hop * 2)
    for i in range(0, n - hop * 2, hop):
        k = i / max(1, n - hop * 2)
        centre = (400 + 2600 * k) if up else (3000 - 2600 * k)
        seg = x[i:i + hop * 2] * win
        s = np.fft.rfft(seg)
        ff = np.fft.rfftfreq(hop * 2, 1.0 / RATE)
        s *= np.exp(-((ff - centre) / (centre * 0.45)) ** 2)
        out[i:i + hop * 2] += np.fft.irfft(s, hop * 2) * win
    out /= np.abs(out).max() + 1e-9
    shape = np.sin(np.pi * np.clip(t / dur, 0, 1)) ** 1.5
    out = out * shape * 0.55
    if thud:
        tt = t_axis(0.2)
        th = np.sin(glide(140, 60, tt, 0.15)) * np.exp(-tt / 0.05) * 0.6
        add_at(out, dur * 0.6, th[: max(0, n - int(dur * 0.6 * RATE))])
    return out


def fx_move_to_bomb(rnd):
    t = t_axis(0.38)
    sweep = np.sin(glide(300, 1100, t, 0.3)) * envelope(len(t), 0.02, 0, 1, 0.12) * 0.35
    return sweep + fx_whoosh(rnd, True, 0.38) * 0.6


def fx_arpeggio(names, step, tail, vel=0.6):
    notes = [(i * step, bell(midi_hz(note(n)), tail, vel, 0.35)) for i, n in enumerate(names)]
    return seq(notes, step * len(names) + tail)


def fx_star():
    f = midi_hz(note("E6"))
    return seq([(0, bell(f, 0.7, 0.7, 0.4)), (0.05, bell(f * 1.5, 0.6, 0.35, 0.2)),
                (0.1, bell(f * 2, 0.5, 0.2, 0))], 0.75)


def fx_level_pass():
    lead = [("C5", 0.0), ("E5", 0.15), ("G5", 0.3), ("C6", 0.45), ("G5", 0.75), ("C6", 0.9), ("E6", 1.05)]
    notes = [(s, bell(midi_hz(note(n)), 0.5, 0.6, 0.3)) for n, s in lead]
    for n in ("C4", "E4", "G4", "C5"):
        notes.append((1.05, bell(midi_hz(note(n)), 1.2, 0.3, 0.2)))
    return seq(notes, 2.3)


def fx_level_lose():
    notes = []
    for i, n in enumerate(("G4", "F#4", "F4")):
        t = t_axis(0.42)
        x = additive(midi_hz(note(n)), t, TRIANGLE, vibrato=0.01) * envelope(len(t), 0.02, 0.1, 0.7, 0.12)
        notes.append((i * 0.4, 0.5 * x))
    t = t_axis(1.0)
    ph = glide(midi_hz(note("E4")), midi_hz(note("D4")), t, 0.9)
    x = np.sin(ph) * envelope(len(t), 0.02, 0.1, 0.7, 0.5) * 0.5
    notes.append((1.2, x))
    return seq(notes, 2.3)


def effects():
    rnd = np.random.RandomState(77)
    fx = {"select_%d" % k: fx_select(k) for k in range(1, 8)}
    fx["bn_pressed"] = fx_button()
    fx["coin_0"] = fx_coin()
    fx["blast"] = fx_blast(rnd)
    fx["bomb_0"] = fx_bomb(rnd)
    fx["move_to_bomb"] = fx_move_to_bomb(rnd)
    fx["booster_unlocked"] = fx_arpeggio(["C6", "E6", "G6", "C7"], 0.07, 0.5)
    fx["game_complete_label"] = fx_arpeggio(["G5", "C6", "E6", "G6", "C7"], 0.09, 0.7)
    fx["level_pass"] = fx_level_pass()
    fx["level_lose"] = fx_level_lose()
    fx["star_award"] = fx_star()
    fx["target_board"] = fx_whoosh(rnd, False, 0.5, thud=True)
    fx["target_board_gone"] = fx_whoosh(rnd, True, 0.4)
    return fx


# ---------------------------------------------------------------------------------------------
# Encoding

def write_wav(samples, path):
    pcm = np.clip(np.round(samples * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def encode_mp3(samples, path, kbps):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(samples, wav)
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-q", "2", "--cbr", "-b", str(kbps),
                        wav, path], check=True)


def write_all(pack):
    # select_2 is also the landing sound and plays often; the sustained tones of level_lose
    # sound louder than the short plinks at the same peak
    quieter = {"select_2": 0.4, "level_lose": 0.45}
    for name, x in sorted(effects().items()):
        x = soft_limit(x, quieter.get(name, 0.6))
        encode_mp3(x, pack.path("sounds", name + ".mp3"), EFFECT_KBPS)
    for name, song in sorted(SONGS.items()):
        encode_mp3(render_song(song), pack.path("sounds", name + ".mp3"), MUSIC_KBPS)
