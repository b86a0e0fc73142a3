#pragma once
// Game script nodes whose work lasts over several evaluations (a conversation, a card, a camera
// move or shake, a forced move, an input freeze, the wait for control). Each decides itself when
// its callback runs and outputs true once per run; the run's state is saved with the node.
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Script/ScriptNodeBlocks.h"
#include "Game/Script/ScriptNodeWithCallback.h"

namespace qrn {

#define QRN_CAMERA_TARGET_STATE_WORDS(X)                                                                               \
    X(Idle, 0, nullptr)                                                                                                \
    X(MovingToTarget, 1, nullptr)                                                                                      \
    X(Returning, 2, nullptr)                                                                                           \
    X(Finished, 3, nullptr)
QRN_VOCABULARY(CameraTargetState, std::int32_t, QRN_CAMERA_TARGET_STATE_WORDS)

#define QRN_CAMERA_RETURN_STATE_WORDS(X)                                                                               \
    X(Idle, 0, nullptr)                                                                                                \
    X(Returning, 1, nullptr)                                                                                           \
    X(Finished, 2, nullptr)
QRN_VOCABULARY(CameraReturnState, std::int32_t, QRN_CAMERA_RETURN_STATE_WORDS)

#define QRN_FORCE_MOVE_STATE_WORDS(X)                                                                                  \
    X(Idle, 0, nullptr)                                                                                                \
    X(Requested, 1, nullptr)                                                                                           \
    X(Moving, 2, nullptr)                                                                                              \
    X(Finished, 3, nullptr)
QRN_VOCABULARY(ForceMoveState, std::int32_t, QRN_FORCE_MOVE_STATE_WORDS)

class ScriptNodeConversation : public ScriptNode_WithCallback
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    // A true input restarts the conversation; while it runs or waits the callback keeps polling.
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    bool started = false;
    bool waiting = false; // for the sequence queue to fall idle
    std::string conversationName;
};

class ScriptNodeShowCard : public ScriptNode_WithCallback
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    std::string card;
    bool showing = false;
};

class ScriptNodeCameraTarget : public ScriptNode_WithCallback
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Bind(Entity& target, const ScriptConnectionDescription& connection) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    // Fails with "Invalid ScriptNodeCameraTarget state" for a state that is not declared.
    void Load(InputArchive& archive) override;

    CameraTargetState state = CameraTargetState::Idle;
    float duration = 1.0f; // s, the move to the target
    float waitTime = 1.0f; // s, held at the target
    bool returnAfter = true;
    bool triggerAtTarget = false;
    ScriptTargetId target;
    EasingType movement = EasingType::SmoothStep;
    // The run's true output was given.
    bool reported = false;
};

class ScriptNodeCameraReturn : public ScriptNode_WithCallback
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    // Fails with "Invalid ScriptNodeCameraReturn state" for a state that is not declared.
    void Load(InputArchive& archive) override;

    CameraReturnState state = CameraReturnState::Idle;
    float duration = 1.0f; // s
    bool triggerAfter = false;
    EasingType movement = EasingType::SmoothStep;
    bool reported = false;
};

class ScriptNodeCameraShake : public ScriptNode_WithCallback
{
public:
    static constexpr float kIdle = -1.0f;

    void ReadProperties(const PropertyMap& properties) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    // s; kIdle while no shake runs, 0 when one has just ended.
    float remainingTime = kIdle;
    float strength = 10.0f;
    float duration = 2.0f; // s
    EasingType interpolation = EasingType::Linear;
};

// Runs once per node: a finished node outputs false for good.
class ScriptNodeForceMove : public ScriptNode_WithCallback
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Bind(Entity& target, const ScriptConnectionDescription& connection) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    // Fails with "Invalid ScriptNodeForceMove state" for a state that is not declared.
    void Load(InputArchive& archive) override;

    ForceMoveState state = ForceMoveState::Idle;
    std::string tutorial;  // hint shown while the move is pending
    ScriptTargetId target; // the destination shape
};

// With a duration of 0 the freeze stays until something lifts it; a new trigger while active
// restarts the time.
class ScriptNodeFreezeInput : public ScriptNode_CallbackOnAnyTrueInput
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    bool freezeCamera = true;
    float duration = 0.0f; // s
    bool active = false;
    float remainingTime = 0.0f; // s
};

class ScriptNodeAwaitControl : public ScriptNode_CallbackOnAnyTrueInput
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    bool waiting = false;
};

} // namespace qrn
