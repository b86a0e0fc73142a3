#pragma once
// Step kinds that stage a unit or a group on screen, each carrying the camera move its runner waits
// on: "actorEffect", "camera", "enemyIntro", "evacIntro", "spawn", "conversation" and "objective".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Battle/Sequence.h"
#include "Game/World/Entity.h"

namespace qrn {

struct DialogDefinition;

// Data never spells these; the words name them in messages only.
#define QRN_ACTOR_EFFECT_STATE_WORDS(X)                                                                                \
    X(WaitingForCamera, 0, "waiting for camera")                                                                       \
    X(Applied, 1, "applied")
QRN_VOCABULARY(ActorEffectState, std::int32_t, QRN_ACTOR_EFFECT_STATE_WORDS)

#define QRN_SPAWN_STATE_WORDS(X)                                                                                       \
    X(Before, 0, "before")                                                                                             \
    X(Spawning, 1, "spawning")                                                                                         \
    X(Spawned, 2, "spawned")
QRN_VOCABULARY(SpawnState, std::int32_t, QRN_SPAWN_STATE_WORDS)

#define QRN_CONVERSATION_POST_TRIGGER_WORDS(X)                                                                         \
    X(None, 0, nullptr)                                                                                                \
    X(EvacuationEnd, 1, nullptr)                                                                                       \
    X(Recruit, 2, nullptr)
QRN_VOCABULARY(ConversationPostTrigger, std::int32_t, QRN_CONVERSATION_POST_TRIGGER_WORDS)

#define QRN_OBJECTIVE_MODE_WORDS(X)                                                                                    \
    X(Update, 0, "update")                                                                                             \
    X(Completion, 1, "completion")
QRN_VOCABULARY(ObjectiveMode, std::int32_t, QRN_OBJECTIVE_MODE_WORDS)

// A step whose camera move is its `camera` field.
class CameraSequence : public Sequence
{
public:
    CameraMove* GetCameraMove() override;

    CameraMove camera;
};

class SequenceActorEffect : public CameraSequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    Entity::ID unit;
    ActorEffectState state = ActorEffectState::WaitingForCamera;
    // Change of the unit's hit points.
    std::int32_t value = 0;
    std::string name;
    std::string worldText;
    std::string worldTextArg;
    std::string sound;
    bool spawnChildren = false;
    std::string popup;
    // The open tutorial popup, typed by the presentation above; not saved.
    std::shared_ptr<void> popupHandle;
};

class SequenceCamera : public CameraSequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;
};

class SequenceEnemyIntro : public CameraSequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    std::vector<Entity::ID> units;
};

class SequenceEvacIntro : public CameraSequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    bool activated = false;
    Entity::ID unit;
};

class SequenceSpawn : public CameraSequence
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    Entity::ID spawner;
    std::vector<Entity::ID> units;
    SpawnState state = SpawnState::Before;
};

class SequenceConversation : public CameraSequence
{
public:
    // None until the runner has built the lines.
    CameraMove* GetCameraMove() override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    // The dialogs chosen when the step first runs; not saved, like the run state below (a loaded
    // step chooses again).
    std::vector<std::shared_ptr<DialogDefinition>> lines;
    // The current dialog and its line; -1 before the start.
    std::int32_t entryIndex = -1;
    std::int32_t lineIndex = -1;
    mapped_const_string_ref name;
    // The unit speaking the current line (0 for none) and its faction, for the dialogue box.
    Entity::ID speaker;
    std::string speakerFaction;
    // The speaker panel may show: set as the conversation begins unless the space map is open.
    bool shown = false;
    // Advance was pressed while the box was closed: the next line shows whole at once.
    bool earlyAdvance = false;
    // Keeps the box closed for a frame while the activating unit steps up; saved.
    bool actionHold = false;
    // Requests a save at the end of a conversation without a post trigger; not saved.
    bool saveAfter = false;
    ConversationPostTrigger postTrigger = ConversationPostTrigger::None;
};

class SequenceObjective : public CameraSequence
{
public:
    CameraMove* GetCameraMove() override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    ObjectiveMode mode = ObjectiveMode::Update;
    float timer = 0.0f;
    bool noCamera = false;
    bool announce = false;
};

} // namespace qrn
