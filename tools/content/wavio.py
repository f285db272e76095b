"""Small RIFF WAVE reading and writing helpers for the content scripts (PCM 16-bit and 32-bit
float only, which is all our renders produce)."""
import struct
from array import array


class WavError(Exception):
    pass


def read_wav(path):
    """Returns (channels, rate, samples) with samples an array of floats in -1..1 ('f') for
    float files or of ints ('h') for 16-bit PCM, interleaved."""
    with open(path, 'rb') as f:
        data = f.read()
    if len(data) < 12 or data[0:4] != b'RIFF' or data[8:12] != b'WAVE':
        raise WavError(path + ': not a RIFF WAVE file')
    pos = 12
    fmt = None
    body = None
    while pos + 8 <= len(data):
        cid = data[pos:pos + 4]
        size = struct.unpack('<I', data[pos + 4:pos + 8])[0]
        chunk = data[pos + 8:pos + 8 + size]
        if cid == b'fmt ':
            fmt = struct.unpack('<HHIIHH', chunk[:16])
            if fmt[0] == 0xFFFE and len(chunk) >= 26:
                fmt = (struct.unpack('<H', chunk[24:26])[0],) + fmt[1:]
        elif cid == b'data':
            body = chunk
        pos += 8 + size + (size & 1)
    if fmt is None or body is None:
        raise WavError(path + ': no fmt or data chunk')
    tag, channels, rate, _avg, _align, bits = fmt
    if tag == 3 and bits == 32:
        samples = array('f')
    elif tag == 1 and bits == 16:
        samples = array('h')
    else:
        raise WavError('%s: format %d with %d bits is not handled' % (path, tag, bits))
    body = body[:len(body) - len(body) % (samples.itemsize * channels)]
    samples.frombytes(body)
    if struct.pack('=H', 1) != struct.pack('<H', 1):
        samples.byteswap()
    return channels, rate, samples


def write_wav(path, channels, rate, samples):
    """Writes a plain 44-byte-header WAVE: 16-bit PCM for an 'h' array, 32-bit float for 'f'."""
    if samples.typecode == 'h':
        tag, bits = 1, 16
    elif samples.typecode == 'f':
        tag, bits = 3, 32
    else:
        raise WavError('unsupported sample type')
    body = samples.tobytes() if struct.pack('=H', 1) == struct.pack('<H', 1) else _swapped(samples)
    align = channels * bits // 8
    header = b'RIFF' + struct.pack('<I', 36 + len(body)) + b'WAVE'
    header += b'fmt ' + struct.pack('<IHHIIHH', 16, tag, channels, rate, rate * align, align, bits)
    header += b'data' + struct.pack('<I', len(body))
    with open(path, 'wb') as f:
        f.write(header + body)


def _swapped(samples):
    copy = array(samples.typecode, samples)
    copy.byteswap()
    return copy.tobytes()
