"""Tests of the scripts that make the game's sound content (tools/content)."""
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from array import array

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'content')
sys.path.insert(0, TOOLS)

import kvscore  # noqa: E402
import kvsoundcheck  # noqa: E402
from wavio import read_wav, write_wav  # noqa: E402

HEADER = """title Fixture
tempo 150
instrument lead ch=0 prog=80
instrument drums ch=9
"""


def write(tmp, name, text):
    path = os.path.join(tmp, name)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)
    return path


def note_ons(midi_bytes, channel):
    """(tick, pitch) of every note-on of one channel in a type-1 MIDI file."""
    out = []
    pos = 14
    while pos < len(midi_bytes):
        size = struct.unpack('>I', midi_bytes[pos + 4:pos + 8])[0]
        data = midi_bytes[pos + 8:pos + 8 + size]
        pos += 8 + size
        i = 0
        tick = 0
        while i < len(data):
            delta = 0
            while True:
                b = data[i]
                i += 1
                delta = (delta << 7) | (b & 0x7F)
                if not b & 0x80:
                    break
            tick += delta
            status = data[i]
            if status == 0xFF:
                length = data[i + 2]
                i += 3 + length
            elif status & 0xF0 in (0xC0, 0xD0):
                i += 2
            else:
                if status & 0xF0 == 0x90 and status & 0x0F == channel and data[i + 2] > 0:
                    out.append((tick, data[i + 1]))
                i += 3
    return out


class ScoreTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def test_loop_points_sit_on_bar_lines_across_meters(self):
        # One 4/4 bar of intro, then eight 7/8 bars and one 4/4 bar of loop (32 quarters).
        path = write(self.tmp, 'a.kvs', HEADER + """
section in bars=1
lead: c5:1 |
section odd meter=7/8 bars=8
lead: c5:2.. | % | % | % | % | % | % | % |
section even bars=1
lead: c5:2 d5:4 e5:4 |
song intro: in
song loop: odd even
""")
        facts = kvscore.timing(kvscore.read_score(path))
        quarter = 44100 * 60 // 150
        self.assertEqual(facts['loop_start'], 4 * quarter)
        self.assertEqual(facts['loop_end'], 4 * quarter + 32 * quarter)

    def test_faulty_scores_are_refused_with_the_place_named(self):
        cases = [
            ('lead: c5:2 d5:4 |\n', 'bar 1 lasts'),                 # a bar too short
            ('lead: c5:1 | d5:1 |\n', 'bars expected'),             # more bars than the section
            ('lead: c5:1 |\ndrums.kick: x...x...x...x...x...|\n', 'drum bar'),
            ('lead: @nothing |\n', 'unknown phrase'),
            ('lead: h5:1 |\n', 'bad token'),
        ]
        for body, expected in cases:
            with self.subTest(body=body):
                path = write(self.tmp, 'b.kvs', HEADER + 'section s bars=1\n' + body +
                             'song loop: s s\n')
                with self.assertRaises(kvscore.ScoreError) as err:
                    kvscore.timing(kvscore.read_score(path))
                self.assertIn(expected, str(err.exception))
                if 'section' not in expected:
                    self.assertIn('section s', str(err.exception))

    def test_a_loop_that_the_renderer_cannot_repeat_exactly_is_refused(self):
        # Three 4/4 bars at 150 are 4.8 s: not a whole number of 64-frame blocks.
        path = write(self.tmp, 'c.kvs', HEADER + """
section s bars=3
lead: c5:1 | d5:1 | e5:1 |
song intro: s
song loop: s
""")
        with self.assertRaises(kvscore.ScoreError) as err:
            kvscore.timing(kvscore.read_score(path))
        self.assertIn('640 ms', str(err.exception))

    def test_midi_plays_intro_then_the_loop_twice_with_phrases_and_ties(self):
        path = write(self.tmp, 'd.kvs', HEADER + """
phrase up: c5:8 d5 e5:4
section in bars=1
lead: @up+12 r:2 |
section lp bars=2
lead: @up r:4 g5:4~ | g5:2 @up-1 |
song intro: in
song loop: lp
""")
        out = os.path.join(self.tmp, 'd.mid')
        kvscore.write_midi(kvscore.read_score(path), out)
        with open(out, 'rb') as f:
            notes = note_ons(f.read(), 0)
        bar = 4 * kvscore.PPQ
        loop = [(0, 72), (240, 74), (480, 76), (1440, 79), (bar + 960, 71), (bar + 1200, 73),
                (bar + 1440, 75)]
        expected = [(0, 84), (240, 86), (480, 88)]
        for p in (1, 2):
            expected += [(t + bar + (p - 1) * 2 * bar, n) for t, n in loop]
        self.assertEqual(notes, expected)  # the tied g5 sounds once per pass

    def test_header_lists_the_tracks_in_order(self):
        paths = []
        for i, bars in enumerate((1, 2)):
            paths.append(write(self.tmp, 'h%d.kvs' % i, HEADER.replace('Fixture', 'T%d' % i) + """
section s bars=2
lead: c5:1 | c5:1 |
section i bars=%d
lead: %s
song intro: i
song loop: s
""" % (bars, 'c5:1 | ' * bars)))
        out = os.path.join(self.tmp, 'loops.h')
        self.assertEqual(kvscore.main(['kvscore', 'header', out] + paths), 0)
        with open(out, encoding='utf-8') as f:
            text = f.read()
        self.assertIn('kMusicLoopPoints[2][2]', text)
        self.assertIn('{70560, 211680},  // T0', text)
        self.assertIn('{141120, 282240},  // T1', text)


