#pragma once
// Game script nodes that poll the battle: each is a source node and runs its callback on every
// update. The fields are what the callbacks read and keep between updates.
#include <cstdint>
#include <string>

#include "Game/Script/ScriptNodeBlocks.h"
#include "Game/Script/ScriptNodeWithCallback.h"

namespace qrn {

// The base of the polling nodes: reading properties makes the node a source node.
class ScriptNode_PollingCondition : public ScriptNode_CallbackAlways
{
public:
    void ReadProperties(const PropertyMap& properties) override;
};

class ScriptNodeOnActivate : public ScriptNode_PollingCondition
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    // Activations before the Bind do not fire the node.
    void Bind(Entity& target, const ScriptConnectionDescription& connection) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    // 0 fires without limit, n > 0 fires n more times, -1 never again.
    std::int32_t triggerCount = 0;
    ScriptTargetId target;
    std::int32_t lastActivationCount = 0;
};

class ScriptNodeOnEnter : public ScriptNode_PollingCondition
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Bind(Entity& target, const ScriptConnectionDescription& connection) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    std::int32_t triggerCount = 0;
    // Set: true while a unit is inside; clear: true once per entry into the empty area.
    bool inArea = false;
    ScriptTargetId target; // an area
    bool entered = false;
};

class ScriptNodeOnScreen : public ScriptNode_PollingCondition
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Bind(Entity& target, const ScriptConnectionDescription& connection) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    bool ignoreFog = true;
    ScriptTargetId target;
};

class ScriptNodeOnDamaged : public ScriptNode_PollingCondition
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Bind(Entity& target, const ScriptConnectionDescription& connection) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    // Once true the node stays false.
    bool fired = false;
    ScriptTargetId target;
    // Threshold of hit points over their maximum.
    float hitPointFraction = 0.0f;
};

class ScriptNodeIsAiming : public ScriptNode_PollingCondition
{};

class ScriptNodeIsFacing : public ScriptNode_PollingCondition
{
public:
    void Bind(Entity& target, const ScriptConnectionDescription& connection) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    ScriptTargetId target;
};

class ScriptNodeIsTouchOrMouse : public ScriptNode_PollingCondition
{};

class ScriptNodeHasRecruited : public ScriptNode_PollingCondition
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    std::string crew;
};

class ScriptNodeIsInputFrozen : public ScriptNode_PollingCondition
{};

} // namespace qrn
