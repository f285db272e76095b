#include "sound/sound.h"

// Placeholder until the sound library exists: the game runs silently.
int32_t bgmVolume = 0;
int32_t InitSound(platform::Window&) { return 0; }
void ReleaseSound() {}
void PlayEffect(int) {}
void StartBgmTrack(int) {}
void StopBgm() {}
void SetBgmVolume(int32_t) {}
void StopBgmForExit() {}
