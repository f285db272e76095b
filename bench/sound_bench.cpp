// Sound costs: Ogg decoding against the reference decoder, the mixer with a full battle's worth
// of effects, and the music service thread's share of a core.
#include <sys/resource.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "sslib2/music_key.h"
#include "sslib2/ogg_file_reader.h"
#include "sslib2/plain_wav_file_reader.h"
#include "sslib2/stream_sound_buffer.h"

namespace {

struct BenchFiles {
    std::string dir, ogg, mx, m;
    bool ok = false;
};

void Scramble(const std::string& in, const std::string& out) {
    std::ifstream src(in, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(src)), std::istreambuf_iterator<char>());
    DescrambleMusic(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    std::ofstream(out, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A 60-second stereo track made with sox and oggenc, once per run.
const BenchFiles& Files() {
    static BenchFiles files;
    static std::once_flag once;
    std::call_once(once, [] {
        char pattern[] = "/tmp/kestovar-sound-bench-XXXXXX";
        if (!mkdtemp(pattern)) return;
        files.dir = pattern;
        std::string wav = files.dir + "/track.wav";
        files.ogg = files.dir + "/track.ogg";
        files.mx = files.dir + "/track.mx";
        files.m = files.dir + "/track.m";
        std::string make = "sox -n -r 44100 -c 2 -b 16 " + wav +
                           " synth 60 pluck C3 pluck E4 tremolo 3 40 >/dev/null 2>&1 && oggenc -Q -q 4 " + wav +
                           " -o " + files.ogg;
        if (std::system(make.c_str()) != 0) return;
        Scramble(files.ogg, files.mx);
        Scramble(wav, files.m);
        files.ok = true;
    });
    return files;
}

void OggReaderDecodesTrack(benchmark::State& state) {
    const BenchFiles& f = Files();
    if (!f.ok) return state.SkipWithError("sox/oggenc could not make the track");
    std::vector<uint8_t> block(33076);
    uint64_t frames = 0;
    for (auto _ : state) {
        sslib2::COggFileReader reader;
        if (!reader.Open(f.mx.c_str())) return state.SkipWithError("open failed");
        uint32_t got = 0;
        while (reader.Read(block.data(), static_cast<uint32_t>(block.size()), &got) && got > 0) frames += got / 4;
    }
    // Seconds of sound per second of this thread's CPU time: the same measure as the reference's
    // below, which a busy machine's waits for a core leave alone.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(OggReaderDecodesTrack)->Unit(benchmark::kMillisecond);

double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The reference: the oggdec tool decoding the same (unscrambled) stream to nowhere.
void OggdecToolDecodesTrack(benchmark::State& state) {
    const BenchFiles& f = Files();
    if (!f.ok) return state.SkipWithError("sox/oggenc could not make the track");
    std::string command = "oggdec -Q -R -o /dev/null " + f.ogg;
    const double before = ChildrenCpuSeconds();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("oggdec failed");
    // Its CPU time (process start included, as ever), not the wall time a loaded machine inflates.
    const double cpu = ChildrenCpuSeconds() - before;
    if (cpu > 0) state.counters["x_realtime"] = 60.0 * double(state.iterations()) / cpu;
}
BENCHMARK(OggdecToolDecodesTrack)->Unit(benchmark::kMillisecond)->UseRealTime();

// One second of a busy battle: 48 effects sounding at once (half of them at 22050 Hz, so
// resampled) and the music stream, mixed by the null device.
void MixerOneSecondOf48EffectsAndMusic(benchmark::State& state) {
    const BenchFiles& f = Files();
    if (!f.ok) return state.SkipWithError("sox/oggenc could not make the track");
    std::shared_ptr<platform::AudioMixer> mixer = platform::AudioMixer::OpenNull();
    std::vector<std::unique_ptr<platform::AudioBuffer>> effects;
    for (int i = 0; i < 48; ++i) {
        platform::PcmFormat fmt{1, 1, i % 2 ? 22050u : 44100u, 0, 2, 16};
        fmt.bytesPerSecond = fmt.framesPerSecond * 2;
        std::unique_ptr<platform::AudioBuffer> b;
        mixer->CreateBuffer(fmt, 20000, b);
        uint8_t* region;
        b->Lock(0, 20000, &region);
        for (int k = 0; k < 20000; ++k) region[k] = static_cast<uint8_t>(k * (i + 3));
        b->Unlock();
        b->SetVolume(-600);
        b->Play(true);
        effects.push_back(std::move(b));
    }
    auto reader = std::make_shared<sslib2::CPlainWavFileReader>();
    reader->Open(f.m.c_str());
    sslib2::CStreamSoundBuffer stream;
    stream.Create(mixer, reader);
    stream.Play(true);
    std::vector<int16_t> out(44100 * 2);
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        mixer->Render(out.data(), 44100);
        benchmark::DoNotOptimize(out.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Mixing one second of sound in t seconds takes 100 t % of a core.
    state.counters["core_share_%"] = 100.0 * seconds / static_cast<double>(state.iterations());
}
BENCHMARK(MixerOneSecondOf48EffectsAndMusic)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU time the named thread has used, from the scheduler's own count.
uint64_t ThreadCpuNs(const char* name) {
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return 0;
    uint64_t total = 0;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::string base = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(base + "/comm");
        std::string threadName;
        std::getline(comm, threadName);
        if (threadName != name) continue;
        std::ifstream sched(base + "/schedstat");
        uint64_t ns = 0;
        sched >> ns;
        total += ns;
    }
    closedir(dir);
    return total;
}

// The service thread's share of one core while Ogg music plays: its CPU time per second of
// music, measured over 60 s of music pulled through the null device.
void ServiceThreadShareOfACore(benchmark::State& state) {
    const BenchFiles& f = Files();
    if (!f.ok) return state.SkipWithError("sox/oggenc could not make the track");
    std::shared_ptr<platform::AudioMixer> mixer = platform::AudioMixer::OpenNull();
    auto reader = std::make_shared<sslib2::COggFileReader>();
    reader->Open(f.mx.c_str());
    sslib2::CStreamSoundBuffer stream;
    stream.Create(mixer, reader);
    stream.Play(true);
    std::vector<int16_t> out(44100 * 2);
    double share = 0;
    for (auto _ : state) {
        uint64_t before = ThreadCpuNs("kv-music");
        for (int second = 0; second < 60; ++second) mixer->Render(out.data(), 44100);
        uint64_t used = ThreadCpuNs("kv-music") - before;
        share = 100.0 * static_cast<double>(used) / 60e9;
    }
    state.counters["core_share_%"] = share;
}
BENCHMARK(ServiceThreadShareOfACore)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
