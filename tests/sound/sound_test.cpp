/*
 * Tests the sound layer on a null audio mixer: effects loaded from a generated pack into slots,
 * background music streamed from wave or Ogg files with loop points, volumes, and failures
 * reported through message boxes and the log. SoundTest's SetUp moves into a scratch folder and
 * opens a window on SDL's dummy video driver. It selects null audio, records message boxes instead
 * of showing them, resets the sound settings and writes a pack in which every effect is a constant
 * level. TearDown undoes these steps. Tests call InitSound first, then drive the mixer with Render
 * or RenderSoundFor and read the samples back; each effect's level, 100 + id, and each music
 * frame's index can be recognised in the output. Two tests use SDL's disk driver to measure levels
 * on real device output.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "services/debug_log.h"
#include "services/frame.h"
#include "services/settings.h"
#include "graphics/data_pack.h"
#include "platform/audio/audio.h"
#include "platform/dialogs/message_box.h"
#include "platform/system/text_encoding.h"
#include "platform/video/window.h"
#include "sound/sound.h"
#include "sound_support/wave_files.h"
#include "sslib2/direct_sound.h"
#include "sslib2/ogg_file_reader.h"
#include "sslib2/plain_wav_file_reader.h"
#include "sslib2/stream_sound_buffer.h"

using sound_test::Pcm;

namespace {

// Builds a pack in this layout: an 11-byte signature, a 32-bit little-endian entry count, a
// directory, then the data XORed with kPackKey. Each directory entry is a length byte, the name, a
// 32-bit size and a 32-bit offset counted from the file start. This is the layout ReadPackEntry
// reads.
void WritePack(const std::string& path, const std::map<std::string, std::vector<uint8_t>>& entries) {
    std::vector<uint8_t> dir, data;
    size_t directorySize = 0;
    // Offsets depend on the size of the whole directory, so it is measured in a first pass.
    // Example: one 10-byte entry named "AB" gives a 1 + 2 + 8 = 11-byte directory, so its data
    // starts at 15 + 11 = 26.
    for (const auto& [name, bytes] : entries) directorySize += 1 + name.size() + 8;
    uint32_t offset = static_cast<uint32_t>(15 + directorySize);
    for (const auto& [name, bytes] : entries) {
        dir.push_back(static_cast<uint8_t>(name.size()));
        dir.insert(dir.end(), name.begin(), name.end());
        sound_test::PutLe32(dir, static_cast<uint32_t>(bytes.size()));
        // data.size() is read before this entry's bytes are appended, so each offset points at the
        // entry's own first byte.
        sound_test::PutLe32(dir, offset + static_cast<uint32_t>(data.size()));
        for (uint8_t b : bytes) data.push_back(b ^ kPackKey);
    }
    std::vector<uint8_t> file(kPackSignature, kPackSignature + 11);
    sound_test::PutLe32(file, static_cast<uint32_t>(entries.size()));
    file.insert(file.end(), dir.begin(), dir.end());
    file.insert(file.end(), data.begin(), data.end());
    sound_test::WriteFile(path, file);
}

// Each effect is a constant 16-bit mono level that names it; WAV_SHOT_HIT lasts a second.
std::map<std::string, std::vector<uint8_t>> AllEffects() {
    std::map<std::string, std::vector<uint8_t>> entries;
    for (int id = 0; id < kSoundEffectCount; ++id) {
        // At 44100 Hz the long effect plays for a full second, so it is still sounding across many
        // renders. The others last 2000 frames.
        uint32_t frames = id == WAV_SHOT_HIT ? 44100 : 2000;
        std::vector<uint8_t> pcm;
        for (uint32_t i = 0; i < frames; ++i) sound_test::PutLe16(pcm, static_cast<uint16_t>(100 + id));
        entries[effectTable[id].name] = sound_test::MakeWave(Pcm(1, 44100, 16), pcm);
    }
    return entries;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(oldDir_, sizeof oldDir_), nullptr);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        // The last argument, 0, keeps a video driver that is already set.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        window_ = platform::Window::Create("test", 640, 480, true, true);
        ASSERT_NE(window_, nullptr);
        // Null audio with no capture file; the headless-capture test passes a file path here
        // instead.
        platform::UseNullAudio("");
        // Each box request is recorded and its default answer returned, so nothing is shown and
        // tests can inspect boxes_.
        platform::SetMessageBoxObserver([this](const platform::MessageBoxRequest& r, platform::MessageResult answer) {
            boxes_.push_back(r);
            return answer;
        });
        // These globals are reset because earlier tests may have changed them. debugLevel 1 with
        // logStarted 0 makes InitSound write a fresh log in the scratch folder.
        Settings.NoSE = 0;
        Settings.NoBGM = 0;
        bgmVolume = 0;
        debugLevel = 1;
        logStarted = 0;
        // Written after the chdir, so the pack lands in the scratch folder where InitSound looks
        // for it.
        WritePack(kSoundPackFile, AllEffects());
    }
    void TearDown() override {
        // Sound is released while the window and video subsystem still exist, and before the
        // folder is changed back.
        ReleaseSound();
        loopStartFrame = loopEndFrame = 0;
        bgmVolume = 0;
        debugLevel = 0;
        platform::SetMessageBoxObserver(nullptr);
        window_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        EXPECT_EQ(chdir(oldDir_), 0);
    }

    // Valid only after a successful InitSound; with NoSE set the device is null.
    platform::AudioMixer& Mixer() { return *theDirectSound->device(); }
    std::vector<int16_t> Render(uint32_t frames) {
        // Output is interleaved stereo, two samples per frame, so out[2 * i] is the left sample of
        // frame i.
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        Mixer().Render(out.data(), frames);
        return out;
    }
    // The messages of the log, in the log's own encoding.
    std::vector<std::string> LogMessages() {
        std::vector<std::string> lines;
        auto bytes = sound_test::ReadFile(kLogFileName);
        std::string text(bytes.begin(), bytes.end());
        // The search starts after the first CRLF, so the header line is skipped. Each message then
        // loses everything up to and including its "] " prefix.
        size_t pos = text.find("\r\n");  // after the header line
        while (pos != std::string::npos && pos + 2 < text.size()) {
            size_t end = text.find("\r\n", pos + 2);
            std::string line = text.substr(pos + 2, end - pos - 2);
            lines.push_back(line.substr(std::min(line.size(), line.find("] ") + 2)));
            pos = end;
        }
        return lines;
    }
    bool Logged(const std::string& utf8) {
        auto lines = LogMessages();
        // The log is compared in Shift JIS, so the UTF-8 text is converted first.
        return std::find(lines.begin(), lines.end(), platform::Utf8ToShiftJis(utf8)) != lines.end();
    }
    void WriteMusic(const std::string& name, uint32_t frames) {
        // Stereo 16-bit music whose frames carry their own index, so IndexOfFrame can tell which
        // frame of the file was played.
        sound_test::WriteFile(name, sound_test::Scrambled(
                                        sound_test::MakeWave(Pcm(2, 44100, 16), sound_test::IndexedFrames(frames))));
    }
    void WriteOggMusic(const std::string& name) {
        // Ogg is lossy and does not keep frame indices, so tests only check that its output is not
        // silent.
        sound_test::WriteFile(name,
                              sound_test::Scrambled(sound_test::EncodeOgg(sound_test::Tune(50000), 2, 44100)));
    }
    bool Playing(int slot) { return (soundSlots[slot]->GetStatus() & platform::kAudioStatusPlaying) != 0; }

    sound_test::ScratchDir dir_;
    char oldDir_[4096];
    std::unique_ptr<platform::Window> window_;
    std::vector<platform::MessageBoxRequest> boxes_;
};

}  // namespace

// Each effect owns a contiguous run of copies right after the previous one, and together the runs
// fill every slot exactly once.
TEST_F(SoundTest, EffectTableCoversEverySlotOnce) {
    int next = 0;
    for (const EffectRow& row : effectTable) {
        EXPECT_EQ(row.firstSlot, next) << row.name;
        next += row.copies;
    }
    EXPECT_EQ(next, kSoundSlotCount);
}

TEST_F(SoundTest, InitSoundLoadsEveryEffectAndLogsEachStep) {
    ASSERT_EQ(InitSound(*window_), 0);
    EXPECT_EQ(NoSE, 0);
    EXPECT_EQ(Mixer().BufferCount(), static_cast<size_t>(kSoundSlotCount));
    for (const auto& slot : soundSlots) ASSERT_NE(slot, nullptr);
    // 44100 frames × 2 bytes: the size of the one-second 16-bit mono effect.
    EXPECT_EQ(soundSlots[262]->size(), 44100u * 2);
    EXPECT_TRUE(boxes_.empty());
    std::vector<std::string> expected;
    for (const char* line : {"DirectSoundオブジェクトを作成しています", "DirectSoundとウェーブクラスの接続を試行しています",
                             "サウンドをロードしています", "セカンダリDSバッファを初期化中...", "完了"})
        expected.push_back(platform::Utf8ToShiftJis(line));
    // A successful init logs exactly these five steps, in this order.
    EXPECT_EQ(LogMessages(), expected);

    ReleaseSound();
    auto lines = LogMessages();
    // Releasing adds exactly two lines, the release step and its completion.
    EXPECT_EQ(lines[lines.size() - 2], platform::Utf8ToShiftJis("DirectSoundデバイスを開放しています..."));
    EXPECT_EQ(lines.back(), platform::Utf8ToShiftJis("完了"));
    for (const auto& slot : soundSlots) ASSERT_EQ(slot, nullptr);
}

TEST_F(SoundTest, FiftyFirstPlayOfAFiftyCopyEffectRestartsTheFirstCopy) {
    ASSERT_EQ(InitSound(*window_), 0);
    const int first = effectTable[WAV_SHOT_HIT].firstSlot;
    // Copies are used in turn, and 10 frames are rendered after each play. The first copy has then
    // played 50 × 10 = 500 frames, reported as 1000 bytes, and the cursor has wrapped back to 0.
    for (int i = 0; i < 50; ++i) {
        PlayEffect(WAV_SHOT_HIT);
        Render(10);
    }
    for (int slot = first; slot < first + 50; ++slot) ASSERT_TRUE(Playing(slot)) << slot;
    EXPECT_EQ(soundSlots[first]->GetPosition(), 500u * 2);
    EXPECT_EQ(effectTable[WAV_SHOT_HIT].cursor, 0);
    // The 51st play restarts the first copy. The second copy keeps going, having played 49 × 10 =
    // 490 frames.
    PlayEffect(WAV_SHOT_HIT);
    EXPECT_EQ(soundSlots[first]->GetPosition(), 0u);
    EXPECT_EQ(soundSlots[first + 1]->GetPosition(), 490u * 2);
    EXPECT_EQ(effectTable[WAV_SHOT_HIT].cursor, 1);
    // Fifty copies of level 118 sound together.
    EXPECT_EQ(Render(1)[0], 50 * (100 + WAV_SHOT_HIT));
}

TEST_F(SoundTest, OneCopyEffectPlayedTwiceRestartsAtFullVolume) {
    ASSERT_EQ(InitSound(*window_), 0);
    const int slot = effectTable[WAV_RA].firstSlot;
    PlayEffect(WAV_RA);
    Render(700);
    // Lowered by hand so the next check shows that replaying resets the volume to 0, full level.
    soundSlots[slot]->SetVolume(-3000);
    PlayEffect(WAV_RA);
    EXPECT_EQ(soundSlots[slot]->GetPosition(), 0u);
    EXPECT_EQ(soundSlots[slot]->GetVolume(), 0);
    // An index inside 0 .. kSoundSlotCount - 1 returns 0; -1 and kSoundSlotCount return 1.
    EXPECT_EQ(PlaySoundSlot(slot), 0);
    EXPECT_EQ(PlaySoundSlot(-1), 1);
    EXPECT_EQ(PlaySoundSlot(kSoundSlotCount), 1);
    auto out = Render(2001);
    EXPECT_EQ(out[0], 100 + WAV_RA);
    // The effect has 2000 frames, so frame 2000 (sample 4000) is past its end and silent, and the
    // slot has stopped.
    EXPECT_EQ(out[2 * 2000], 0);
    EXPECT_FALSE(Playing(slot));
}

TEST_F(SoundTest, MissingEffectIsReportedAndTheGameGoesSilent) {
    auto entries = AllEffects();
    entries.erase("WAV_DAMAGE");
    WritePack(kSoundPackFile, entries);
    EXPECT_EQ(InitSound(*window_), -1);
    EXPECT_EQ(NoSE, 1);
    // Two boxes appear: the missing-resource message, then the error code with the effect's name
    // as caption.
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, "オーディオリソース「WAV_DAMAGE」が見つかりません。");
    EXPECT_EQ(boxes_[0].caption, kWindowTitle);
    EXPECT_EQ(boxes_[0].icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(boxes_[0].buttons, platform::MessageButtons::Ok);
    EXPECT_TRUE(boxes_[0].topMost);
    EXPECT_EQ(boxes_[1].text, "DSERR_INVALIDPARAM");
    EXPECT_EQ(boxes_[1].caption, "WAV_DAMAGE");
    // The log gets the message template and the effect name as separate lines.
    EXPECT_TRUE(Logged("オーディオリソース「%s」が見つかりません。"));
    EXPECT_TRUE(Logged("WAV_DAMAGE"));
    EXPECT_TRUE(Logged("DSERR_INVALIDPARAM"));
    EXPECT_TRUE(Logged("サウンドのロードに失敗。音なしモードで起動します"));
    // With sound off, these calls must simply do nothing.
    PlayEffect(WAV_SHOT_HIT);
    StartBgmTrack(0);
    RenderSoundFor(17);
}

TEST_F(SoundTest, EffectInAFormatTheMixerRefusesIsNamedInItsBox) {
    auto entries = AllEffects();
    // A 24-bit wave loads from the pack but is refused by the mixer, so only the error-code box
    // appears, with no missing-resource box.
    entries["WAV_MENU_SELECT"] = sound_test::MakeWave(Pcm(1, 44100, 24), std::vector<uint8_t>(30, 0));
    WritePack(kSoundPackFile, entries);
    EXPECT_EQ(InitSound(*window_), -1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "DSERR_BADFORMAT");
    EXPECT_EQ(boxes_[0].caption, "WAV_MENU_SELECT");
}

TEST_F(SoundTest, NoSESettingLeavesSoundOff) {
    Settings.NoSE = 1;
    // Sound switched off in the settings is not a failure: init returns 0 but creates no device
    // and writes no log.
    EXPECT_EQ(InitSound(*window_), 0);
    EXPECT_EQ(theDirectSound->device(), nullptr);
    EXPECT_TRUE(LogMessages().empty());
    PlayEffect(WAV_RA);
    EXPECT_EQ(PlaySoundSlot(0), 1);
    EXPECT_TRUE(RestoreSoundSlots());
    WriteMusic("kvdata03.m", 1000);
    // A music file exists, yet the track does not start.
    StartBgmTrack(0);
    EXPECT_EQ(bgmActive, 0);
    EXPECT_FALSE(SetBgmVolume(0));
    RenderSoundFor(17);
}

TEST_F(SoundTest, LostBuffersAreRestoredAndReloadedWhenPlayed) {
    ASSERT_EQ(InitSound(*window_), 0);
    // Every buffer is marked as lost before playing.
    Mixer().MarkAllLost();
    PlayEffect(WAV_KAIWA_NEXT);
    const int slot = effectTable[WAV_KAIWA_NEXT].firstSlot;
    EXPECT_TRUE(Playing(slot));
    // The buffer count is unchanged, so the lost buffers were restored in place rather than new
    // ones added.
    EXPECT_EQ(Mixer().BufferCount(), static_cast<size_t>(kSoundSlotCount));
    EXPECT_EQ(Render(1)[0], 100 + WAV_KAIWA_NEXT);
}

TEST_F(SoundTest, TrackPlaysFromItsWaveFileAndLoopsBetweenItsLoopPoints) {
    ASSERT_EQ(InitSound(*window_), 0);
    // Shorter than the track's loop end: the sound's own end takes its place.
    const uint32_t loopStart = musicTracks[1].loopStart;
    // Example: with loopStart L and length L + 20000, output frame length + 5 should be file frame
    // L + 5. The stream wraps to L at the file's end rather than at the track's loopEnd.
    const uint32_t length = loopStart + 20000;
    ASSERT_LT(length, musicTracks[1].loopEnd);
    WriteMusic("kvdata04.m", length);
    StartBgmTrack(1);
    EXPECT_EQ(bgmActive, 1);
    EXPECT_TRUE(wavBgmReader->IsOpen());
    // The loop globals still hold the track's own values, even though the file ends earlier.
    EXPECT_EQ(loopStartFrame, musicTracks[1].loopStart);
    EXPECT_EQ(loopEndFrame, musicTracks[1].loopEnd);
    ASSERT_TRUE(theStream->IsPlaying());
    auto out = Render(length + 50000);
    for (uint32_t i = 0; i < length + 50000; ++i) {
        uint32_t want = i < length ? i : loopStart + (i - length) % (length - loopStart);
        ASSERT_EQ(sound_test::IndexOfFrame(&out[2 * i]), want) << i;
    }
    StopBgm();
    EXPECT_FALSE(theStream->IsPlaying());
    // Stopping the music clears the loop points.
    EXPECT_EQ(loopStartFrame, 0u);
    EXPECT_EQ(loopEndFrame, 0u);
}

TEST_F(SoundTest, MissingWaveFileFallsBackToTheOggFile) {
    ASSERT_EQ(InitSound(*window_), 0);
    // Only the .mx file exists for track 0, so the Ogg reader must take over.
    WriteOggMusic("kvdata03.mx");
    StartBgmTrack(0);
    EXPECT_TRUE(oggBgmReader->IsOpen());
    EXPECT_FALSE(wavBgmReader->IsOpen());
    EXPECT_TRUE(theStream->IsPlaying());
    // Thirty 17 ms frames give the stream time to decode some music into the buffer.
    for (int frame = 0; frame < 30; ++frame) RenderSoundFor(17);
    auto out = Render(100);
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; }));
}

TEST_F(SoundTest, InvalidWaveFileLeavesTheTrackSilentWithoutTryingTheOggFile) {
    ASSERT_EQ(InitSound(*window_), 0);
    // A .m file that exists but is not a valid wave stops the track; the .mx file is not tried and
    // no read error is logged.
    sound_test::WriteFile("kvdata05.m", {1, 2, 3, 4, 5});
    WriteOggMusic("kvdata05.mx");
    StartBgmTrack(2);
    EXPECT_EQ(bgmActive, 0);
    EXPECT_FALSE(oggBgmReader->IsOpen());
    EXPECT_FALSE(theStream->IsPlaying());
    EXPECT_FALSE(Logged("kvdata05.m/kvdata05.mx 読み出しエラー"));
}

TEST_F(SoundTest, TrackWithNeitherFileIsLoggedAndTheGameGoesOn) {
    ASSERT_EQ(InitSound(*window_), 0);
    StartBgmTrack(3);
    // Both file names are logged in a single error line.
    EXPECT_TRUE(Logged("kvdata06.m/kvdata06.mx 読み出しエラー"));
    EXPECT_EQ(bgmActive, 0);
    StopBgm();
    EXPECT_FALSE(SetBgmVolume(0));
    PlayEffect(WAV_RA);
    // A missing track leaves the effects working.
    EXPECT_TRUE(Playing(effectTable[WAV_RA].firstSlot));
}

TEST_F(SoundTest, NoBGMPlaysEffectsButNoMusicAndLogsNothingAboutIt) {
    Settings.NoBGM = 1;
    ASSERT_EQ(InitSound(*window_), 0);
    auto before = LogMessages();
    StartBgmTrack(0);
    StartBgmTrack(1);
    // With NoBGM set, starting tracks adds nothing to the log.
    EXPECT_EQ(LogMessages(), before);
    EXPECT_EQ(bgmActive, 0);
    EXPECT_FALSE(SetBgmVolume(0));
    PlayEffect(WAV_MENU_DECIDE);
    EXPECT_EQ(Render(1)[0], 100 + WAV_MENU_DECIDE);
}

// With the window in the background the effects play on unheard and only the music is heard;
// back in the foreground the effect is heard again from where it has got to.
TEST_F(SoundTest, InTheBackgroundOnlyTheMusicIsHeard) {
    ASSERT_EQ(InitSound(*window_), 0);
    WriteMusic("kvdata04.m", 100000);
    StartBgmTrack(1);
    ASSERT_TRUE(theStream->IsPlaying());
    PlayEffect(WAV_SHOT_HIT);  // a second long
    SetSoundInForeground(false);
    auto background = Render(1000);
    // While in the background, each output frame holds only the music frame's index, even though
    // the effect keeps playing.
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(sound_test::IndexOfFrame(&background[2 * i]), i) << i;
    SetSoundInForeground(true);
    auto foreground = Render(1);
    // Back in the foreground, frame 1000's left sample is music index 1000 plus the effect level,
    // which is still playing. The right sample holds only the effect level.
    EXPECT_EQ(foreground[0], 1000 + 100 + WAV_SHOT_HIT);
    EXPECT_EQ(foreground[1], 100 + WAV_SHOT_HIT);
}

TEST_F(SoundTest, MusicVolumeIsTheBaseLevelPlusTheOffset) {
    ASSERT_EQ(InitSound(*window_), 0);
    WriteMusic("kvdata03.m", 50000);
    StartBgmTrack(0);
    // What F3 does twice.
    for (int i = 0; i < 2; ++i) {
        // Each step lowers the base level by 100 hundredths of a dB; SetBgmVolume(0) then applies
        // the base alone, -200.
        bgmVolume -= 100;
        SetBgmVolume(0);
    }
    int32_t volume = 0;
    ASSERT_TRUE(theStream->GetVolume(&volume));
    EXPECT_EQ(volume, -200);
    // The offset adds to the base: -200 + -5000 = -5200.
    EXPECT_TRUE(SetBgmVolume(-5000));
    ASSERT_TRUE(theStream->GetVolume(&volume));
    EXPECT_EQ(volume, -5200);
    // Past silence the device refuses and the last volume stays.
    EXPECT_FALSE(SetBgmVolume(-9900));
    ASSERT_TRUE(theStream->GetVolume(&volume));
    EXPECT_EQ(volume, -5200);
    // A new track starts at the base level.
    StartBgmTrack(0);
    ASSERT_TRUE(theStream->GetVolume(&volume));
    EXPECT_EQ(volume, -200);
}

TEST_F(SoundTest, ExitStopsTheMusicOnlyWhenSomeWasPrepared) {
    ASSERT_EQ(InitSound(*window_), 0);
    // A marker value: StopBgmForExit must leave it alone while no music has been started.
    loopStartFrame = 5;
    StopBgmForExit();
    EXPECT_EQ(loopStartFrame, 5u);  // no music this run: nothing to do
    WriteMusic("kvdata03.m", 50000);
    StartBgmTrack(0);
    StopBgmForExit();
    EXPECT_FALSE(theStream->IsPlaying());
    EXPECT_EQ(loopStartFrame, 0u);
    EXPECT_EQ(loopEndFrame, 0u);
}

TEST_F(SoundTest, StartingAnotherTrackReplacesTheFirst) {
    ASSERT_EQ(InitSound(*window_), 0);
    // The count is taken before any music starts; streaming adds one service thread.
    const int threads = sslib2::CStreamSoundBuffer::RunningServiceThreads();
    WriteMusic("kvdata03.m", 200000);
    WriteOggMusic("kvdata04.mx");
    StartBgmTrack(0);
    Render(100000);
    StartBgmTrack(1);
    // Switching tracks, in either direction, keeps the same single thread.
    EXPECT_EQ(sslib2::CStreamSoundBuffer::RunningServiceThreads(), threads + 1);
    EXPECT_FALSE(wavBgmReader->IsOpen());
    EXPECT_TRUE(oggBgmReader->IsOpen());
    StartBgmTrack(0);
    EXPECT_TRUE(wavBgmReader->IsOpen());
    EXPECT_FALSE(oggBgmReader->IsOpen());
    auto out = Render(10);
    // Restarting track 0 plays from frame 0, not from where it had got to.
    EXPECT_EQ(sound_test::IndexOfFrame(&out[0]), 0u);
    EXPECT_EQ(sslib2::CStreamSoundBuffer::RunningServiceThreads(), threads + 1);
}

TEST_F(SoundTest, NoSoundDeviceMeansASilentGameWithoutABox) {
    // Real device audio with a driver name SDL cannot open, so the device fails to open.
    platform::UseDeviceAudio();
    const char* before = getenv("SDL_AUDIODRIVER");
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(InitSound(*window_), -1);
    // The variable is put back right away so later tests get the usual driver.
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(NoSE, 1);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(Logged("DirectSoundオブジェクトの作成に失敗。音なしモードで起動します"));
    // Init stops before loading, and shows no box.
    EXPECT_FALSE(Logged("サウンドをロードしています"));
    PlayEffect(WAV_RA);
    StartBgmTrack(0);
}

// Headless runs are repeatable: the same frames of music and effects capture the same bytes,
// however the music thread happens to be scheduled.
TEST_F(SoundTest, HeadlessCaptureIsTheSameOnEveryRun) {
    // Ends soon after the loop start, so that 300 frames go round the loop several times.
    WriteMusic("kvdata03.m", musicTracks[0].loopStart + 30000);
    std::vector<std::vector<uint8_t>> captures;
    for (int run = 0; run < 2; ++run) {
        // One capture file per run, written by the null audio mixer.
        std::string capture = dir_ / ("capture" + std::to_string(run) + ".wav");
        platform::UseNullAudio(capture);
        ASSERT_EQ(InitSound(*window_), 0);
        StartBgmTrack(0);
        for (int frame = 0; frame < 300; ++frame) {
            if (frame % 7 == 0) PlayEffect(WAV_SHOT_HIT);
            // Restarting the track mid-run is part of what must repeat exactly.
            if (frame == 100) StartBgmTrack(0);
            RenderSoundFor(17);
        }
        ReleaseSound();
        captures.push_back(sound_test::ReadFile(capture));
    }
    // 300 frames × 17 ms = 5100 ms, which is 224910 stereo 16-bit frames at 44100 Hz, 4 bytes
    // each, after a 44-byte header.
    EXPECT_EQ(captures[0].size(), 44u + 224910u * 4);  // 5100 ms
    EXPECT_TRUE(captures[0] == captures[1]);
    // Capture is switched off so later tests write no file.
    platform::UseNullAudio("");
}

namespace {

// What SDL's disk driver wrote while one effect played at the effects slider's percentage: the
// sum of the squared samples, whatever moment the effect started at.
double EffectEnergyOnDisk(const std::string& folder, int percent, platform::Window& window) {
    const std::string out = folder + "/out-" + std::to_string(percent) + ".raw";
    // SDL's disk driver writes the mixed output to the named file.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    platform::UseDeviceAudio();
    Settings.EffectsVolume = static_cast<uint8_t>(percent);
    // Returns -1 when the disk driver cannot be opened; the caller then skips the test.
    if (InitSound(window) != 0 || NoSE) return -1;
    PlayEffect(WAV_SHOT_HIT);
    platform::AudioBuffer& slot = *soundSlots[effectTable[WAV_SHOT_HIT].firstSlot];
    // It plays for a second of real time; let the driver write a little silence after it.
    for (int i = 0; i < 1000 && (slot.GetStatus() & platform::kAudioStatusPlaying); ++i) SDL_Delay(10);
    SDL_Delay(200);
    ReleaseSound();
    // The dummy driver and null audio are put back for later calls.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    platform::UseNullAudio("");
    const std::vector<uint8_t> bytes = sound_test::ReadFile(out);
    double energy = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Each sample is a 16-bit little-endian value built from two bytes.
        const double v = static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8);
        energy += v * v;
    }
    return energy;
}

}  // namespace

// The slider's percentage is a level of 40 log10(p / 100) dB: 50 % is 12 dB below 100 %, as the
// disk driver's output shows within 1 dB; 0 % is silence.
TEST_F(SoundTest, TheEffectsSliderSetsTheLevelTheReadmeGives) {
    // Volumes are in hundredths of a dB, 4000 × log10(p / 100). For 50 %: 40 × log10(0.5) = -12.04
    // dB, so -1204. 10 % gives -4000 and 1 % gives -8000; 0 % is -10000.
    EXPECT_EQ(VolumeOfPercent(100), 0);
    EXPECT_EQ(VolumeOfPercent(50), -1204);
    EXPECT_EQ(VolumeOfPercent(10), -4000);
    EXPECT_EQ(VolumeOfPercent(1), -8000);
    EXPECT_EQ(VolumeOfPercent(0), -10000);
    const double full = EffectEnergyOnDisk(dir_.path(), 100, *window_);
    // Skipped when the disk driver is unavailable.
    if (full < 0) GTEST_SKIP() << "no disk audio driver: " << SDL_GetError();
    ASSERT_GT(full, 0);
    const double half = EffectEnergyOnDisk(dir_.path(), 50, *window_);
    const double none = EffectEnergyOnDisk(dir_.path(), 0, *window_);
    // The energy ratio is a power ratio, so it is compared in 10 log10 dB.
    EXPECT_NEAR(10 * std::log10(half / full), -12.04, 1.0);
    EXPECT_EQ(none, 0);
    // Restored so later tests play effects at full level.
    Settings.EffectsVolume = 100;
}

// The music slider adds its level to the hot keys' and the fade's; at 0 % the music is silent
// whatever they say.
TEST_F(SoundTest, TheMusicSliderAddsItsLevel) {
    ASSERT_EQ(InitSound(*window_), 0);
    WriteMusic("kvdata03.m", 50000);
    StartBgmTrack(0);
    struct Case {
        int percent;
        int32_t base, offset, expected;
    };
    for (const Case& c : {Case{50, 0, 0, -1204}, Case{50, -300, -1000, -2504}, Case{0, -200, 0, -10000},
                          Case{10, -200, -5900, -10000}, Case{100, -200, 0, -200}}) {
        Settings.MusicVolume = static_cast<uint8_t>(c.percent);
        bgmVolume = c.base;
        EXPECT_TRUE(SetBgmVolume(c.offset)) << c.percent;
        int32_t volume = 0;
        ASSERT_TRUE(theStream->GetVolume(&volume));
        EXPECT_EQ(volume, c.expected) << c.percent << "% " << c.base << " " << c.offset;
    }
    // The music slider is restored to full for later tests.
    Settings.MusicVolume = 100;
}
