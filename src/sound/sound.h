#pragma once
#include <cstdint>

namespace platform {
class Window;
}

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

// Music base volume in hundredths of a decibel: 0 full, -10000 silent.
extern int32_t bgmVolume;

int32_t InitSound(platform::Window& window);
void ReleaseSound();
void PlayEffect(int effect);
void StartBgmTrack(int track);
void StopBgm();
void SetBgmVolume(int32_t offset);
// The exit scene's stop: only when sound is on and a music stream was prepared during the run.
void StopBgmForExit();
