#!/usr/bin/env python3
"""kvscore: compiles the game's text music scores (assets/music/*.kvs) into MIDI files and tells
where their loops start and end.

  kvscore.py midi SCORE OUT.mid OUT.json   MIDI of intro + loop + loop + one spare bar (the render
                                           is spliced so that the loop's second pass becomes the
                                           looped part of the track), and the timing facts
  kvscore.py header OUT.h SCORE...         kMusicLoopPoints for the tracks, in score order
  kvscore.py info SCORE...                 one line of timing facts per score

Score format (one statement per line; '#' at the start of a line or after a space starts a
comment):

  title NAME
  tempo BPM                     quarter notes per minute, constant for the whole track
  meter N/D                     default meter of the sections
  gain G                        synthesiser master gain for the render
  instrument NAME ch=C prog=P [vol=V] [pan=P] [rev=R] [cho=C] [bank=B]
  phrase NAME: TOKENS           a named run of tokens, inserted with @NAME (see below)
  chord Name: NOTES             a named chord voicing, used as [Name] (names are capitalised)
  section NAME [meter=N/D] [bars=B] [transpose=T] [copy=OTHER]
  INSTR: [opt=value ...] TOKENS       a part of the current section (lines of one part are
                                      joined one after the other)
  INSTR/VOICE: ...                    a second part played by the same instrument at once
  INSTR.DRUM: [opt=value ...] GRID    a drum line of the current section, one step per character
  song intro: SECTION ...
  song loop: SECTION ...

Tokens of a melodic part:
  c4 f#5 bb3 e         a note (c4 = middle C); the octave may be left out to keep the last one
  r                    a rest
  [c4 e4 g4]           a chord
  :4 :8. :16 :8t       a duration after a note, rest or chord (1 2 4 8 16 32, '.' dotted,
                       '..' double-dotted,
                       't' triplet); durations stick until the next one is given
  suffixes             '!' accent, '?' ghost, "'" staccato, '~' tie into the next note of the
                       same pitch (or hold the full length), '<' or '<N' bend up N semitones
                       (default 2) into the note, '>N' fall N semitones at its end
  |                    bar line: checked against the meter
  %                    repeat the previous bar
  @NAME  @NAME+N  @NAME-N  @NAME*K  @NAME+N*K   insert a phrase (transposed, repeated)
Part options: vel=V or vel=A>B (a ramp over the part), gate=G (held fraction of each note),
oct=N (octave shift), dbl=I,J (double every note I, J semitones up: power chords, octaves),
grid=N (drum step = 1/N note, default 16).
Drum grid characters: '.' nothing, 'x' hit, 'X' accent, 'o' ghost, '|' bar line (checked).
"""
import json
import re
import struct
import sys
from fractions import Fraction

PPQ = 480
RATE = 44100

DRUMS = {
    'kick': 36, 'kick2': 35, 'snare': 38, 'snare2': 40, 'rim': 37, 'clap': 39, 'hat': 42,
    'phat': 44, 'ohat': 46, 'ride': 51, 'bell': 53, 'crash': 49, 'crash2': 57, 'splash': 55,
    'china': 52, 'tom1': 50, 'tom2': 48, 'tom3': 47, 'tom4': 45, 'tom5': 43, 'tom6': 41,
    'tamb': 54, 'cowbell': 56, 'shaker': 70, 'cabasa': 69, 'claves': 75, 'wood': 76,
    'wood2': 77, 'tri': 81, 'mtri': 80, 'conga': 63, 'conga2': 64, 'bongo': 60, 'bongo2': 61,
    'timbale': 65, 'timbale2': 66, 'agogo': 67, 'guiro': 73, 'vslap': 58, 'chime': 84,
}
NOTE_BASE = {'c': 0, 'd': 2, 'e': 4, 'f': 5, 'g': 7, 'a': 9, 'b': 11}
DRUM_VEL = {'x': 92, 'X': 118, 'o': 52}


class ScoreError(Exception):
    pass


def parse_meter(text):
    m = re.fullmatch(r'(\d+)/(\d+)', text)
    if not m:
        raise ScoreError('bad meter ' + text)
    return int(m.group(1)), int(m.group(2))


def bar_ticks(meter):
    return meter[0] * PPQ * 4 // meter[1]


def parse_options(words):
    opts = {}
    rest = []
    for i, w in enumerate(words):
        if '=' in w and not rest and re.fullmatch(r'[a-z]+=\S+', w):
            k, v = w.split('=', 1)
            opts[k] = v
        else:
            rest = words[i:]
            break
    return opts, rest


