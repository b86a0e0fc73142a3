// The sound player against the same work done bare, on OpenAL Soft's null backend:
// - Play on a full 16-voice group (every start steals a voice) against the OpenAL calls of a start
//   made directly; Play must not allocate.
// - LoadSampleBuffers of 20 Ogg files against a bare vorbisfile loop over the same file bytes that
//   uploads each into an OpenAL buffer too.
// - Streaming music: the music driver's thread CPU time per second of music (measured on that
//   thread's own CPU clock; the null backend mixes in real time, so a second of music takes a
//   second) against a bare ov_read loop decoding the same music; after the first pass streaming
//   must not allocate.
#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "AllocationCount.h"
#include "Framework/Code/Common/Audio/Audio.h"
#include "Framework/Code/Common/Audio/MusicPlayer.h"
#include "Framework/Code/Common/Audio/OALMusicDriver.h"
#include "Framework/Code/Common/Audio/OALSoundPlayer.h"
#include "Framework/Code/Common/Audio/WavWriter.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Tools/SoundGen/Lib/OggEncoder.h"
#include "Tools/SoundGen/Lib/SoundSynth.h"

namespace {

constexpr int kRate = 44100;
constexpr int kGroupVoices = 16;
constexpr int kOggFiles = 20;
constexpr double kTrackSeconds = 4.0;
const qrn::fpVector3 kHere{0.0f, 0.0f, 0.0f};

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// One content folder, OpenAL and the audio start for the whole program.
struct AudioBench
{
    std::filesystem::path root;
    std::unique_ptr<qrn::SettingsHandler> settings;
    qrn::Random random{1u, 2u};
    qrn::AudioSystem audio;
    std::shared_ptr<qrn::ISoundPlayer> sound;
    std::shared_ptr<qrn::MusicPlayer> music0;
    std::shared_ptr<qrn::MusicPlayer> music1;
    std::vector<std::filesystem::path> oggPaths;
    std::vector<uint8_t> musicOgg;

    AudioBench()
    {
        root = std::filesystem::temp_directory_path() / ("qrn_bench_audio_" + std::to_string(::getpid()));
        const std::filesystem::path content = root / "content";
        setenv("XDG_DATA_HOME", (root / "save").c_str(), 1);
        // A 5 s one-shot, so the group stays full while the benchmark runs.
        WriteFile(content / "Audio/Sounds/full/tone.wav",
                  qrn::EncodeWav16(qrn::SoundGen::Tone({500.0}, 5.0, 1, kRate), 1, kRate));
        std::string cues = R"(<Cue Name="tone" Group="full" Dir="full"/>)";
        for (int i = 0; i < kOggFiles; ++i) {
            const std::string name = "ogg" + std::to_string(i);
            const std::filesystem::path path = content / "Audio/Sounds/ogg" / (name + ".ogg");
            WriteFile(path, qrn::SoundGen::EncodeOggVorbis(qrn::SoundGen::Tone({300.0 + 20.0 * i}, 0.5, 1, kRate), 1,
                                                           kRate, i + 1));
            oggPaths.push_back(path);
            cues += R"(<Cue Name=")" + name + R"(" Group="ogg" Dir="ogg"/>)";
        }
        // A stereo chord, as the music tracks are.
        musicOgg = qrn::SoundGen::EncodeOggVorbis(qrn::SoundGen::Tone({250.0, 320.0, 410.0}, kTrackSeconds, 2, kRate),
                                                  2, kRate);
        WriteFile(content / "Audio/Music/stream.ogg", musicOgg);
        std::ofstream(content / "Audio/sounds.xml")
            << "<SoundBank><Groups><Group><Name>full</Name><MaxSimultaneousSounds>" << kGroupVoices
            << "</MaxSimultaneousSounds><SoundsAreInterruptible>true</SoundsAreInterruptible></Group>"
            << "<Group><Name>ogg</Name><MaxSimultaneousSounds>1</MaxSimultaneousSounds>"
            << "<SoundsAreInterruptible>true</SoundsAreInterruptible></Group></Groups><AudioCues>" << cues
            << "</AudioCues></SoundBank>";
        settings = std::make_unique<qrn::SettingsHandler>();
        settings->Declare("SoundVolume", "", qrn::Variant(1.0f), qrn::SettingPersistence::Temporary,
                          qrn::SettingVisibility::Internal);
        qrn::SetGlobalRandom(&random);
        qrn::FileHandler::Initialize(content.string());
        // No work queue: the samples are decoded here, before the first benchmark.
        qrn::InitAudio(audio, sound, music0, music1);
        if (dynamic_cast<qrn::OALSoundPlayer*>(sound.get()) == nullptr)
            std::abort();
    }

