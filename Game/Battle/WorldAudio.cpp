/*
 * Turns the World's state into sound once per update: the listener and distance curve are set
 * first, then queued sounds are played, ambient loops adjusted and the music request advanced.
 * Entity events fill and empty the loop table, and the update alone starts the loops or changes
 * their gain and position. Music runs on two players whose roles, current and next, are indices in
 * a selection that may be shared with other owners. The session holds the request and its fade
 * progress, while this object remembers only which track it last started.
 */
#include "Game/Battle/WorldAudio.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Framework/Code/Common/Audio/IMusicPlayer.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Game/Battle/GameContext.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Effect.h"
#include "Game/World/GameObject.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Both listeners look down on the world: a half turn about the x axis.
SoundOrientation ListenerOrientation()
{
    // A quaternion stores half the rotation angle, so a half turn uses pi / 2, which gives about
    // (1, 0, 0, 0).
    const float halfAngle = 1.5707963705062866f;
    return {std::sin(halfAngle), 0.0f, 0.0f, std::cos(halfAngle)};
}

} // namespace

WorldAudio::WorldAudio(IMusicPlayer* musicPlayer0, IMusicPlayer* musicPlayer1, ISoundPlayer* sounds, World& world,
                       MusicSelection* selection)
    : musicPlayer0_(musicPlayer0), musicPlayer1_(musicPlayer1), worldSpace_(sounds != nullptr ? *sounds : silent_),
      screenSpace_(sounds != nullptr ? *sounds : silent_), world_(&world),
      selection_(selection != nullptr ? selection : &ownSelection_)
{
    // Set once and left alone: screen sounds play at the origin, one unit from this listener, so
    // camera moves do not affect them.
    screenSpace_.SetListener({0.0f, 0.0f, 1.0f}, ListenerOrientation());
    connections_.push_back(world.onEntityRegistered.Connect([this](Entity& entity) { OnEntityAdded(entity); }));
    connections_.push_back(world.onEntityUnregistered.Connect([this](Entity& entity) { OnEntityRemoved(entity); }));
    connections_.push_back(world.onEncounterEvent.Connect([this] { OnEncounterStart(); }));
    // The cutscene handler is connected only if the session already exists when this object is
    // made.
    if (world.gameSession != nullptr)
        connections_.push_back(world.gameSession->cutsceneFinished.Connect([this] { OnCutsceneFinished(); }));
}

WorldAudio::~WorldAudio()
{
    // The players belong to the context and go on after this object, so they are handed back
    // stopped and at full volume. Off the main thread they are not touched.
    if (IsMainThread() && musicPlayer0_ != nullptr && musicPlayer1_ != nullptr) {
        for (IMusicPlayer* player : {musicPlayer0_, musicPlayer1_}) {
            player->Stop(0.0f);
            player->SetVolume(1.0f, false);
        }
    }
    // The loops' sounds stop with the world space below.
    loops_.clear();
    connections_.clear();
}

void WorldAudio::Update(const FrameTime& timing)
{
    // Stored before the loops are updated, because their distance is measured from this copy.
    cameraPosition_ = world_->camera.position;
    worldSpace_.SetListener({cameraPosition_.x, cameraPosition_.y, kListenerHeightUnits}, ListenerOrientation());
    worldSpace_.innerRadius = kInnerRadiusUnits;
    worldSpace_.outerRadius = kOuterRadiusUnits;
    worldSpace_.nearGain = kNearGain;
    worldSpace_.farGain = kFarGain;
    worldSpace_.Update();
    screenSpace_.Update();
    PlayQueuedSounds();
    UpdateLoops();
    UpdateMusic(timing.dt);
}

void WorldAudio::PlayQueuedSounds()
{
    GameSession* session = world_->gameSession;
    if (session == nullptr)
        return;
    // Taken whole: a request queued while these play waits for the next step.
    std::vector<SoundRequest> requests = std::move(session->soundRequests);
    // A vector that was moved from has no guaranteed content, so it is cleared explicitly;
    // otherwise old requests might play again.
    session->soundRequests.clear();
    for (const SoundRequest& request : requests) {
        // One line a sound: below the default level, for a log that asks for traces.
        LogLine(LogCategory::Audio, LogHandler::LevelTrace, "Sound request " + request.cue.str());
        if (request.nonPositional)
            screenSpace_.Play(request.cue.str(), 0, {0.0f, 0.0f, 0.0f}, request.volume, request.pitch);
        else
            worldSpace_.Play(request.cue.str(), 0, {request.x, request.y, 0.0f}, request.volume, request.pitch);
    }
}

