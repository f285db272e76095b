#!/usr/bin/env python3
"""kvsoundcheck: checks the built sound content by analysis.

  kvsoundcheck.py effects SOUND_DIR [PACK KVPACK]
      every effect of the table is a 44100 Hz 16-bit PCM WAVE, short, not clipped, without DC,
      and within a narrow band of loudness; with PACK and the kvpack tool, the pack holds every
      effect under its name with the very bytes of its WAVE file
  kvsoundcheck.py music MUSIC_DIR BUILD_DIR
      for each track: 60 to 150 seconds of 44100 Hz 16-bit stereo, loop points inside the track
      on its last frame, a loop seam without a click, peak between -3 and -0.5 dBFS, the Ogg
      Vorbis twin decodes to the same length with the same loudness envelope, and (when they are
      built) the scrambled .m and .mx files descramble to exactly the WAVE and Ogg bytes with one
      key byte

Exit status 0 when everything holds, 1 with one line per fault otherwise, 77 when the content
was not built (the test is then reported as skipped).
"""
import json
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wavio import read_wav  # noqa: E402
import kvsfx  # noqa: E402

SKIP = 77
EFFECTS = [
    'WAV_CHARGESHOT_CHARGE1', 'WAV_CHARGESHOT_CHARGE2', 'WAV_CHARGESHOT_COUNTER',
    'WAV_CHARGESHOT_COUNTERHIT', 'WAV_CHARGESHOT_SHOT', 'WAV_DAMAGE', 'WAV_ENEMYSHOT1',
    'WAV_ENEMYSHOT2', 'WAV_ENEMYSHOT3', 'WAV_ENEMY_KNOCKDOWN', 'WAV_KAIWA_NEXT',
    'WAV_MENU_CANCEL', 'WAV_MENU_DECIDE', 'WAV_MENU_SELECT', 'WAV_NORMALSHOT',
    'WAV_NORMALSHOT_COUNTER', 'WAV_NORMALSHOT_COUNTERHIT', 'WAV_POINTCOUNT', 'WAV_SHOT_HIT',
    'WAV_CHARGE_LEVELCHANGE', 'WAV_RA']
# Effects with many copies sound several times a second and must stay very short.
RAPID = {'WAV_CHARGESHOT_COUNTER', 'WAV_CHARGESHOT_COUNTERHIT', 'WAV_NORMALSHOT',
         'WAV_NORMALSHOT_COUNTER', 'WAV_NORMALSHOT_COUNTERHIT', 'WAV_SHOT_HIT', 'WAV_POINTCOUNT',
         'WAV_ENEMYSHOT1', 'WAV_ENEMYSHOT2', 'WAV_ENEMYSHOT3'}
TRACKS = [('crimea', 'kvdata03'), ('red_baron', 'kvdata04'), ('synergy', 'kvdata05'),
          ('segmentation', 'kvdata06')]

faults = []


def fault(text):
    faults.append(text)
    print('FAULT ' + text)


def db(x):
    return 20 * math.log10(x) if x > 0 else -120.0