class Instrument:
    def __init__(self, name, opts):
        self.name = name
        self.ch = int(opts.get('ch', 0))
        self.prog = int(opts.get('prog', 0))
        self.bank = int(opts.get('bank', 0))
        self.vol = int(opts.get('vol', 100))
        self.pan = int(opts.get('pan', 64))
        self.rev = int(opts.get('rev', 40))
        self.cho = int(opts.get('cho', 0))


class Section:
    def __init__(self, name, meter):
        self.name = name
        self.meter = meter
        self.bars = None
        self.transpose = 0
        self.copy = None
        self.lines = {}  # key -> (opts, [words])
        self.order = []


class Score:
    def __init__(self):
        self.title = ''
        self.tempo = 120
        self.meter = (4, 4)
        self.gain = 0.4
        self.instruments = {}
        self.phrases = {}
        self.chords = {}
        self.sections = {}
        self.intro = []
        self.loop = []


def read_score(path):
    score = Score()
    current = None
    with open(path, encoding='utf-8') as f:
        for lineno, raw in enumerate(f, 1):
            line = re.sub(r'(^|\s)#.*$', '', raw).strip()
            if not line:
                continue
            try:
                words = line.split()
                if words[0] == 'section':
                    current = new_section(score, words)
                elif words[0] in ('title', 'tempo', 'meter', 'gain', 'instrument', 'phrase', 'song',
                                  'chord'):
                    parse_global(score, line)
                else:
                    if current is None:
                        raise ScoreError('part outside a section')
                    key, body = line.split(':', 1)
                    key = key.strip()
                    opts, toks = parse_options(body.split())
                    if key not in current.lines:
                        current.lines[key] = (opts, [])
                        current.order.append(key)
                    else:
                        current.lines[key][0].update(opts)
                    current.lines[key][1].extend(toks)
            except ScoreError as e:
                raise ScoreError('%s:%d: %s' % (path, lineno, e)) from None
    if not score.loop:
        raise ScoreError(path + ': no loop section')
    for name in score.intro + score.loop:
        if name not in score.sections:
            raise ScoreError('%s: unknown section %s' % (path, name))
    return score


def parse_global(score, line):
    words = line.split()
    head = words[0]
    if head == 'title':
        score.title = line.split(None, 1)[1]
    elif head == 'tempo':
        score.tempo = Fraction(words[1])
    elif head == 'meter':
        score.meter = parse_meter(words[1])
    elif head == 'gain':
        score.gain = float(words[1])
    elif head == 'instrument':
        opts, _rest = parse_options(words[2:])
        score.instruments[words[1]] = Instrument(words[1], opts)
    elif head == 'phrase':
        name, body = line[len('phrase'):].split(':', 1)
        score.phrases[name.strip()] = body.split()
    elif head == 'chord':
        name, body = line[len('chord'):].split(':', 1)
        name = name.strip()
        if not re.fullmatch(r'[A-Z]\w*', name):
            raise ScoreError('chord names start with a capital letter: ' + name)
        score.chords[name] = body.split()
    elif head == 'song':
        kind, body = line[len('song'):].split(':', 1)
        kind = kind.strip()
        if kind not in ('intro', 'loop'):
            raise ScoreError('song intro: or song loop:')
        (score.intro if kind == 'intro' else score.loop).extend(body.split())


def new_section(score, words):
    sec = Section(words[1], score.meter)
    opts, _rest = parse_options(words[2:])
    if 'meter' in opts:
        sec.meter = parse_meter(opts['meter'])
    if 'bars' in opts:
        sec.bars = int(opts['bars'])
    if 'transpose' in opts:
        sec.transpose = int(opts['transpose'])
    if 'copy' in opts:
        src = score.sections.get(opts['copy'])
        if src is None:
            raise ScoreError('copy of unknown section ' + opts['copy'])
        sec.copy = src
        if 'meter' not in opts:
            sec.meter = src.meter
        if 'bars' not in opts:
            sec.bars = src.bars
    if sec.name in score.sections:
        raise ScoreError('section %s defined twice' % sec.name)
    score.sections[sec.name] = sec
    return sec


def duration_ticks(text):
    m = re.fullmatch(r'(1|2|4|8|16|32)(\.{0,2})(t?)', text)
    if not m:
        raise ScoreError('bad duration :' + text)
    t = Fraction(PPQ * 4, int(m.group(1)))
    if m.group(2) == '.':
        t = t * 3 / 2
    elif m.group(2) == '..':
        t = t * 7 / 4
    if m.group(3):
        t = t * 2 / 3
    return t


