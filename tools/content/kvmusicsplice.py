#!/usr/bin/env python3
"""kvmusicsplice: turns a render of intro + loop + loop into the track file.

  kvmusicsplice.py RENDER.wav FACTS.json OUT.wav

The render holds the intro, the loop once and the loop again (kvscore.py writes the MIDI that
way).  The track keeps the intro of the render and takes its loop section from the second pass:
that pass starts with the ringing tails of the loop's own end, which is what must sound after
the jump from loop end back to loop start.  The frame before the second pass in the render is
the last frame of the first pass, so both the last 10 ms of the intro and the last 10 ms of the
loop fade over into the last 10 ms of the first pass: whichever way playback reaches loop start,
the frame before it is the one the synthesiser itself played there.

The result is scaled so that its peak sits at -1.5 dBFS (or lower, when that would make it much
louder than the other tracks) and written as 16-bit PCM by sox without dither, so the same render
always gives the same bytes.
"""
import json
import math
import os
import subprocess
import sys
from array import array

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wavio import read_wav, write_wav  # noqa: E402

FADE_FRAMES = 441          # 10 ms
PEAK_DBFS = -1.5
RMS_CEILING_DBFS = -13.0   # keeps quiet-peaked, dense tracks from ending up louder than the rest


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    render, facts_path, out = argv[1:]
    with open(facts_path, encoding='utf-8') as f:
        facts = json.load(f)
    channels, rate, r = read_wav(render)
    if r.typecode != 'f' or channels != 2 or rate != 44100:
        print('kvmusicsplice: expected a 44100 Hz stereo float render', file=sys.stderr)
        return 1
    s = facts['loop_start']
    e = facts['loop_end']
    length = e - s
    if s < FADE_FRAMES or length <= FADE_FRAMES:
        print('kvmusicsplice: the intro and the loop must each last longer than the fade',
              file=sys.stderr)
        return 1
    if len(r) < 2 * (s + 2 * length):
        print('kvmusicsplice: the render is shorter than intro + two loops', file=sys.stderr)
        return 1
    c = channels
    pass1_end = s + length   # the first pass of the loop ends here in the render
    pass2_end = s + 2 * length

    def fade(out, first, second):
        """Appends FADE_FRAMES frames going over from render frame `first` on to `second` on."""
        for j in range(FADE_FRAMES):
            w = 0.5 - 0.5 * math.cos(math.pi * (j + 0.5) / FADE_FRAMES)
            a = c * (first + j)
            b = c * (second + j)
            for k in range(c):
                out.append((1.0 - w) * r[a + k] + w * r[b + k])

    track = array('f', r[0:c * (s - FADE_FRAMES)])
    fade(track, s - FADE_FRAMES, pass1_end - FADE_FRAMES)
    track.extend(r[c * pass1_end:c * (pass2_end - FADE_FRAMES)])
    fade(track, pass2_end - FADE_FRAMES, pass1_end - FADE_FRAMES)
    assert len(track) == c * e

    peak = max(max(track), -min(track))
    if peak <= 0:
        print('kvmusicsplice: the render is silent', file=sys.stderr)
        return 1
    energy = math.fsum(x * x for x in track[::64]) / len(track[::64])
    rms = math.sqrt(energy)
    gain = min(10 ** (PEAK_DBFS / 20) / peak, 10 ** (RMS_CEILING_DBFS / 20) / rms)

    tmp = out + '.float.wav'
    write_wav(tmp, c, rate, track)
    try:
        subprocess.run(['sox', '-R', '-D', '-V1', tmp, '-b', '16', '-e', 'signed-integer', out,
                        'vol', '%.6f' % gain], check=True)
    finally:
        os.remove(tmp)
    print('%s: %d frames (%.2f s), loop %d..%d, peak %.2f dBFS, rms %.2f dBFS' % (
        facts['title'], e, e / rate, s, e, 20 * math.log10(peak * gain),
        20 * math.log10(rms * gain)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
