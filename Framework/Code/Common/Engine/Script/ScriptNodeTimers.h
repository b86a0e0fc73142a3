/*
 * Both types pair a fixed duration with the seconds still to run, and save both so that a loaded
 * graph continues in the middle of a countdown.
 */
#pragma once
// Nodes that count battle-step time: Delay fires once its countdown ends, Cooldown fires at most
// once per period.
#include "Framework/Code/Common/Engine/Script/ScriptNode.h"

namespace qrn {

class ScriptNodeDelay : public ScriptNode
{
public:
    static constexpr float kDefaultDelaySeconds = 1.0f;

    void ReadProperties(const PropertyMap& properties) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    float GetRemaining() const { return remainingSeconds_; }
    bool IsRunning() const { return running_; }

private:
    float remainingSeconds_ = 0.0f;
    float durationSeconds_ = kDefaultDelaySeconds;
    // Set by a true input and cleared in the pass that outputs true; it keeps the countdown going
    // while the inputs are false.
    bool running_ = false;
};

class ScriptNodeCooldown : public ScriptNode
{
public:
    static constexpr float kDefaultCooldownSeconds = 1.0f;

    void ReadProperties(const PropertyMap& properties) override;
    void Evaluate(ScriptUpdateContext& context) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

private:
    // Zero means ready to fire. The "Start" property can set it above zero, which blocks the node
    // at first.
    float remainingSeconds_ = 0.0f;
    float durationSeconds_ = kDefaultCooldownSeconds;
};

} // namespace qrn
