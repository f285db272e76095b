#pragma once
#include <cstdint>
#include <memory>

namespace platform {
class Window;
class AudioBuffer;
}  // namespace platform

namespace sslib2 {
class CDirectSound;
class CStreamSoundBuffer;
class CPlainWavFileReader;
class COggFileReader;
}  // namespace sslib2

enum SoundEffectId : int {
    WAV_CHARGESHOT_CHARGE1 = 0,
    WAV_CHARGESHOT_CHARGE2 = 1,
    WAV_CHARGESHOT_COUNTER = 2,
    WAV_CHARGESHOT_COUNTERHIT = 3,
    WAV_CHARGESHOT_SHOT = 4,
    WAV_DAMAGE = 5,
    WAV_ENEMYSHOT1 = 6,
    WAV_ENEMYSHOT2 = 7,
    WAV_ENEMYSHOT3 = 8,
    WAV_ENEMY_KNOCKDOWN = 9,
    WAV_KAIWA_NEXT = 10,
    WAV_MENU_CANCEL = 11,
    WAV_MENU_DECIDE = 12,
    WAV_MENU_SELECT = 13,
    WAV_NORMALSHOT = 14,
    WAV_NORMALSHOT_COUNTER = 15,
    WAV_NORMALSHOT_COUNTERHIT = 16,
    WAV_POINTCOUNT = 17,
    WAV_SHOT_HIT = 18,
    WAV_CHARGE_LEVELCHANGE = 19,
    WAV_RA = 20,
    kSoundEffectCount = 21,
};

// ---- Effects ----

// One row of the effect table: the pack entry name, how many copies can sound at once, the
// first of its slots and the copy to use next.
struct EffectRow {
    const char* name;
    int32_t copies;
    int32_t firstSlot;
    int32_t cursor;
};
inline constexpr int kSoundSlotCount = 314;
extern EffectRow effectTable[kSoundEffectCount];
extern std::unique_ptr<platform::AudioBuffer> soundSlots[kSoundSlotCount];

// Sound off for the run: from the setting, or because the device or the effects failed.
extern uint8_t NoSE;
// Music off for the run (effects still play).
extern uint8_t NoBGM;

bool LoadSoundEffects();
void PlayEffect(int effect);
// 0 when played, 1 when nothing was played.
int PlaySoundSlot(int slot);
bool RestoreSoundSlots();

// ---- Device ----

extern std::unique_ptr<sslib2::CDirectSound> theDirectSound;
extern std::unique_ptr<sslib2::CStreamSoundBuffer> theStream;

// Takes NoSE and NoBGM from the settings and starts sound; on failure the game runs silent
// (NoSE set). Returns 0, or -1 when sound could not be started.
int32_t InitSound(platform::Window& window);
// Releases the effects, then the music stream, the readers and the device.
void ReleaseSound();
// Headless runs: mixes the next `milliseconds` on the null device (the frame loop calls it
// once per frame). Does nothing with a real device or without sound.
void RenderSoundFor(uint32_t milliseconds);
// The main window came to the foreground or left it: in the background the effects go silent
// and only the music (global focus) is heard.
void SetSoundInForeground(bool foreground);

// ---- Music ----

struct MusicTrack {
    const char* title;
    const char* wavFile;  // ".m"
    const char* oggFile;  // ".mx"
    uint32_t loopStart;   // sample frames
    uint32_t loopEnd;
};
inline constexpr int kMusicTrackCount = 4;
extern const MusicTrack musicTracks[kMusicTrackCount];

// Music base volume in hundredths of a decibel: 0 full, -10000 silent.
extern int32_t bgmVolume;
// Set once a music file has been opened for the stream.
extern uint8_t bgmActive;
extern std::shared_ptr<sslib2::CPlainWavFileReader> wavBgmReader;
extern std::shared_ptr<sslib2::COggFileReader> oggBgmReader;

// 0: try the track's other file; anything else ends the attempt.
int32_t PrepareBgmWav(const char* name);
int32_t PrepareBgmOgg(const char* name);
void StartBgmTrack(int track);
// Stops the music and forgets the loop points.
void StopBgm();
// The exit scene's stop: only when sound is on and a music stream was prepared during the run.
void StopBgmForExit();
// Applies bgmVolume + offset to the music (the F2/F3 keys pass 0, fades a negative offset);
// false when music is off or the volume was refused.
bool SetBgmVolume(int32_t offset);

// A volume slider's percentage as a level in hundredths of a decibel: the slider sets the
// loudness, so the level follows the square of the fraction (40 log10(p/100) dB: 50 % is
// -12 dB, 10 % is -40 dB); 0 % is silent. The music's slider adds to the F2/F3 level.
int32_t VolumeOfPercent(int percent);
