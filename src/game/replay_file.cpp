/*
 * Converts a stage's recording to and from the byte layout described in replay_file.h.
 * EncodeReplay writes the header little-endian through Writer, appends the codes and stores a
 * CRC-32 at offset 72; DecodeReplay checks the magic, version, length, CRC, field ranges and frame
 * count before it accepts the codes. ReplayEncoder and ReplayCursor are the two halves of the
 * input code. Both keep the same two-frame history: the encoder turns each frame into a literal or
 * a repeat, and the cursor expands these back. ReadReplayFile bounds how much it reads, and
 * WriteReplayFile goes through a temporary file that is renamed into place.
 */
#include "game/replay_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "game/replay_texts.h"

namespace {

// The CRC field's offset; it holds the header's last 4 bytes (72 + 4 = 76).
constexpr size_t kChecksumAt = 72;

// Appends the least significant byte first; U64 writes the low 32 bits, then the high 32 bits.
struct Writer {
    std::vector<uint8_t>& out;
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) { U8(uint8_t(v)), U8(uint8_t(v >> 8)); }
    void U32(uint32_t v) { U16(uint16_t(v)), U16(uint16_t(v >> 16)); }
    void U64(uint64_t v) { U32(uint32_t(v)), U32(uint32_t(v >> 32)); }
};

// Has no bounds checks; DecodeReplay makes sure the whole header is present before it reads
// anything.
struct Reader {
    const uint8_t* p;
    uint8_t U8() { return *p++; }
    uint16_t U16() {
        // For example, the bytes 0x34 and 0x12 give 0x1234.
        uint16_t v = uint16_t(p[0] | p[1] << 8);
        p += 2;
        return v;
    }
    uint32_t U32() {
        uint32_t lo = U16();
        return lo | uint32_t(U16()) << 16;
    }
    uint64_t U64() {
        uint64_t lo = U32();
        return lo | uint64_t(U32()) << 32;
    }
};

}  // namespace

// Bitwise reflected CRC-32. Because the value is inverted on entry and exit, passing a previous
// result as crc continues the checksum over more bytes.
uint32_t ReplayCrc32(const uint8_t* bytes, size_t size, uint32_t crc) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only then, with no branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A literal yields its bits. A repeat code with count n loads n + 1 frames, and each of them
// yields history[1] and then shifts it in. So after A, B, a repeat gives A, B, A, and so on, and
// after A, A it gives a held A.
bool ReplayCursor::Next(const uint8_t* codes, size_t count, uint8_t& bits) {
    if (repeatLeft == 0) {
        if (at >= count) return false;
        const uint8_t code = codes[at++];
        if (code & kReplayRepeat) {
            // There is no return here: the run's first frame is produced by the code below in this
            // same call.
            repeatLeft = uint8_t((code & 0x7F) + 1);
        } else {
            bits = code;
            history[1] = history[0];
            history[0] = bits;
            return true;
        }
    }
    --repeatLeft;
    bits = history[1];
    history[1] = history[0];
    history[0] = bits;
    return true;
}

// A frame that equals the one two before it extends the last repeat code while that code is below
// 0xFF (128 frames). Otherwise it becomes a new byte. Returns false only when a new byte is needed
// and the buffer is full.
bool ReplayEncoder::Add(uint8_t bits, uint8_t* codes, uint32_t capacity, uint32_t& count) {
    const bool repeats = bits == history[1];
    history[1] = history[0];
    history[0] = bits;
    if (repeats && count > 0 && (codes[count - 1] & kReplayRepeat) && codes[count - 1] != 0xFF) {
        ++codes[count - 1];
        return true;
    }
    if (count >= capacity) return false;
    // For example, A, B, A, B, A gives A, B, 0x80, then 0x81, then 0x82: five frames in three
    // bytes.
    codes[count++] = repeats ? kReplayRepeat : uint8_t(bits & 0x7F);
    return true;
}

// The count written is codeCount, not header.codeCount. Signed fields keep their bit patterns
// through the unsigned casts.
std::vector<uint8_t> EncodeReplay(const ReplayHeader& h, const uint8_t* codes, size_t codeCount) {
    std::vector<uint8_t> out;
    out.reserve(kReplayHeaderSize + codeCount);
    Writer w{out};
    for (char c : kReplayMagic) w.U8(uint8_t(c));
    w.U16(h.version);
    w.U16(h.flags);
    w.U64(h.fingerprint);
    w.U64(h.runId);
    w.U16(uint16_t(h.course));
    w.U16(uint16_t(h.stage));
    w.U32(h.score);
    w.U16(uint16_t(h.stock));
    w.U16(uint16_t(h.frameCounter));
    w.U32(h.nextExtend);
    w.U16(uint16_t(h.bgScroll));
    w.U16(uint16_t(h.overlayScroll));
    w.U32(uint32_t(h.headBlinkCounter));
    w.U8(h.outcome);
    w.U8(h.place);
    w.U16(0);
    w.U32(h.total);
    w.U16(uint16_t(h.seconds));
    w.U16(uint16_t(h.life));
    w.U32(h.frames);
    w.U32(uint32_t(codeCount));
    // A placeholder of zero, so the CRC computed over the whole buffer treats this field as zero.
    // The real value is patched in afterwards.
    w.U32(0);
    out.insert(out.end(), codes, codes + codeCount);
    const uint32_t crc = ReplayCrc32(out.data(), out.size());
    for (int i = 0; i < 4; ++i) out[kChecksumAt + i] = uint8_t(crc >> (8 * i));
    return out;
}