class SpliceTest(unittest.TestCase):
    def test_track_is_intro_and_second_pass_with_both_joins_continuous(self):
        with tempfile.TemporaryDirectory() as tmp:
            start, length = 10000, 30000
            # A render whose loop repeats (441 Hz: 100 frames a cycle) except for a swell
            # ringing over from the end of the first pass into the second: the track must take
            # the second pass, swell included.
            frames = start + 2 * length + 5000
            r = array('f')
            for i in range(frames):
                v = 0.5 * math.sin(2 * math.pi * 441 * i / 44100)
                d = i - (start + length)
                if -2000 <= d < 2000:
                    v += 0.3 * (0.5 + 0.5 * math.cos(math.pi * d / 2000)) * math.sin(
                        2 * math.pi * 100 * i / 44100)
                r.extend((v, -v))
            render = os.path.join(tmp, 'render.wav')
            write_wav(render, 2, 44100, r)
            facts = os.path.join(tmp, 'f.json')
            with open(facts, 'w') as f:
                json.dump({'title': 't', 'loop_start': start, 'loop_end': start + length}, f)
            out = os.path.join(tmp, 'out.wav')
            subprocess.run([sys.executable, os.path.join(TOOLS, 'kvmusicsplice.py'), render, facts,
                            out], check=True, stdout=subprocess.DEVNULL)
            channels, rate, s = read_wav(out)
            self.assertEqual((channels, rate, len(s)), (2, 44100, 2 * (start + length)))
            gain = max(s) / 32768 / max(r)
            # The loop section starts with the second pass's tail ...
            self.assertAlmostEqual(s[2 * start] / 32768, gain * r[2 * (start + length)], delta=1e-3)
            self.assertAlmostEqual(s[2 * (start + 1000)] / 32768,
                                   gain * r[2 * (start + length + 1000)], delta=1e-3)
            # ... and both ways into it are smooth.
            self.assertEqual(kvsoundcheck.seam_faults(s, 2, rate, start, start + length), [])
            # Turned up to a peak of -1.5 dBFS unless that makes it louder than -13 dBFS RMS.
            peak = 20 * math.log10(max(s) / 32768)
            rms = 10 * math.log10(sum(x * x for x in s) / len(s) / 32768 ** 2)
            self.assertLessEqual(peak, -1.45)
            self.assertLessEqual(rms, -12.9)
            self.assertTrue(abs(peak + 1.5) < 0.05 or abs(rms + 13) < 0.1, (peak, rms))


class SeamCheckTest(unittest.TestCase):
    def test_a_click_at_the_seam_is_found(self):
        rate, start = 44100, 10000
        s = array('h')
        for i in range(start + 44100 + 100):
            v = int(8000 * math.sin(2 * math.pi * 441 * i / rate))  # 100 samples a cycle
            s.extend((v, v))
        self.assertEqual(kvsoundcheck.seam_faults(s, 2, rate, start, start + 44100), [])
        # A loop end a quarter cycle off: the seam jumps by 8000 where the sine moves by 500.
        faults = kvsoundcheck.seam_faults(s, 2, rate, start, start + 44100 + 25)
        self.assertTrue(any('seam step' in f for f in faults), faults)


@unittest.skipUnless(shutil.which('sox'), 'needs sox')
class EffectTest(unittest.TestCase):
    def test_recipe_gives_the_same_bytes_at_the_asked_loudness(self):
        with tempfile.TemporaryDirectory() as tmp:
            recipe = write(tmp, 'x.sfx', 'layer synth 0.2 whitenoise lowpass 2000 fade 0 0.2 0.1\n'
                                         'loudness -18\n')
            outs = []
            for k in range(2):
                out = os.path.join(tmp, 'x%d.wav' % k)
                subprocess.run([sys.executable, os.path.join(TOOLS, 'kvsfx.py'), recipe, out],
                               check=True)
                with open(out, 'rb') as f:
                    outs.append(f.read())
            self.assertEqual(outs[0], outs[1])
            channels, rate, s = read_wav(os.path.join(tmp, 'x0.wav'))
            self.assertEqual((channels, rate, s.typecode), (1, 44100, 'h'))
            self.assertTrue(0.15 < len(s) / rate <= 0.2, len(s) / rate)  # near-silent end trimmed
            import kvsfx
            self.assertAlmostEqual(kvsfx.momentary_loudness([x / 32768 for x in s]), -18, delta=0.3)


if __name__ == '__main__':
    unittest.main()