def check_effects(sound_dir, pack=None, kvpack=None):
    if not os.path.isdir(sound_dir):
        return SKIP
    levels = {}
    for name in EFFECTS:
        path = os.path.join(sound_dir, name + '.wav')
        if not os.path.exists(path):
            fault(name + ': not built')
            continue
        channels, rate, s = read_wav(path)
        if s.typecode != 'h' or rate != 44100:
            fault(name + ': not 44100 Hz 16-bit PCM')
            continue
        seconds = len(s) / channels / rate
        limit = 0.6 if name in RAPID else 2.0
        if not 0.02 <= seconds <= limit:
            fault('%s: %.3f s long, expected 0.02 to %.1f s' % (name, seconds, limit))
        peak = max(max(s), -min(s)) / 32768
        if peak >= 0.999:
            fault('%s: clipped' % name)
        if db(peak) > -0.9:
            fault('%s: peak %.2f dBFS, above -0.9' % (name, db(peak)))
        mean = sum(s) / len(s) / 32768
        if abs(mean) > 0.02:
            fault('%s: DC offset %.3f' % (name, mean))
        loud = kvsfx.momentary_loudness([x / 32768 for x in s])
        levels[name] = loud
        print('%-28s %.3f s  peak %6.2f dBFS  loudness %6.2f' % (name, seconds, db(peak), loud))
    if levels:
        lo, hi = min(levels.values()), max(levels.values())
        if lo < -24 or hi > -9 or hi - lo > 10:
            fault('effect loudness spread %.1f .. %.1f (want -24 .. -9, within 10 dB)' % (lo, hi))
    if pack and kvpack:
        if not os.path.exists(pack) or not os.path.exists(kvpack):
            fault('sound pack or kvpack missing')
        else:
            with tempfile.TemporaryDirectory() as tmp:
                for name in EFFECTS:
                    out = os.path.join(tmp, name)
                    r = subprocess.run([kvpack, 'extract', pack, name, out])
                    if r.returncode != 0:
                        fault('%s: not in the sound pack' % name)
                        continue
                    with open(out, 'rb') as a, open(os.path.join(sound_dir, name + '.wav'),
                                                       'rb') as b:
                        if a.read() != b.read():
                            fault('%s: pack entry differs from its WAVE file' % name)
    return 1 if faults else 0


def max_step(s, channels, first, last):
    """Largest sample-to-sample change per channel between frames first..last (exclusive)."""
    best = [0] * channels
    for c in range(channels):
        seg = s[first * channels + c:last * channels + c:channels]
        best[c] = max((abs(seg[i + 1] - seg[i]) for i in range(len(seg) - 1)), default=0)
    return best


def max_curve(s, channels, first, last):
    """Largest second difference (a click shows as a kink even when its step is small)."""
    best = [0] * channels
    for c in range(channels):
        seg = s[first * channels + c:last * channels + c:channels]
        best[c] = max((abs(seg[i + 2] - 2 * seg[i + 1] + seg[i]) for i in range(len(seg) - 2)),
                      default=0)
    return best


def seam_faults(s, channels, rate, start, end):
    """What is wrong with the joins of a looped track: playing frame end-1 and then frame start
    must make no bigger a step, and no sharper a kink, than the music makes by itself within
    100 ms on either side; the same holds for the step from the intro into the loop."""
    out = []
    near = rate // 10
    natural = [max(a, b) for a, b in zip(max_step(s, channels, end - near, end),
                                         max_step(s, channels, start, start + near))]
    bent = [max(a, b) for a, b in zip(max_curve(s, channels, end - near, end),
                                      max_curve(s, channels, start, start + near))]
    for c in range(channels):
        x = [s[(end - 2) * channels + c], s[(end - 1) * channels + c], s[start * channels + c],
             s[(start + 1) * channels + c]]
        if abs(x[2] - x[1]) > natural[c]:
            out.append('loop seam step %d on channel %d, the music nearby moves by %d at most'
                       % (abs(x[2] - x[1]), c, natural[c]))
        kink = max(abs(x[2] - 2 * x[1] + x[0]), abs(x[3] - 2 * x[2] + x[1]))
        if kink > bent[c]:
            out.append('loop seam kink %d on channel %d, the music nearby bends by %d at most'
                       % (kink, c, bent[c]))
    if start > 2 * near:
        around = [max(a, b) for a, b in zip(max_step(s, channels, start - 2 * near, start - near),
                                            max_step(s, channels, start, start + near))]
        for c in range(channels):
            entry = abs(s[start * channels + c] - s[(start - 1) * channels + c])
            if entry > around[c]:
                out.append('step into the loop %d on channel %d, nearby at most %d'
                           % (entry, c, around[c]))
    return out


def envelope(s, channels, rate, window_s=0.25):
    w = int(rate * window_s) * channels
    out = []
    for start in range(0, len(s) - w + 1, w):
        seg = s[start:start + w]
        out.append(math.sqrt(sum(x * x for x in seg[::4]) / len(seg[::4])) / 32768)
    return out