ReplayError DecodeReplay(const uint8_t* bytes, size_t size, ReplayFileData& out) {
    out = {};
    // A file shorter than the magic is TooShort, the wrong magic is Magic, and only then is the
    // full header length required.
    if (size < sizeof kReplayMagic) return ReplayError::TooShort;
    if (std::memcmp(bytes, kReplayMagic, sizeof kReplayMagic) != 0) return ReplayError::Magic;
    if (size < kReplayHeaderSize) return ReplayError::TooShort;
    Reader r{bytes + sizeof kReplayMagic};
    ReplayHeader& h = out.header;
    h.version = r.U16();
    // A later format may lay out everything after the version differently: nothing else is read.
    if (h.version > kReplayFormatVersion) return ReplayError::FutureVersion;
    if (h.version != kReplayFormatVersion) return ReplayError::BadVersion;
    h.flags = r.U16();
    h.fingerprint = r.U64();
    h.runId = r.U64();
    h.course = int16_t(r.U16());
    h.stage = int16_t(r.U16());
    h.score = r.U32();
    h.stock = int16_t(r.U16());
    h.frameCounter = int16_t(r.U16());
    h.nextExtend = r.U32();
    h.bgScroll = int16_t(r.U16());
    h.overlayScroll = int16_t(r.U16());
    h.headBlinkCounter = int32_t(r.U32());
    h.outcome = r.U8();
    h.place = r.U8();
    const uint16_t reserved = r.U16();
    h.total = r.U32();
    h.seconds = int16_t(r.U16());
    h.life = int16_t(r.U16());
    h.frames = r.U32();
    h.codeCount = r.U32();
    const uint32_t storedCrc = r.U32();
    // The claimed length is checked before anything is sized by it.
    if (h.codeCount > kReplayMaxCodes) return ReplayError::TooLong;
    const size_t expected = kReplayHeaderSize + size_t(h.codeCount);
    if (size < expected) return ReplayError::Cut;
    // Trailing bytes beyond the stated code count are reported as a checksum failure.
    if (size > expected) return ReplayError::Checksum;
    uint8_t zero[4] = {};
    // Recomputes the CRC in three chained parts, with zeros standing in for the stored field.
    uint32_t crc = ReplayCrc32(bytes, kChecksumAt);
    crc = ReplayCrc32(zero, 4, crc);
    crc = ReplayCrc32(bytes + kChecksumAt + 4, size - kChecksumAt - 4, crc);
    if (crc != storedCrc) return ReplayError::Checksum;
    // Values outside the ranges given in the layout: stage and course 0 to 2, place 0 to 4 or 255,
    // frame counter 0 to 359, reserved 0.
    if (reserved != 0 || h.stage < 0 || h.stage > 2 || h.course < 0 || h.course > 2 || h.outcome > kReplayQuit ||
        (h.place > 4 && h.place != 255) || h.frameCounter < 0 || h.frameCounter > 359)
        return ReplayError::BadRuns;
    out.codes.assign(bytes + kReplayHeaderSize, bytes + size);
    uint64_t frames = 0;
    // A repeat code adds its count plus one, and a literal adds one; for example, 0x05 and 0x83
    // give 1 + 4 = 5 frames.
    for (uint8_t code : out.codes) frames += code & kReplayRepeat ? (code & 0x7F) + 1 : 1;
    if (frames != h.frames) return ReplayError::BadRuns;
    return ReplayError::Ok;
}

ReplayError ReadReplayFile(const std::string& path, ReplayFileData& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return ReplayError::Unreadable;
    // Never more than the longest valid file is read, whatever the file's size.
    const size_t limit = kReplayHeaderSize + size_t(kReplayMaxCodes) + 1;
    std::vector<uint8_t> bytes(limit);
    // A short file sets eof, not bad, so gcount gives its size.
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(limit));
    if (in.bad()) return ReplayError::Unreadable;
    const size_t got = size_t(in.gcount());
    // Reading the whole limit means the file is at least one byte longer than any valid file, so
    // it is refused without decoding.
    if (got == limit) return ReplayError::TooLong;
    return DecodeReplay(bytes.data(), got, out);
}

// The temporary file is removed if writing it or renaming it fails. On success it takes the final
// name in one rename.
bool WriteReplayFile(const std::string& path, const ReplayHeader& header, const uint8_t* codes, size_t codeCount) {
    const std::vector<uint8_t> bytes = EncodeReplay(header, codes, codeCount);
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

const char* ReplayErrorText(ReplayError error) {
    using namespace replay_texts;
    switch (error) {
    case ReplayError::Ok: return "";
    case ReplayError::Unreadable: return kUnreadable;
    case ReplayError::TooShort: return kTooShort;
    case ReplayError::Magic: return kMagic;
    case ReplayError::FutureVersion: return kFutureVersion;
    case ReplayError::BadVersion: return kBadVersion;
    case ReplayError::TooLong: return kTooLong;
    case ReplayError::Cut: return kCut;
    case ReplayError::Checksum: return kChecksum;
    case ReplayError::BadRuns: return kBadRuns;
    }
    // Reached only for a value that matches none of the enumerators.
    return kBadRuns;
}

const char* ReplayFingerprintText() { return replay_texts::kFingerprint; }
