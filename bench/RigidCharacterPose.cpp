// Posing rigid characters: 100 characters of 40 bones, each stepping a walk on the base layer, an
// aim on a nested player (three weighted layers) and a track fading out over it, against the same
// characters with one full-weight track. The ratio (layered over single) should stay at most 3.
#include "Framework/Code/Common/Effects/IrcTextureResolver.h"
#include "Framework/Code/Common/Effects/IrcWriter.h"
#include "Framework/Code/Common/Effects/RigidCharacter.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCharacters = 100;
constexpr int kBones = 40;
constexpr int kFrames = 60;
constexpr float kStep = 1.0f / 60.0f;

// A chain of bones that bend a little more each frame; every animation turns them differently so
// that blending has work to do.
std::shared_ptr<qrn::RigidCharacterDefinition> MakeDefinition()
{
    qrn::IrcDescription d;
    d.frameRate = 30;
    d.textures = {"part.png"};
    for (int b = 0; b < kBones; ++b)
        d.bones.push_back({"Bone" + std::to_string(b), static_cast<std::uint32_t>(b > 0 ? b - 1 : 0)});
    for (int b = 0; b < kBones; ++b)
        d.quads.push_back({"Quad" + std::to_string(b), static_cast<std::uint32_t>(b), 0, {}});
    const char* names[] = {"Walk", "AimUp", "AimFront", "AimDown", "Wave"};
    for (int a = 0; a < 5; ++a) {
        qrn::IrcDescription::Animation animation{names[a], {}};
        for (int f = 0; f < kFrames; ++f) {
            qrn::IrcDescription::Frame frame;
            for (int b = 0; b < kBones; ++b) {
                const float degrees = static_cast<float>((a + 1) * f % 45) + static_cast<float>(b);
                frame.bones.push_back(qrn::MakeIrcTransform(10.0f, static_cast<float>(f % 7), 0.0f, degrees));
            }
            frame.marker = f == 20 ? "footstep" : "";
            animation.frames.push_back(frame);
        }
        d.animations.push_back(animation);
    }
    const std::vector<std::uint8_t> bytes = qrn::IrcWriter::Write(d);
    auto definition = std::make_shared<qrn::RigidCharacterDefinition>();
    qrn::NullIrcTextureResolver resolver;
    definition->Read("Characters/bench.irc", bytes.data(), bytes.size(), resolver);
    return definition;
}

qrn::AnimationPlayer::Request Named(const char* name, std::uint32_t layer, float weight = 1.0f)
{
    qrn::AnimationPlayer::Request request;
    request.name = name;
    request.layer = layer;
    request.mode = qrn::PlayMode::Loop;
    request.weight = weight;
    return request;
}

std::vector<std::unique_ptr<qrn::RigidCharacter>> MakeCharacters(bool layered)
{
    static const std::shared_ptr<qrn::RigidCharacterDefinition> definition = MakeDefinition();
    std::vector<std::unique_ptr<qrn::RigidCharacter>> characters;
    for (int i = 0; i < kCharacters; ++i) {
        auto character = std::make_unique<qrn::RigidCharacter>(definition);
        qrn::AnimationPlayer& player = character->player;
        player.markerCallback = [](qrn::mapped_const_string_ref) {};
        player.Play(Named("Walk", 0));
        if (layered) {
            const std::uint32_t nested = player.AddNestedPlayers();
            const float weights[3] = {0.2f, 1.0f, 0.6f};
            const char* aims[3] = {"AimUp", "AimFront", "AimDown"};
            for (std::uint32_t layer = 0; layer < 3; ++layer)
                player.nested[nested].Play(Named(aims[layer], layer, weights[layer]));
            qrn::AnimationPlayer::Request aim;
            aim.layer = 1;
            aim.index = nested;
            aim.mode = qrn::PlayMode::Loop;
            aim.weight = 0.7f;
            player.Play(aim);
            // A wave that fades out over far longer than the run, so it stays in the blend.
            qrn::AnimationPlayer::Request wave = Named("Wave", 2);
            wave.fadeOut = 1e6f;
            player.Play(wave);
            player.StopTracks({2, 0.0f, qrn::StopTrackFlags::None});
            player.tracks.back().fadePosition = 1.0f;
        }
        character->position = {static_cast<float>(i) * 10.0f, 100.0f};
        characters.push_back(std::move(character));
    }
    return characters;
}

void Pose(benchmark::State& state, bool layered)
{
    auto characters = MakeCharacters(layered);
    for (auto _ : state) {
        for (auto& character : characters)
            character->Update(kStep);
        benchmark::DoNotOptimize(characters.front()->boneTransforms.back());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_PoseOneFullWeightTrack(benchmark::State& state)
{
    Pose(state, false);
}
BENCHMARK(BM_PoseOneFullWeightTrack);

void BM_PoseWalkNestedAimAndFadingTrack(benchmark::State& state)
{
    Pose(state, true);
}
BENCHMARK(BM_PoseWalkNestedAimAndFadingTrack);

} // namespace

BENCHMARK_MAIN();
