/*
 * Loads the sound effects from the data pack into playback buffers and plays them. effectTable
 * gives each effect a run of consecutive slots in soundSlots: the first slot holds a buffer made
 * from the effect's wave, and the others are duplicates sharing its sound, so several copies of
 * one effect can sound at once. PlayEffect takes an effect's copies in turn through the row's
 * cursor and calls PlaySoundSlot. A lost buffer makes PlaySoundSlot call RestoreSoundSlots, which
 * restores every buffer and runs LoadSoundEffects again. NoSE turns all of it into no-ops.
 */
#include <cstdio>
#include <string>

#include "services/debug_log.h"
#include "services/frame.h"
#include "services/settings.h"
#include "graphics/data_pack.h"
#include "platform/audio/audio.h"
#include "platform/dialogs/message_box.h"
#include "platform/video/image_file.h"
#include "sound/sound.h"
#include "sound/sound_device.h"
#include "sslib2/direct_sound.h"
#include "sslib2/wave.h"
#include "services/translation.h"

// Each row's first slot is the previous row's first slot plus its copies, so the slots run without
// gaps from 0 to 313. WAV_ENEMYSHOT1 has 10 copies starting at slot 108, so it owns slots 108 to
// 117, and the next row starts at 118.
EffectRow effectTable[kSoundEffectCount] = {
    {"WAV_CHARGESHOT_CHARGE1", 1, 0, 0},      {"WAV_CHARGESHOT_CHARGE2", 1, 1, 0},
    {"WAV_CHARGESHOT_COUNTER", 50, 2, 0},     {"WAV_CHARGESHOT_COUNTERHIT", 50, 52, 0},
    {"WAV_CHARGESHOT_SHOT", 1, 102, 0},       {"WAV_DAMAGE", 5, 103, 0},
    {"WAV_ENEMYSHOT1", 10, 108, 0},           {"WAV_ENEMYSHOT2", 10, 118, 0},
    {"WAV_ENEMYSHOT3", 10, 128, 0},           {"WAV_ENEMY_KNOCKDOWN", 1, 138, 0},
    {"WAV_KAIWA_NEXT", 3, 139, 0},            {"WAV_MENU_CANCEL", 3, 142, 0},
    {"WAV_MENU_DECIDE", 3, 145, 0},           {"WAV_MENU_SELECT", 3, 148, 0},
    {"WAV_NORMALSHOT", 10, 151, 0},           {"WAV_NORMALSHOT_COUNTER", 50, 161, 0},
    {"WAV_NORMALSHOT_COUNTERHIT", 50, 211, 0}, {"WAV_POINTCOUNT", 1, 261, 0},
    {"WAV_SHOT_HIT", 50, 262, 0},             {"WAV_CHARGE_LEVELCHANGE", 1, 312, 0},
    {"WAV_RA", 1, 313, 0},
};

std::unique_ptr<platform::AudioBuffer> soundSlots[kSoundSlotCount];
uint8_t NoSE = 0;
uint8_t NoBGM = 0;
std::shared_ptr<platform::AudioMixer> effectDevice;

namespace {

// TRANSLATORS: a warning box at start-up; %s is the sound's name.
constexpr const char* kMissingEffectText = N_("オーディオリソース「%s」が見つかりません。");

// Searches the table in order for the row whose slots contain `slot`; slot 110 finds
// WAV_ENEMYSHOT1. Every slot below kSoundSlotCount falls in some row of the table as shown.
const EffectRow& RowOfSlot(int slot) {
    for (const EffectRow& row : effectTable)
        if (slot >= row.firstSlot && slot < row.firstSlot + row.copies) return row;
    return effectTable[0];
}

void ShowSoundMessage(const std::string& caption, const std::string& text) {
    platform::MessageBoxRequest box;
    box.caption = caption;
    box.text = text;
    box.icon = platform::MessageIcon::Exclamation;
    box.buttons = platform::MessageButtons::Ok;
    box.topMost = true;
    platform::ShowMessageBox(box);
}

}  // namespace