TOKEN_RE = re.compile(r"""^(?P<body>\[[^\]]*\]|r|[a-g](?:\#|b)?-?\d?)
                          (?::(?P<dur>[0-9.t]+))?
                          (?P<suffix>[!?'~]*(?:<\d?)?(?:>\d)?[!?'~]*)$""", re.X)
PITCH_RE = re.compile(r'^([a-g])(#|b)?(-?\d)?$')


def expand_tokens(score, toks, depth=0):
    """Replaces @phrase references and joins chord brackets split by spaces."""
    if depth > 8:
        raise ScoreError('phrases nest too deep')
    out = []
    i = 0
    while i < len(toks):
        t = toks[i]
        if t.startswith('[') and ']' not in t:
            j = i
            parts = [t]
            while ']' not in toks[j]:
                j += 1
                if j >= len(toks):
                    raise ScoreError('unclosed chord')
                parts.append(toks[j])
            t = ' '.join(parts)
            i = j
        m = re.fullmatch(r'@([A-Za-z_][\w]*)([+-]\d+)?(?:\*(\d+))?', t)
        if m:
            body = score.phrases.get(m.group(1))
            if body is None:
                raise ScoreError('unknown phrase ' + m.group(1))
            shift = int(m.group(2) or 0)
            sub = expand_tokens(score, body, depth + 1)
            for _ in range(int(m.group(3) or 1)):
                out.extend((tok, tr + shift) for tok, tr in sub)
        else:
            out.append((t, 0))
        i += 1
    return out


def pitch_of(text, last_oct):
    m = PITCH_RE.match(text)
    if not m:
        raise ScoreError('bad pitch ' + text)
    p = NOTE_BASE[m.group(1)]
    if m.group(2) == '#':
        p += 1
    elif m.group(2) == 'b':
        p -= 1
    octave = int(m.group(3)) if m.group(3) is not None else last_oct
    if octave is None:
        raise ScoreError('first note without octave: ' + text)
    return 12 * (octave + 1) + p, octave


def compile_part(score, opts, toks, sec_ticks, meter, transpose):
    """Returns (events, length): events are dicts with start, length, pitch, vel, bend."""
    vel_spec = opts.get('vel', '90')
    if '>' in vel_spec:
        a, b = vel_spec.split('>')
        vel_from, vel_to = int(a), int(b)
    else:
        vel_from = vel_to = int(vel_spec)
    gate = float(opts.get('gate', '0.9'))
    oct_shift = int(opts.get('oct', '0'))
    doubles = [int(v) for v in opts['dbl'].split(',')] if 'dbl' in opts else []
    bar_len = bar_ticks(meter)
    t = Fraction(0)
    dur = Fraction(PPQ)
    last_oct = None
    notes = []
    bars = []  # list of token lists per bar, for %
    bar_start_index = 0
    bar_start_tick = Fraction(0)
    items = expand_tokens(score, toks)
    i = 0
    while i < len(items):
        tok, shift = items[i]
        i += 1
        if tok == '|':
            if t - bar_start_tick != bar_len:
                raise ScoreError('bar %d lasts %s ticks, not %s'
                             % (len(bars) + 1, t - bar_start_tick, bar_len))
            bars.append(items[bar_start_index:i - 1])
            bar_start_index = i
            bar_start_tick = t
            continue
        if tok == '%':
            if not bars:
                raise ScoreError('% without a previous bar')
            items[i:i] = bars[-1]
            del items[i - 1]
            i -= 1
            bar_start_index = i
            continue
        m = TOKEN_RE.match(tok)
        if not m:
            raise ScoreError('bad token ' + tok)
        if m.group('dur'):
            dur = duration_ticks(m.group('dur'))
        body = m.group('body')
        suffix = m.group('suffix') or ''
        if body != 'r':
            names = body[1:-1].split() if body.startswith('[') else [body]
            names = [n2 for n in names for n2 in score.chords.get(n, [n])]
            pitches = []
            for n in names:
                p, last_oct = pitch_of(n, last_oct)
                p += 12 * oct_shift + transpose + shift
                pitches.append(p)
                pitches.extend(p + d for d in doubles)
            frac = float(t / sec_ticks) if sec_ticks else 0.0
            vel = vel_from + (vel_to - vel_from) * frac
            if '!' in suffix:
                vel += 22
            if '?' in suffix:
                vel -= 30
            g = gate
            if "'" in suffix:
                g = 0.45
            if '~' in suffix:
                g = 1.0
            bend_in = 0
            bm = re.search(r'<(\d?)', suffix)
            if bm:
                bend_in = int(bm.group(1) or 2)
                if bend_in > 2:
                    raise ScoreError('bends reach 2 semitones at most: ' + tok)
            fm = re.search(r'>(\d)', suffix)
            fall = int(fm.group(1)) if fm else 0
            for p in pitches:
                if not 0 <= p <= 127:
                    raise ScoreError('pitch out of range in ' + tok)
                notes.append({'start': t, 'len': dur * Fraction(g).limit_denominator(100),
                              'full': dur, 'pitch': p, 'vel': vel, 'tie': '~' in suffix,
                              'bend_in': bend_in, 'fall': fall})
        t += dur
    if t != bar_start_tick and (t - bar_start_tick) % bar_len != 0:
        raise ScoreError('part ends inside a bar (%s ticks into it)' % (t - bar_start_tick))
    # Ties: a held note followed directly by the same pitch becomes one note.
    merged = []
    open_ties = {}
    for n in sorted(notes, key=lambda n: (n['start'], n['pitch'])):
        prev = open_ties.get(n['pitch'])
        if prev is not None and prev['start'] + prev['full'] == n['start']:
            prev['full'] += n['full']
            prev['len'] = prev['full'] if n['tie'] else prev['full'] - n['full'] + n['len']
            if not n['tie']:
                del open_ties[n['pitch']]
            continue
        merged.append(n)
        if n['tie']:
            open_ties[n['pitch']] = n
        elif n['pitch'] in open_ties:
            del open_ties[n['pitch']]
    return merged, t


