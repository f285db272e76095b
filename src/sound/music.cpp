#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/video/image_file.h"
#include "services/debug_log.h"
#include "services/settings.h"
#include "sound/sound.h"
#include "sound/track_loop_points.h"
#include "sslib2/direct_sound.h"
#include "sslib2/ogg_file_reader.h"
#include "sslib2/plain_wav_file_reader.h"
#include "sslib2/stream_sound_buffer.h"

const MusicTrack musicTracks[kMusicTrackCount] = {
    {"Crimea", "kvdata03.m", "kvdata03.mx", kTrackLoopPoints[0][0], kTrackLoopPoints[0][1]},
    {"Red Baron", "kvdata04.m", "kvdata04.mx", kTrackLoopPoints[1][0], kTrackLoopPoints[1][1]},
    {"synergy", "kvdata05.m", "kvdata05.mx", kTrackLoopPoints[2][0], kTrackLoopPoints[2][1]},
    {"segmentation", "kvdata06.m", "kvdata06.mx", kTrackLoopPoints[3][0], kTrackLoopPoints[3][1]},
};

int32_t bgmVolume = 0;
uint8_t bgmActive = 0;
std::shared_ptr<sslib2::CPlainWavFileReader> wavBgmReader;
std::shared_ptr<sslib2::COggFileReader> oggBgmReader;

namespace {

bool MusicOn() { return !NoSE && !NoBGM && bgmActive && theStream; }

template <typename Reader>
int32_t PrepareBgm(const std::shared_ptr<Reader>& reader, const char* name) {
    if (NoSE || NoBGM) return 1;
    if (!theStream || !theDirectSound || !reader) return 1;
    if (bgmActive) {
        // The service thread may be reading either of them right now.
        std::lock_guard<std::mutex> guard(theStream->lock());
        wavBgmReader->Close();
        oggBgmReader->Close();
    }
    const std::string path = platform::DataFilePath(name);
    if (!FileExists(path.c_str())) return 0;
    bool opened;
    {
        // The old stream still holds this reader until Create replaces it; its thread must not
        // see it half opened.
        std::lock_guard<std::mutex> guard(theStream->lock());
        opened = reader->Open(path.c_str());
    }
    if (!opened) return 1;
    bgmActive = 1;
    if (!theStream->Create(theDirectSound->device(), reader)) return 0;
    SetBgmVolume(0);
    return 1;
}

}  // namespace

int32_t PrepareBgmWav(const char* name) { return PrepareBgm(wavBgmReader, name); }
int32_t PrepareBgmOgg(const char* name) { return PrepareBgm(oggBgmReader, name); }

void StartBgmTrack(int track) {
    if (track < 0 || track >= kMusicTrackCount) return;
    const MusicTrack& t = musicTracks[track];
    int32_t r = PrepareBgmWav(t.wavFile);
    if (r == 0) r = PrepareBgmOgg(t.oggFile);
    if (r == 0) {
        DebugLogF("%s/%s 読み出しエラー", t.wavFile, t.oggFile);
        return;
    }
    if (MusicOn()) {
        loopStartFrame = t.loopStart;
        loopEndFrame = t.loopEnd;
        theStream->Stop();
        theStream->Play(true);
    }
}

void StopBgm() {
    if (!MusicOn()) return;
    loopStartFrame = 0;
    loopEndFrame = 0;
    theStream->Stop();
}

// The exit scene asks for exactly what StopBgm checks.
void StopBgmForExit() { StopBgm(); }

bool SetBgmVolume(int32_t offset) {
    if (NoSE || NoBGM || !bgmActive || !theStream) return false;
    // The slider's level adds to the hot keys' and the fade's; what it alone takes past silence
    // is silence, while a level the device refuses stays refused as before.
    const int32_t base = bgmVolume + offset;
    int32_t level = base + VolumeOfPercent(Settings.MusicVolume);
    if (base >= -10000 && level < -10000) level = -10000;
    return theStream->SetVolume(level);
}

int32_t VolumeOfPercent(int percent) {
    if (percent >= 100) return 0;
    if (percent <= 0) return -10000;
    const double level = 4000.0 * std::log10(percent / 100.0);
    return std::max(static_cast<int32_t>(std::lround(level)), int32_t{-10000});
}