def descramble_check(scrambled_path, plain_path, magic, label):
    if not os.path.exists(scrambled_path):
        return None
    with open(scrambled_path, 'rb') as f:
        scrambled = f.read()
    with open(plain_path, 'rb') as f:
        plain = f.read()
    key = scrambled[0] ^ magic[0] if scrambled else 0
    if len(scrambled) != len(plain) or bytes(b ^ key for b in scrambled) != plain:
        fault('%s: does not descramble to its source with one key byte' % label)
    elif key == 0:
        fault('%s: not scrambled' % label)
    return key


def check_music(music_dir, build_dir):
    if not os.path.isdir(music_dir):
        return SKIP
    keys = set()
    for score, file in TRACKS:
        wav = os.path.join(music_dir, score + '.wav')
        ogg = os.path.join(music_dir, score + '.ogg')
        facts_path = os.path.join(music_dir, score + '.json')
        if not all(os.path.exists(p) for p in (wav, ogg, facts_path)):
            fault(score + ': not built')
            continue
        with open(facts_path, encoding='utf-8') as f:
            facts = json.load(f)
        channels, rate, s = read_wav(wav)
        if s.typecode != 'h' or channels != 2 or rate != 44100:
            fault(score + ': not 44100 Hz 16-bit stereo')
            continue
        frames = len(s) // channels
        seconds = frames / rate
        start, end = facts['loop_start'], facts['loop_end']
        if not 60 <= seconds <= 150:
            fault('%s: %.1f s long' % (score, seconds))
        if not 0 < start < end <= frames:
            fault('%s: loop %d..%d outside the track of %d frames' % (score, start, end, frames))
            continue
        if end != frames:
            fault('%s: loop end %d is not the last frame %d' % (score, end, frames))
        peak = max(max(s), -min(s)) / 32768
        if not -3.0 <= db(peak) <= -0.5:
            fault('%s: peak %.2f dBFS' % (score, db(peak)))
        for text in seam_faults(s, channels, rate, start, end):
            fault('%s: %s' % (score, text))
        seam = [abs(s[start * channels + c] - s[(end - 1) * channels + c]) for c in range(channels)]
        natural = [max(a, b) for a, b in zip(max_step(s, channels, end - rate // 10, end),
                                             max_step(s, channels, start, start + rate // 10))]
        # The Ogg Vorbis twin.
        with tempfile.TemporaryDirectory() as tmp:
            dec = os.path.join(tmp, 'dec.wav')
            subprocess.run(['oggdec', '-Q', '-o', dec, ogg], check=True)
            och, orate, o = read_wav(dec)
        oframes = len(o) // och
        if (och, orate, oframes) != (channels, rate, frames):
            fault('%s: Ogg stream has %d frames (%d ch, %d Hz), WAVE %d' % (
                score, oframes, och, orate, frames))
        else:
            ea, eb = envelope(s, channels, rate), envelope(o, och, orate)
            worst = 0.0
            for a, b in zip(ea, eb):
                if a > 0.003:  # above about -50 dBFS
                    worst = max(worst, abs(db(a) - db(b)))
            if worst > 1.0:
                fault('%s: Ogg loudness envelope differs by %.2f dB' % (score, worst))
        for suffix, plain, magic in (('.m', wav, b'R'), ('.mx', ogg, b'O')):
            key = descramble_check(os.path.join(build_dir, file + suffix), plain, magic, file + suffix)
            if key is not None:
                keys.add(key)
        print('%-13s %6.2f s  loop %8d .. %8d  peak %6.2f dBFS  seam %s / nearby %s' % (
            score, seconds, start, end, db(peak), seam, natural))
    if len(keys) > 1:
        fault('music files use more than one key byte')
    return 1 if faults else 0


def main(argv):
    if len(argv) >= 3 and argv[1] == 'effects':
        return check_effects(argv[2], *(argv[3:5] if len(argv) >= 5 else []))
    if len(argv) == 4 and argv[1] == 'music':
        return check_music(argv[2], argv[3])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
