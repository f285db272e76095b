/*
 * Starts and stops the sound module. InitSound makes the device object, the music stream and both
 * music readers, then opens the device and loads the effects; on any failure it falls back to
 * silence by setting NoSE. ReleaseSound takes everything down again.
 */
#include "services/debug_log.h"
#include "services/settings.h"
#include "platform/audio/audio.h"
#include "sound/sound.h"
#include "sound/sound_device.h"
#include "sslib2/direct_sound.h"
#include "sslib2/ogg_file_reader.h"
#include "sslib2/plain_wav_file_reader.h"
#include "sslib2/stream_sound_buffer.h"

std::unique_ptr<sslib2::CDirectSound> theDirectSound;
std::unique_ptr<sslib2::CStreamSoundBuffer> theStream;

int32_t InitSound(platform::Window& window) {
    NoSE = Settings.NoSE;
    NoBGM = Settings.NoBGM;
    // The stream and both music readers exist for the whole run, sound or not.
    theDirectSound = std::make_unique<sslib2::CDirectSound>();
    theStream = std::make_unique<sslib2::CStreamSoundBuffer>();
    wavBgmReader = std::make_shared<sslib2::CPlainWavFileReader>();
    oggBgmReader = std::make_shared<sslib2::COggFileReader>();
    // With sound off in the settings the device is never opened, so device() stays empty and the
    // foreground and render calls below do nothing.
    if (NoSE) return 0;

    DebugLog("DirectSoundオブジェクトを作成しています");
    if (!theDirectSound->Create(window)) {
        DebugLog("DirectSoundオブジェクトの作成に失敗。音なしモードで起動します");
        NoSE = 1;
        return -1;
    }
    DebugLog("DirectSoundとウェーブクラスの接続を試行しています");
    // The effect side keeps its own share of the device, which ReleaseSound drops after the effect
    // buffers and before the stream.
    effectDevice = theDirectSound->device();
    DebugLog("サウンドをロードしています");
    if (!LoadSoundEffects()) {
        DebugLog("サウンドのロードに失敗。音なしモードで起動します");
        NoSE = 1;
        return -1;
    }
    DebugLog("完了");
    return 0;
}

void ReleaseSound() {
    DebugLog("DirectSoundデバイスを開放しています...");
    for (auto& slot : soundSlots) slot.reset();
    DebugLog("完了");
    effectDevice.reset();
    // Program end: the stream first (its thread reads the readers), the device last.
    theStream.reset();
    wavBgmReader.reset();
    oggBgmReader.reset();
    theDirectSound.reset();
    // The effect cursors and bgmActive go back to their starting values, so a later InitSound
    // begins from the same state as the first.
    for (EffectRow& row : effectTable) row.cursor = 0;
    bgmActive = 0;
}

void SetSoundInForeground(bool foreground) {
    if (theDirectSound && theDirectSound->device()) theDirectSound->device()->SetInForeground(foreground);
}

void RenderSoundFor(uint32_t milliseconds) {
    if (theDirectSound && theDirectSound->device()) theDirectSound->device()->RenderFor(milliseconds);
}