// ---- Ambient loops ----

void WorldAudio::OnEntityAdded(Entity& entity)
{
    if (entity.type == EntityType::GameObject) {
        const GameObjectDefinition& definition = static_cast<GameObject&>(entity).GetDefinition();
        AddLoop(entity, definition.ConstantSound, definition.ConstantSoundVolume, definition.ConstantSoundRange);
    } else if (entity.type == EntityType::Effect) {
        const EffectDefinition& definition = static_cast<Effect&>(entity).GetDefinition();
        if (!definition.SpawnSound.empty())
            world_->PlaySoundAt(entity.GetPosition(), 1.0f, definition.SpawnSound, 1.0f);
        AddLoop(entity, definition.ConstantSound, definition.ConstantSoundVolume, definition.ConstantSoundRange);
    }
}

void WorldAudio::AddLoop(const Entity& entity, mapped_const_string_ref cue, float volume, float range)
{
    // Written as negated comparisons so that a NaN volume or range is refused as well. The range
    // must be above zero because it is a divisor later.
    if (cue.empty() || !(volume > 0.0f) || !(range > 0.0f))
        return;
    // An entity that already has a loop keeps it with its running handle. Handle 0 means not
    // playing; the next update starts the sound if it is loud enough.
    loops_.try_emplace(&entity, AmbientLoop{cue, volume, range, 0});
}

// The table is keyed by the entity's address, so the entry must go before the entity does;
// otherwise the next update would read a dead pointer.
void WorldAudio::OnEntityRemoved(Entity& entity)
{
    if (entity.type != EntityType::GameObject && entity.type != EntityType::Effect)
        return;
    const auto it = loops_.find(&entity);
    if (it == loops_.end())
        return;
    if (it->second.handle != 0)
        worldSpace_.Stop(it->second.handle);
    loops_.erase(it);
}

// Stops and forgets all loops. Entities that stay in the World get no loop back from here, since
// entries are added only when an entity is registered.
void WorldAudio::OnEncounterStart()
{
    for (const auto& [entity, loop] : loops_) {
        if (loop.handle != 0)
            worldSpace_.Stop(loop.handle);
    }
    loops_.clear();
}

void WorldAudio::UpdateLoops()
{
    const GameSession* session = world_->gameSession;
    const float factor =
        session != nullptr && session->spaceFlag ? Constants::GetDefault().ConstantSoundsSpaceFactor : 1.0f;
    for (auto& [entity, loop] : loops_) {
        // The map's offset keeps a loop with its ship while the ship docks.
        const fpVector2 position = entity->GetPosition() + world_->GetTileMapOffset(*entity);
        const float t = std::clamp((position - cameraPosition_).Length() / loop.range, 0.0f, 1.0f);
        // The gain falls with the square of the distance: with range 1000, volume 0.8 and factor
        // 1, a loop 500 units away plays at (1 - 0.25) * 0.8 = 0.6, and from 1000 units on at 0.
        const float gain = (1.0f - t * t) * loop.volume * factor;
        const fpVector3 at(position.x, position.y, 0.0f);
        if (gain > kLoopSilentGain) {
            if (loop.handle == 0)
                loop.handle = worldSpace_.Play(loop.cue.str(), 1, at, gain, 1.0f);
            else
                worldSpace_.SetVolumeAndPosition(loop.handle, at, gain);
        } else if (loop.handle != 0) {
            worldSpace_.Stop(loop.handle);
            // Back to 0 so that the loop is started anew, rather than adjusted, once it is loud
            // enough again.
            loop.handle = 0;
        }
    }
}

// ---- Music ----

void WorldAudio::OnCutsceneFinished()
{
    // A cutscene may have used the players: the next update asks for the track again.
    currentTrack_.clear();
}

IMusicPlayer& WorldAudio::Player(std::int32_t index) const
{
    return index == 0 ? *musicPlayer0_ : *musicPlayer1_;
}