bool LoadSoundEffects() {
    if (NoSE) return true;
    if (!effectDevice) return false;

    // One wave per effect, dropped once the buffers hold its sound. The effect's first slot holds
    // the bytes; its other copies are voices sharing them.
    auto waves = std::make_unique<CWave[]>(kSoundEffectCount);
    const std::string pack = platform::DataFilePath(kSoundPackFile);
    const PackSession session(pack);
    for (int effect = 0; effect < kSoundEffectCount; ++effect) {
        const EffectRow& row = effectTable[effect];
        std::unique_ptr<uint8_t[]> entry;
        uint32_t size = 0;
        // A missing entry only warns and loading goes on; that effect's wave keeps the state it
        // was made in.
        if (ReadPackEntry(pack.c_str(), row.name, entry, size) == 1) {
            waves[effect].LoadFromMemory(entry.get(), size);
        } else {
            // The debug log gets the untranslated Japanese format; the box gets the translated
            // text with the name filled in, cut to 255 characters by snprintf.
            DebugLog(kMissingEffectText);
            char text[256];
            std::snprintf(text, sizeof text, Tr(kMissingEffectText), row.name);
            ShowSoundMessage(Tr(kWindowTitle), text);
        }
    }

    DebugLog("セカンダリDSバッファを初期化中...");
    // Slots go up in order, so an effect's first slot already holds its new buffer when
    // DuplicateBuffer copies it for the later slots.
    for (int slot = 0; slot < kSoundSlotCount; ++slot) {
        const EffectRow& row = RowOfSlot(slot);
        std::unique_ptr<platform::AudioBuffer> buffer;
        int32_t result = platform::kAudioOk;
        if (slot == row.firstSlot) {
            const CWave& wave = waves[&row - effectTable];
            uint32_t size = wave.GetDataSize();
            platform::PcmFormat format;
            wave.GetFormat(format);
            result = effectDevice->CreateBuffer(format, size, buffer);
            if (result == platform::kAudioOk) {
                uint8_t* region = nullptr;
                // A failed lock or unlock ends the load. Slots handled before this one already
                // hold their new buffers, and later ones keep what they held.
                if (!buffer->Lock(0, size, &region)) return false;
                wave.ReadData(region, size);
                if (!buffer->Unlock()) return false;
            }
        } else {
            result = effectDevice->DuplicateBuffer(*soundSlots[row.firstSlot], buffer);
        }
        if (result != platform::kAudioOk) {
            DebugLog(row.name);
            if (const char* name = sslib2::DirectSoundErrorName(result)) {
                DebugLog(name);
                ShowSoundMessage(row.name, name);
            }
            return false;
        }
        soundSlots[slot] = std::move(buffer);  // a reload lets the old buffer go only now
    }
    return true;
}

int PlaySoundSlot(int slot) {
    if (NoSE || slot < 0 || slot >= kSoundSlotCount || !soundSlots[slot]) return 1;
    // A lost buffer reloads every slot before this one plays, so the slot is checked again before
    // use.
    if (soundSlots[slot]->GetStatus() & platform::kAudioStatusLost) {
        RestoreSoundSlots();
        if (!soundSlots[slot]) return 1;
    }
    platform::AudioBuffer& buffer = *soundSlots[slot];
    // The volume is read from the settings on every play, so a slider change applies from the next
    // sound.
    buffer.SetVolume(VolumeOfPercent(Settings.EffectsVolume));
    if (buffer.GetStatus() & platform::kAudioStatusPlaying) buffer.Stop();
    buffer.SetPosition(0);
    buffer.Play(false);
    return 0;
}

void PlayEffect(int effect) {
    if (NoSE || effect < 0 || effect >= kSoundEffectCount) return;
    // WAV_MENU_SELECT has 3 copies starting at slot 148, so successive calls play slots 148, 149
    // and 150, then 148 again.
    EffectRow& row = effectTable[effect];
    PlaySoundSlot(row.firstSlot + row.cursor);
    // The next copy, whether or not this one could sound.
    if (++row.cursor >= row.copies) row.cursor = 0;
}

bool RestoreSoundSlots() {
    if (NoSE) return true;
    for (auto& slot : soundSlots)
        if (slot && !slot->Restore()) return false;
    return LoadSoundEffects();
}