def compile_drums(opts, grid_text, meter, drum):
    grid = int(opts.get('grid', '16'))
    vel_scale = float(opts.get('vel', '100')) / 100.0
    step = Fraction(PPQ * 4, grid)
    bar_len = bar_ticks(meter)
    t = Fraction(0)
    bar_start = Fraction(0)
    notes = []
    for ch in ''.join(grid_text):
        if ch == '|':
            if t - bar_start != bar_len:
                raise ScoreError('drum bar of %s ticks, expected %s' % (t - bar_start, bar_len))
            bar_start = t
            continue
        if ch in DRUM_VEL:
            notes.append({'start': t, 'len': step / 2, 'full': step, 'pitch': drum,
                          'vel': DRUM_VEL[ch] * vel_scale, 'bend_in': 0, 'fall': 0})
        elif ch != '.':
            raise ScoreError('bad drum step ' + ch)
        t += step
    return notes, t


def compile_section(score, sec):
    """Returns ({instrument: notes}, length in ticks) for one section."""
    src = sec.copy or sec
    transpose = sec.transpose + (0 if sec.copy is None else sec.copy.transpose)
    parts = {}
    length = None
    for key in src.order:
        opts, toks = src.lines[key]
        try:
            notes, t, inst_name = compile_line(score, src, key, opts, toks, transpose)
        except ScoreError as e:
            raise ScoreError('section %s, part %s: %s' % (sec.name, key, e)) from None
        if inst_name not in score.instruments:
            raise ScoreError('section %s: unknown instrument %s' % (sec.name, inst_name))
        if length is None:
            length = t
        elif t != length:
            raise ScoreError('section %s: part %s lasts %s ticks, others %s'
                             % (sec.name, key, t, length))
        parts.setdefault(inst_name, []).extend(notes)
    if length is None:
        raise ScoreError('section %s is empty' % sec.name)
    if length % bar_ticks(src.meter):
        raise ScoreError('section %s does not end on a bar line' % sec.name)
    if src.bars is not None and length != src.bars * bar_ticks(src.meter):
        raise ScoreError('section %s: %d bars expected' % (sec.name, src.bars))
    return parts, length


def compile_line(score, src, key, opts, toks, transpose):
    if '.' in key:
        inst_name, drum_name = key.split('.', 1)
        if drum_name not in DRUMS:
            raise ScoreError('unknown drum %s' % drum_name)
        notes, t = compile_drums(opts, toks, src.meter, DRUMS[drum_name])
    else:
        inst_name = key.split('/', 1)[0]
        expected = bar_ticks(src.meter) * (src.bars or 0)
        notes, t = compile_part(score, opts, toks, expected or None, src.meter,
                                0 if key_is_drum(score, inst_name) else transpose)
    return notes, t, inst_name


