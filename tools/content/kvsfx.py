#!/usr/bin/env python3
"""kvsfx: renders one sound effect recipe (assets/sounds/*.sfx) into a 44100 Hz 16-bit mono
RIFF WAVE file with sox.

  kvsfx.py RECIPE.sfx OUT.wav

Recipe statements (one a line, '#' starts a comment):
  layer SOX-EFFECTS...   one sound made from nothing: the words are a sox effect chain that
                         starts with `synth` (e.g. "synth 0.1 square 880-220 fade 0 0.1 0.08")
  post SOX-EFFECTS...    effects applied to the mix of all layers
  loudness DB            the level of the loudest 50 ms of the effect, in dBFS (RMS)
  peak DB                the highest peak allowed, in dBFS (default -1); the effect is turned down
                         further when its peak would pass it

Layers are mixed at equal weight.  sox runs in repeatable mode (-R) so noise generators and
dither start from fixed seeds, and the result is the same bytes on every run.
"""
import math
import os
import shlex
import subprocess
import sys
import tempfile
from array import array

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wavio import read_wav, write_wav  # noqa: E402

RATE = 44100
WINDOW = RATE // 20
# Layers are made at four times the final rate and brought down once mixed, so the overtones
# of swept square and sawtooth waves fold back far below hearing instead of whistling.
OVERSAMPLE = 4


def parse(path):
    recipe = {'layers': [], 'post': [], 'loudness': -14.0, 'peak': -1.0}
    with open(path, encoding='utf-8') as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.split('#', 1)[0].strip()
            if not line:
                continue
            head, _, rest = line.partition(' ')
            if head == 'layer':
                recipe['layers'].append(shlex.split(rest))
            elif head == 'post':
                recipe['post'].extend(shlex.split(rest))
            elif head in ('loudness', 'peak'):
                recipe[head] = float(rest)
            else:
                raise SystemExit('%s:%d: unknown statement %s' % (path, lineno, head))
    if not recipe['layers']:
        raise SystemExit(path + ': no layer')
    return recipe


def sox(args):
    subprocess.run(['sox', '-R', '-V1'] + args, check=True)


def biquad(samples, b, a):
    b0, b1, b2 = (v / a[0] for v in b)
    a1, a2 = a[1] / a[0], a[2] / a[0]
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in samples:
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def k_weighted(samples):
    """The ear's weighting used by loudness meters: a high shelf of +4 dB above about 1.7 kHz
    and a high-pass below about 40 Hz, so a low rumble and a shrill beep of the same loudness
    figure sound about equally loud."""
    w = 2 * math.pi * 1681.97 / RATE
    gain = 10 ** (4.0 / 40)
    alpha = math.sin(w) / (2 * 0.7072)
    cw = math.cos(w)
    sq = 2 * math.sqrt(gain) * alpha
    shelf_b = (gain * ((gain + 1) + (gain - 1) * cw + sq), -2 * gain * ((gain - 1) + (gain + 1) * cw),
               gain * ((gain + 1) + (gain - 1) * cw - sq))
    shelf_a = ((gain + 1) - (gain - 1) * cw + sq, 2 * ((gain - 1) - (gain + 1) * cw),
               (gain + 1) - (gain - 1) * cw - sq)
    w = 2 * math.pi * 38.13 / RATE
    alpha = math.sin(w) / (2 * 0.5003)
    cw = math.cos(w)
    hp_b = ((1 + cw) / 2, -(1 + cw), (1 + cw) / 2)
    hp_a = (1 + alpha, -2 * cw, 1 - alpha)
    return biquad(biquad(samples, shelf_b, shelf_a), hp_b, hp_a)


def momentary_loudness(samples):
    """K-weighted RMS of the loudest 50 ms window (hop 5 ms), in dB below full scale."""
    best = 0.0
    n = len(samples)
    hop = WINDOW // 10
    squares = [x * x for x in k_weighted(samples)]
    prefix = [0.0]
    acc = 0.0
    for v in squares:
        acc += v
        prefix.append(acc)
    start = 0
    while True:
        end = min(n, start + WINDOW)
        if end - start <= 0:
            break
        best = max(best, (prefix[end] - prefix[start]) / WINDOW)
        if end == n:
            break
        start += hop
    return 10 * math.log10(best) if best > 0 else -120.0


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    recipe = parse(argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        hi = str(RATE * OVERSAMPLE)
        fmt = ['-r', str(RATE), '-c', '1', '-e', 'floating-point', '-b', '32']
        fmt_hi = ['-r', hi, '-c', '1', '-e', 'floating-point', '-b', '32']
        layers = []
        for i, chain in enumerate(recipe['layers']):
            out = os.path.join(tmp, 'layer%d.wav' % i)
            sox(['-r', hi, '-c', '1', '-n'] + fmt_hi + [out] + chain)
            layers.append(out)
        mixed = os.path.join(tmp, 'mixed.wav')
        if len(layers) == 1:
            sox([layers[0]] + fmt + [mixed] + recipe['post'] + ['rate', '-v', str(RATE)])
        else:
            sox(['-m'] + layers + fmt + [mixed] + recipe['post'] + ['rate', '-v', str(RATE)])
        _channels, _rate, samples = read_wav(mixed)
    peak = max(max(samples), -min(samples))
    if peak <= 0:
        raise SystemExit(argv[1] + ': the recipe gives silence')
    loud = momentary_loudness(samples)
    gain = 10 ** ((recipe['loudness'] - loud) / 20)
    gain = min(gain, 10 ** (recipe['peak'] / 20) / peak)
    # Trailing near-silence (below -66 dBFS once scaled) is cut off, keeping 5 ms after the last
    # audible sample.
    threshold = 10 ** (-66 / 20) / gain
    last = max((i for i, x in enumerate(samples) if abs(x) > threshold), default=len(samples) - 1)
    samples = samples[:min(len(samples), last + 1 + RATE // 200)]
    # Short fades at both ends so no effect starts or stops with a click.
    n = len(samples)
    edge = min(64, n // 4)
    out = array('h')
    for i, x in enumerate(samples):
        w = 1.0
        if i < edge:
            w = (i + 1) / (edge + 1)
        elif i >= n - edge:
            w = (n - i) / (edge + 1)
        v = int(round(x * gain * w * 32767))
        out.append(max(-32767, min(32767, v)))
    write_wav(argv[2], 1, RATE, out)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
