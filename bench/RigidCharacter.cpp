// Loading a 40-bone character with 20 animations of 60 frames (ACT layouts 2 and 4, each frame with
// its own hidden bits) against only reading its file into memory: the reader's own work on top of
// the file read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/IrcTextureResolver.h"
#include "Framework/Code/Common/Effects/IrcWriter.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"

namespace {

namespace fs = std::filesystem;

// Together with the four empties these give 44 entries in each frame's hidden list.
constexpr int kBones = 40;
constexpr int kEmpties = 4;
constexpr int kAnimations = 20;
constexpr int kFramesPerAnimation = 60;

// Builds the whole character in memory. Only the layout number depends on the argument, so the
// runs for layouts 2 and 4 load the same content.
qrn::IrcDescription LargeCharacter(std::uint8_t actVersion)
{
    qrn::IrcDescription d;
    d.frameRate = 30;
    d.textures = {"part.png"};
    d.format.actVersion = actVersion;
    for (int b = 0; b < kBones; ++b) {
        // The parents form a binary tree: bone 0 names itself, bones 1 and 2 name 0, bones 3 and 4
        // name 1, and bone 39 names 19. A parent therefore comes before its children.
        d.bones.push_back({"Bone" + std::to_string(b), static_cast<std::uint32_t>(b == 0 ? 0 : (b - 1) / 2)});
        d.quads.push_back({"part_" + std::to_string(b), static_cast<std::uint32_t>(b), 0,
                           qrn::MakeIrcTransform(4.0f, 0.0f, 0.0f, 0.0f)});
    }
    for (int e = 0; e < kEmpties; ++e)
        d.empties.push_back({"Empty" + std::to_string(e), static_cast<std::uint32_t>(e), {}, {{"Particle", "spark"}}});
    for (int a = 0; a < kAnimations; ++a) {
        qrn::IrcDescription::Animation& animation = d.animations.emplace_back();
        animation.name = "Animation" + std::to_string(a);
        for (int f = 0; f < kFramesPerAnimation; ++f) {
            qrn::IrcDescription::Frame& frame = animation.frames.emplace_back();
            // Six degrees a frame make one full turn in 60 frames. Bone and animation shift the
            // start: bone 39 of animation 19 at frame 59 gets 354 + 39 + 19 = 412, wrapped to 52.
            for (int b = 0; b < kBones; ++b)
                frame.bones.push_back(qrn::MakeIrcTransform(static_cast<float>(b), 0.0f, 0.0f,
                                                            static_cast<float>((f * 6 + b + a) % 360)));
            // Every frame of the character its own hidden bits.
            const int pattern = a * kFramesPerAnimation + f;
            // The pattern runs from 0 to 1199, so no two frames share one. Animation 1, frame 5
            // gives 65, which hides entries 0 and 6. The test against 16 comes first because
            // shifting an int by up to 43 would be undefined.
            for (int bit = 0; bit < kBones + kEmpties; ++bit)
                frame.hidden.push_back(bit < 16 && ((pattern >> bit) & 1) != 0);
            frame.marker = f % 15 == 0 ? "step" : "";
        }
    }
    return d;
}

// The layout number in the name keeps the two files apart. The caller removes the file.
fs::path CharacterFile(std::uint8_t actVersion)
{
    const fs::path path =
        fs::temp_directory_path() / ("qrn-bench-character-v" + std::to_string(int(actVersion)) + ".irc");
    qrn::IrcWriter::SaveFile(LargeCharacter(actVersion), path.string());
    return path;
}

// One read of the whole file: the least any loader must do.
std::vector<char> ReadWhole(const fs::path& path)
{
    // Opening at the end makes tellg return the size, so the read position has to go back to 0
    // before reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void BM_ReadCharacterFile(benchmark::State& state)
{
    const fs::path path = CharacterFile(static_cast<std::uint8_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<char> bytes = ReadWhole(path);
        benchmark::DoNotOptimize(bytes.data());
    }
    // The size must be taken before the file is removed.
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
    fs::remove(path);
}

// Repeats the timed read of BM_ReadCharacterFile, so the difference between the two is the cost of
// building and destroying the definition.
void BM_LoadCharacter(benchmark::State& state)
{
    const fs::path path = CharacterFile(static_cast<std::uint8_t>(state.range(0)));
    qrn::NullIrcTextureResolver resolver;
    std::size_t sets = 0;
    for (auto _ : state) {
        std::vector<char> bytes = ReadWhole(path);
        qrn::RigidCharacterDefinition definition;
        definition.Read("Characters/Bench/large.irc", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                        resolver);
        if (definition.GetState() != qrn::AssetLoaded) {
            // Leaving the loop by break still reaches the removal of the file below.
            state.SkipWithError("the character did not load");
            break;
        }
        sets = definition.visibilitySets.size();
        benchmark::DoNotOptimize(definition.frames.data());
    }
    state.counters["sets"] = static_cast<double>(sets);
    fs::remove(path);
}

} // namespace

BENCHMARK(BM_ReadCharacterFile)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadCharacter)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
