#pragma once
// Step kinds that stage an object, a trap or the end of a battle, each carrying a camera move:
// "gameObjectEffect", "teleport", "triggerTrap", "endGame", "newGamePlus", "victory" and
// "selfDestruct".
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/World/Entity.h"

namespace qrn {

// Data never spells these; the words name them in messages only.
#define QRN_GAME_OBJECT_EFFECT_TYPE_WORDS(X)                                                                           \
    X(Nothing, 0, "nothing")                                                                                           \
    X(SpawnObject, 1, "spawn object")                                                                                  \
    X(RemoveObject, 2, "remove object")                                                                                \
    X(ActivateObject, 3, "activate object")                                                                            \
    X(SpawnEffect, 4, "spawn effect")                                                                                  \
    X(Disable, 5, "disable")                                                                                           \
    X(Unlock, 6, "unlock")                                                                                             \
    X(DisableObject, 7, "disable object")
QRN_VOCABULARY(GameObjectEffectType, std::int32_t, QRN_GAME_OBJECT_EFFECT_TYPE_WORDS)

#define QRN_GAME_OBJECT_EFFECT_STATE_WORDS(X)                                                                          \
    X(Waiting, 0, "waiting")                                                                                           \
    X(Acted, 1, "acted")
QRN_VOCABULARY(GameObjectEffectState, std::int32_t, QRN_GAME_OBJECT_EFFECT_STATE_WORDS)

#define QRN_TELEPORT_STATE_WORDS(X)                                                                                    \
    X(Departing, 0, "departing")                                                                                       \
    X(Fading, 1, "fading")                                                                                             \
    X(Arriving, 2, "arriving")                                                                                         \
    X(Arrived, 3, "arrived")
QRN_VOCABULARY(TeleportState, std::int32_t, QRN_TELEPORT_STATE_WORDS)

class SequenceGameObjectEffect : public CameraSequence
{
public:
    CameraMove* GetCameraMove() override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    GameObjectEffectType type = GameObjectEffectType::Nothing;
    // Spawned at camera.to.
    mapped_const_string_ref effectName;
    GameObjectEffectState state = GameObjectEffectState::Waiting;
    Entity::ID target;
    std::string objectName;
    float lingerTime = 0.0f;
    bool noCamera = false;
};

class SequenceTeleport : public CameraSequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    Entity::ID unit;
    // The tile the unit lands on, in world tiles.
    iVector2 tile;
    // Effects spawned at the unit as it vanishes and as it appears; none when empty.
    std::string vanishEffect;
    std::string appearEffect;
    TeleportState state = TeleportState::Departing;
};

class SequenceTriggerTrap : public CameraSequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    Entity::ID trap;
    bool triggered = false;
};

// Saves the base block only; a loaded step is finished, so the next update removes it.
class SequenceEndGame : public CameraSequence
{
public:
    void Load(InputArchive& archive) override;

    bool fired = false;
    float elapsed = 0.0f;
    float duration = 4.0f;
};

// Saves the base block only; a loaded step starts again at phase 0.
class SequenceNewGamePlus : public CameraSequence
{
public:
    std::int32_t phase = 0;
    float elapsed = 0.0f;
    float duration = 6.0f;
};

class SequenceVictory : public CameraSequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    std::string musicName;
    std::string bannerName;
    std::string bannerHeader;
    std::string bannerText;
    float completeTime = 0.0f;
    float fanfareTime = 0.0f;
    float bannerTime = 0.0f;
    float musicTime = 0.0f;
    float musicLevel = 1.0f;
    bool slowMotionPending = false;
};

class SequenceSelfDestruct : public CameraSequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    float elapsed = 0.0f;
    float duration = 4.0f;
    std::int32_t phase = 0;
};

} // namespace qrn