    ~AudioBench()
    {
        sound.reset();
        music0.reset();
        music1.reset();
        qrn::ShutdownAudio(audio);
        qrn::FileHandler::Shutdown();
        qrn::SetGlobalRandom(nullptr);
        settings.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    qrn::OALSoundPlayer& Player() { return static_cast<qrn::OALSoundPlayer&>(*sound); }
};

AudioBench& Bench()
{
    static AudioBench bench;
    return bench;
}

void BM_PlayOnFullGroup(benchmark::State& state)
{
    qrn::OALSoundPlayer& player = Bench().Player();
    const std::string cue = "tone";
    for (int i = 0; i < kGroupVoices; ++i)
        player.Play(cue, 0, kHere, 1.0f, 1.0f);
    // This thread's only: the music players' streaming threads run beside it.
    const std::size_t before = qrn::bench::ThreadAllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(player.Play(cue, 0, kHere, 1.0f, 1.0f));
    const std::size_t allocations = qrn::bench::ThreadAllocationCount() - before;
    state.counters["allocations"] = double(allocations);
    if (allocations != 0)
        state.SkipWithError("Play allocated");
    player.StopAll();
}
BENCHMARK(BM_PlayOnFullGroup);

// What one stealing start costs in OpenAL alone: the state of every voice, then the start.
void BM_PlayOnFullGroupDirectAL(benchmark::State& state)
{
    Bench();
    ALuint sources[kGroupVoices];
    double startTimes[kGroupVoices];
    alGenSources(kGroupVoices, sources);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const std::vector<int16_t> tone = qrn::SoundGen::Tone({500.0}, 5.0, 1, kRate);
    alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), ALsizei(tone.size() * 2), kRate);
    double now = 0.0;
    auto start = [&](int v) {
        alSourceStop(sources[v]);
        alSourcef(sources[v], AL_GAIN, 1.0f);
        alSourcef(sources[v], AL_PITCH, 1.0f);
        const ALfloat position[3] = {0.0f, 0.0f, 0.0f};
        alSourcefv(sources[v], AL_POSITION, position);
        alSourcei(sources[v], AL_LOOPING, AL_FALSE);
        alSourcei(sources[v], AL_BUFFER, ALint(buffer));
        alSourcePlay(sources[v]);
        startTimes[v] = now;
        now += 1.0;
    };
    for (int v = 0; v < kGroupVoices; ++v)
        start(v);
    for (auto _ : state) {
        int oldest = -1;
        for (int v = 0; v < kGroupVoices; ++v) {
            ALint sourceState = AL_STOPPED;
            alGetSourcei(sources[v], AL_SOURCE_STATE, &sourceState);
            if (sourceState != AL_PLAYING) {
                oldest = v;
                break;
            }
            if (oldest < 0 || startTimes[v] < startTimes[oldest])
                oldest = v;
        }
        start(oldest);
        benchmark::DoNotOptimize(oldest);
    }
    alSourceStopv(kGroupVoices, sources);
    alDeleteSources(kGroupVoices, sources);
    alDeleteBuffers(1, &buffer);
}
BENCHMARK(BM_PlayOnFullGroupDirectAL);

void BM_LoadSampleBuffers20Ogg(benchmark::State& state)
{
    AudioBench& bench = Bench();
    // The same 20 files as the bare loop: the Play benchmark's long WAV stays out.
    qrn::SoundBanks oggOnly = bench.audio.banks;
    const int32_t oggGroup = oggOnly.groupIndex.at("ogg");
    std::erase_if(oggOnly.cues, [&](const qrn::AudioCue& cue) { return cue.groupIndex != oggGroup; });
    if (oggOnly.cues.size() != kOggFiles)
        std::abort();
    for (auto _ : state) {
        qrn::OALSoundPlayer player(bench.audio.audioFolder, oggOnly);
        player.LoadSampleBuffers();
        if (!player.HasBuffer("ogg/ogg0"))
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kOggFiles);
}
BENCHMARK(BM_LoadSampleBuffers20Ogg)->Unit(benchmark::kMillisecond);

struct MemoryFile
{
    const std::vector<char>* bytes;
    std::size_t at;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source)
{
    auto* file = static_cast<MemoryFile*>(source);
    const std::size_t n = std::min(size * count, file->bytes->size() - file->at);
    std::memcpy(out, file->bytes->data() + file->at, n);
    file->at += n;
    return size != 0 ? n / size : 0;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(source);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? ogg_int64_t(file->at)
                                                  : ogg_int64_t(file->bytes->size());
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > ogg_int64_t(file->bytes->size()))
        return -1;
    file->at = std::size_t(to);
    return 0;
}

long TellMemory(void* source)
{
    return long(static_cast<MemoryFile*>(source)->at);
}

