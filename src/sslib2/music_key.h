#pragma once
#include <cstdint>

// Every byte of the music files (".m" WAVE and ".mx" Ogg Vorbis) is XORed with this key; the
// program and kvmusic share it. It differs from the data pack key on purpose.
inline constexpr uint8_t kMusicKey = 0x5D;

inline void DescrambleMusic(uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) bytes[i] ^= kMusicKey;
}
