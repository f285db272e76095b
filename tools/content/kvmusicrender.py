#!/usr/bin/env python3
"""kvmusicrender: renders one music score into its track file.

  kvmusicrender.py SCORE.kvs SOUNDFONT.sf2 OUT.wav OUT.json

Writes the score's MIDI (intro + loop twice), renders it with fluidsynth at 44100 Hz in 32-bit
float (reverb on, chorus off: both the render and its reverb repeat exactly), splices the track
out of the render (kvmusicsplice.py) and leaves the timing facts beside it.  The large
intermediate files are removed again.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    score, soundfont, out_wav, out_json = argv[1:]
    base = out_wav[:-4] if out_wav.endswith('.wav') else out_wav
    mid = base + '.mid'
    render = base + '.render.wav'
    py = sys.executable
    subprocess.run([py, os.path.join(HERE, 'kvscore.py'), 'midi', score, mid, out_json], check=True)
    gain = None
    import json
    with open(out_json, encoding='utf-8') as f:
        gain = json.load(f)['gain']
    try:
        subprocess.run(['fluidsynth', '-n', '-i', '-q', '-R', '1', '-C', '0',
                        '-o', 'synth.cpu-cores=1', '-r', '44100', '-O', 'float', '-T', 'wav',
                        '-g', str(gain), '-F', render, soundfont, mid],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run([py, os.path.join(HERE, 'kvmusicsplice.py'), render, out_json, out_wav],
                       check=True)
    finally:
        if os.path.exists(render):
            os.remove(render)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