// Read each file whole, decode it with ov_read into one buffer, upload it; then delete the buffers.
void BM_BareVorbisfile20Ogg(benchmark::State& state)
{
    AudioBench& bench = Bench();
    const ov_callbacks callbacks{&ReadMemory, &SeekMemory, nullptr, &TellMemory};
    std::vector<ALuint> buffers;
    for (auto _ : state) {
        buffers.clear();
        for (const std::filesystem::path& path : bench.oggPaths) {
            std::ifstream in(path, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            MemoryFile file{&bytes, 0};
            OggVorbis_File vorbis;
            if (ov_open_callbacks(&file, &vorbis, nullptr, 0, callbacks) != 0)
                std::abort();
            const vorbis_info* info = ov_info(&vorbis, -1);
            const std::size_t size = std::size_t(ov_pcm_total(&vorbis, -1)) * std::size_t(info->channels) * 2;
            std::vector<char> pcm(size);
            std::size_t done = 0;
            int section = 0;
            while (done < size) {
                const long got = ov_read(&vorbis, pcm.data() + done, int(size - done), 0, 2, 1, &section);
                if (got <= 0)
                    break;
                done += std::size_t(got);
            }
            ALuint buffer = 0;
            alGenBuffers(1, &buffer);
            alBufferData(buffer, info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(), ALsizei(done),
                         ALsizei(info->rate));
            buffers.push_back(buffer);
            ov_clear(&vorbis);
        }
        alDeleteBuffers(ALsizei(buffers.size()), buffers.data());
    }
    state.SetItemsProcessed(state.iterations() * kOggFiles);
}
BENCHMARK(BM_BareVorbisfile20Ogg)->Unit(benchmark::kMillisecond);

double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The CPU clocks of this process's threads of that name (Linux encodes a thread's clock from its
// id).
std::vector<clockid_t> ThreadClocks(const std::string& name)
{
    std::vector<clockid_t> clocks;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string line;
        std::getline(comm, line);
        if (line == name) {
            const pid_t tid = pid_t(std::stoi(entry.path().filename().string()));
            clocks.push_back(clockid_t((~tid << 3) | 6));
        }
    }
    return clocks;
}

// CPU seconds a bare ov_read loop needs for `seconds` of the track, rewinding at its end.
double BareStreamSeconds(const std::vector<uint8_t>& ogg, double seconds)
{
    const std::vector<char> bytes(ogg.begin(), ogg.end());
    MemoryFile file{&bytes, 0};
    const ov_callbacks callbacks{&ReadMemory, &SeekMemory, nullptr, &TellMemory};
    OggVorbis_File vorbis;
    if (ov_open_callbacks(&file, &vorbis, nullptr, 0, callbacks) != 0)
        std::abort();
    std::vector<char> block(qrn::OALMusicDriver::kBlockBytes);
    long long wanted = (long long)(seconds * kRate) * 4;
    const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    while (wanted > 0) {
        int section = 0;
        const long got = ov_read(&vorbis, block.data(), int(block.size()), 0, 2, 1, &section);
        if (got <= 0) {
            ov_pcm_seek(&vorbis, 0);
            continue;
        }
        benchmark::DoNotOptimize(block.data());
        wanted -= got;
    }
    const double used = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    ov_clear(&vorbis);
    return used;
}

// Each iteration streams two seconds of music on music player 0, stepped every frame as the
// audio update does.
void BM_StreamingMusic(benchmark::State& state)
{
    AudioBench& bench = Bench();
    qrn::MusicPlayer& music = *bench.music0;
    // The threads name themselves once they run.
    std::vector<clockid_t> clocks = ThreadClocks("OALMusicDriver");
    for (int waited = 0; clocks.size() < 2 && waited < 100; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        clocks = ThreadClocks("OALMusicDriver");
    }
    if (clocks.empty()) {
        state.SkipWithError("no streaming thread");
        return;
    }
    auto play = [&](double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            music.Update(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    };
    music.PlayTrack("stream", 1, 0.0f);
    // The first pass opens the track and fills the queue.
    play(1.2);
    const double perIteration = 2.0;
    // Per thread: the one that streams is the busier; the other driver's idle passes are reported
    // on their own.
    std::vector<double> threadCpu(clocks.size(), 0.0);
    std::vector<double> start(clocks.size());
    double seconds = 0.0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = qrn::bench::AllocationCount();
        for (std::size_t i = 0; i < clocks.size(); ++i)
            start[i] = CpuSeconds(clocks[i]);
        play(perIteration);
        for (std::size_t i = 0; i < clocks.size(); ++i)
            threadCpu[i] += CpuSeconds(clocks[i]) - start[i];
        allocations += qrn::bench::AllocationCount() - before;
        seconds += perIteration;
    }
    const double allCpu = std::accumulate(threadCpu.begin(), threadCpu.end(), 0.0);
    const double streamCpu = *std::max_element(threadCpu.begin(), threadCpu.end());
    const bool playing = music.IsPlaying();
    music.Stop(0.0f);
    music.Update(0.016f);
    const double bare = BareStreamSeconds(bench.musicOgg, seconds);
    state.counters["stream_cpu_ms_per_music_s"] = 1000.0 * streamCpu / seconds;
    state.counters["ov_read_cpu_ms_per_music_s"] = 1000.0 * bare / seconds;
    state.counters["idle_driver_cpu_ms_per_s"] = 1000.0 * (allCpu - streamCpu) / seconds;
    state.counters["ratio"] = bare > 0.0 ? streamCpu / bare : 0.0;
    state.counters["allocations"] = double(allocations);
    if (!playing)
        state.SkipWithError("the track stopped streaming");
    else if (allocations != 0)
        state.SkipWithError("streaming allocated after the first pass");
}
BENCHMARK(BM_StreamingMusic)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // No sound card needed; OpenAL Soft reads this once, at its first call.
    setenv("ALSOFT_DRIVERS", "null", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