void WorldAudio::UpdateMusic(float dt)
{
    GameSession* session = world_->gameSession;
    if (musicPlayer0_ == nullptr || musicPlayer1_ == nullptr || session == nullptr)
        return;
    PlaybackState& request = session->playback;
    const float level = session->musicLevel;
    const bool fading = request.Elapsed < request.FadeTime || request.Flag;

    // 0 marks a clock not yet taken, so this runs on the first update that has a session and both
    // players.
    if (startClock_ == 0.0) {
        startClock_ = session->sessionClock;
        // A crossfade still running from before: the outgoing track goes back on at once.
        if (fading) {
            // currentTrack_ is still empty on a new object, so the incoming track is started below
            // on the next player, while this one carries the outgoing track through the rest of
            // the fade.
            IMusicPlayer& current = Player(selection_->currentMusicIndex);
            if (!request.PreviousTrack.empty()) {
                current.SetTrack(request.PreviousTrack.str());
                current.Play(1, 0.0f);
            } else {
                current.Stop(0.0f);
            }
        }
    }

    bool crossfade = fading;
    // Compared by name, so asking for the track that is already running does not restart it.
    if (request.CurrentTrack.str() != currentTrack_) {
        StartTrack();
        currentTrack_ = request.CurrentTrack.str();
        // A changed track decides afresh: with no fade time it has already replaced the old one in
        // StartTrack, so the volumes are not blended.
        crossfade = request.FadeTime != 0.0f;
    }

    if (crossfade) {
        // While the flag is set, the fade stands still at its present fraction and cannot finish.
        if (!request.Flag)
            request.Elapsed += dt;
        // A fade of 0 with hold set has no fraction: the next track is then at full level.
        const float t = request.FadeTime > 0.0f ? std::clamp(request.Elapsed / request.FadeTime, 0.0f, 1.0f) : 1.0f;
        // With a fade of 2 s, 0.5 s elapsed and level 0.8, t is 0.25: the old track plays at 0.6
        // and the new one at 0.2.
        Player(selection_->currentMusicIndex).SetVolume((1.0f - t) * level, false);
        Player(selection_->nextMusicIndex).SetVolume(level * t, false);
        if (!request.Flag && request.Elapsed >= request.FadeTime) {
            Player(selection_->currentMusicIndex).Stop(0.0f);
            // The swap makes the new track's player the current one. Elapsed has now reached the
            // fade time, so the next update takes the plain branch and does not swap again.
            std::swap(selection_->currentMusicIndex, selection_->nextMusicIndex);
        }
    } else {
        Player(selection_->currentMusicIndex).SetVolume(level, false);
    }

    // When a track played in mode 0 has ended, the session's override is dropped. The grace period
    // keeps a player that has not yet begun to play from being taken for one that has finished.
    if (ToNumber(request.Mode) == 0 && !Player(selection_->currentMusicIndex).IsPlaying() &&
        session->sessionClock > startClock_ + kTrackEndGraceSeconds)
        session->musicOverride.clear();
}

void WorldAudio::StartTrack()
{
    const PlaybackState& request = world_->gameSession->playback;
    const Constants& constants = Constants::GetDefault();
    const bool crossfade = request.FadeTime > 0.0f;
    // With a fade, the new track goes on the next player so that the current one stays audible.
    // Without one, it replaces the track on the current player and the other is stopped.
    IMusicPlayer& target = Player(crossfade ? selection_->nextMusicIndex : selection_->currentMusicIndex);
    IMusicPlayer& other = Player(crossfade ? selection_->currentMusicIndex : selection_->nextMusicIndex);
    if (!request.CurrentTrack.empty())
        target.PlayTrack(request.CurrentTrack.str(), ToNumber(request.Mode), constants.FadeIn);
    else
        target.Stop(constants.FadeOut);
    if (crossfade)
        target.SetVolume(kCrossfadeStartVolume, false);
    else
        other.Stop(constants.FadeOut);
}

std::unique_ptr<IWorldAudio> CreateWorldAudio(GameContext& context, World& world)
{
    return std::make_unique<WorldAudio>(context.musicPlayer0, context.musicPlayer1, context.sounds, world,
                                        context.musicSelection);
}

} // namespace qrn