def key_is_drum(score, name):
    inst = score.instruments.get(name)
    return inst is not None and inst.ch == 9


def ticks_to_frames(score, ticks):
    # frames = ticks / PPQ quarters * 60 / tempo seconds * RATE
    return Fraction(ticks) * 60 * RATE / (PPQ * score.tempo)


def arrange(score, passes):
    """Lays out the intro and `passes` passes of the loop.  Returns (notes per instrument,
    timing facts, meter changes)."""
    compiled = {}
    placed = {}
    meters = []
    t = Fraction(0)
    facts = {}
    order = list(score.intro) + list(score.loop) * passes
    for idx, name in enumerate(order):
        if idx == len(score.intro):
            facts['loop_start_ticks'] = t
        if idx == len(score.intro) + len(score.loop):
            facts['loop_end_ticks'] = t
        if name not in compiled:
            compiled[name] = compile_section(score, score.sections[name])
        parts, length = compiled[name]
        sec = score.sections[name]
        meters.append((t, (sec.copy or sec).meter))
        for inst, notes in parts.items():
            for n in notes:
                m = dict(n)
                m['start'] = n['start'] + t
                placed.setdefault(inst, []).append(m)
        t += length
    if 'loop_end_ticks' not in facts:
        facts['loop_end_ticks'] = t
    facts['end_ticks'] = t
    return placed, facts, meters


def timing(score):
    _placed, facts, _meters = arrange(score, 1)
    out = {}
    for k in ('loop_start', 'loop_end'):
        frames = ticks_to_frames(score, facts[k + '_ticks'])
        if frames.denominator != 1:
            raise ScoreError('%s: the %s bar line falls between sample frames (%s); pick '
                             'another tempo' % (score.title, k.replace('_', ' '), frames))
        out[k] = int(frames)
    # fluidsynth starts notes on 64-frame blocks and counts time in whole milliseconds; a loop
    # that lasts a whole number of both repeats the render exactly, so the second pass of the
    # loop joins its own start without the slightest shift.
    length = out['loop_end'] - out['loop_start']
    if length % 64 or (length * 1000) % RATE:
        raise ScoreError('%s: the loop lasts %d frames; make it a multiple of 640 ms (28224 '
                         'frames)' % (score.title, length))
    out['title'] = score.title
    out['tempo'] = float(score.tempo)
    out['gain'] = score.gain
    out['loop_start_ticks'] = int(facts['loop_start_ticks'])
    out['loop_end_ticks'] = int(facts['loop_end_ticks'])
    return out


# --- MIDI writing ---------------------------------------------------------------------------

def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track_chunk(events):
    """events: list of (tick, order, bytes); returns an MTrk chunk."""
    events.sort(key=lambda e: (e[0], e[1]))
    data = bytearray()
    now = 0
    for tick, _order, msg in events:
        data += vlq(tick - now) + msg
        now = tick
    data += vlq(0) + b'\xff\x2f\x00'
    return b'MTrk' + struct.pack('>I', len(data)) + bytes(data)


def humanize(tick, pitch):
    # A fixed small velocity wobble so that repeated notes do not sound machine-stamped;
    # derived from position and pitch only, so renders repeat exactly.
    h = (int(tick) * 2654435761 + pitch * 40503) & 0xFFFFFFFF
    return ((h >> 13) % 9) - 4


def write_midi(score, path):
    passes_placed, facts, meters = arrange(score, 2)
    spare = bar_ticks(score.meter)
    end_tick = int(facts['end_ticks'] + spare)
    conductor = []
    usec = int(round(60_000_000 / score.tempo))
    if Fraction(60_000_000) / score.tempo != usec:
        raise ScoreError('tempo must give a whole number of microseconds per quarter')
    conductor.append((0, 0, b'\xff\x51\x03' + usec.to_bytes(3, 'big')))
    last = None
    for tick, meter in meters:
        if meter != last:
            dd = {1: 0, 2: 1, 4: 2, 8: 3, 16: 4}[meter[1]]
            conductor.append((int(tick), 1, bytes([0xFF, 0x58, 4, meter[0], dd, 24, 8])))
            last = meter
    conductor.append((end_tick, 9, b'\xff\x01\x00'))
    tracks = [track_chunk(conductor)]
    for inst in score.instruments.values():
        ch = inst.ch
        ev = []
        setup = [bytes([0xB0 | ch, 0, inst.bank]), bytes([0xC0 | ch, inst.prog]),
                 bytes([0xB0 | ch, 7, inst.vol]), bytes([0xB0 | ch, 10, inst.pan]),
                 bytes([0xB0 | ch, 91, inst.rev]), bytes([0xB0 | ch, 93, inst.cho]),
                 bytes([0xB0 | ch, 11, 127]),
                 # pitch bend range: 2 semitones
                 bytes([0xB0 | ch, 101, 0]), bytes([0xB0 | ch, 100, 0]),
                 bytes([0xB0 | ch, 6, 2]), bytes([0xB0 | ch, 38, 0]),
                 bytes([0xB0 | ch, 101, 127]), bytes([0xB0 | ch, 100, 127])]
        for k, msg in enumerate(setup):
            ev.append((0, k, msg))
        for n in passes_placed.get(inst.name, []):
            on = int(round(n['start']))
            off = max(on + 1, int(round(n['start'] + n['len'])))
            vel = max(1, min(127, int(round(n['vel'] + humanize(on, n['pitch'])))))
            ev.append((on, 20, bytes([0x90 | ch, n['pitch'], vel])))
            ev.append((off, 10, bytes([0x80 | ch, n['pitch'], 0])))
            if n['bend_in']:
                # start low, glide up to the written pitch over the first third of the note
                steps = 8
                span = max(1, (off - on) // 3)
                amount = n['bend_in']
                for s in range(steps + 1):
                    b = int(8192 - 8191 * amount / 2 * (1 - s / steps))
                    ev.append((on + span * s // steps, 15 if s == 0 else 30,
                               bytes([0xE0 | ch, b & 0x7F, (b >> 7) & 0x7F])))
            if n['fall']:
                steps = 8
                span = max(1, (off - on) // 2)
                for s in range(1, steps + 1):
                    b = int(8192 - 8191 * n['fall'] / 2 * s / steps)
                    b = max(0, b)
                    ev.append((off - span + span * s // steps, 30,
                               bytes([0xE0 | ch, b & 0x7F, (b >> 7) & 0x7F])))
            if n['bend_in'] or n['fall']:
                ev.append((off, 12, bytes([0xE0 | ch, 0, 64])))
        # Bent notes play from a lowered pitch: the note-on carries the written pitch and the
        # bend value pulls it down, so nothing else needs to change.
        ev.append((end_tick, 99, bytes([0xB0 | ch, 123, 0])))
        tracks.append(track_chunk(ev))
    header = b'MThd' + struct.pack('>IHHH', 6, 1, len(tracks), PPQ)
    with open(path, 'wb') as f:
        f.write(header + b''.join(tracks))
    return facts


def main(argv):
    try:
        if len(argv) == 5 and argv[1] == 'midi':
            score = read_score(argv[2])
            facts = timing(score)
            write_midi(score, argv[3])
            with open(argv[4], 'w', encoding='utf-8') as f:
                json.dump(facts, f, indent=1, sort_keys=True)
                f.write('\n')
            return 0
        if len(argv) >= 4 and argv[1] == 'header':
            rows = [timing(read_score(p)) for p in argv[3:]]
            lines = ['// Made by tools/content/kvscore.py from assets/music/*.kvs: do not edit.',
                     '#pragma once', '#include <cstdint>', '',
                     '// Loop start and loop end of each music track, in sample frames at 44100 '
                     'per second,',
                     '// on bar lines of the score.',
                     'inline constexpr uint32_t kMusicLoopPoints[%d][2] = {' % len(rows)]
            for r in rows:
                lines.append('    {%d, %d},  // %s' % (r['loop_start'], r['loop_end'], r['title']))
            lines.append('};')
            text = '\n'.join(lines) + '\n'
            try:
                with open(argv[2], encoding='utf-8') as f:
                    if f.read() == text:
                        return 0
            except OSError:
                pass
            with open(argv[2], 'w', encoding='utf-8') as f:
                f.write(text)
            return 0
        if len(argv) >= 3 and argv[1] == 'info':
            for p in argv[2:]:
                r = timing(read_score(p))
                print('%-14s loop %8d .. %8d frames (%.2f s .. %.2f s)' % (
                    r['title'], r['loop_start'], r['loop_end'], r['loop_start'] / RATE,
                    r['loop_end'] / RATE))
            return 0
    except ScoreError as e:
        print('kvscore: %s' % e, file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
