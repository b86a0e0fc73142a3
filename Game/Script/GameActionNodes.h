#pragma once
// Game script nodes that act once each time a true value reaches one of their inputs. The fields
// are the designer's properties and target ids that the callbacks use.
#include <cstdint>
#include <string>

#include "Game/Script/ScriptNodeBlocks.h"
#include "Game/Script/ScriptNodeWithCallback.h"

namespace qrn {

// The base of the nodes that act on one world entity: Bind keeps its id, the last one bound wins.
class ScriptNode_ActionOnTarget : public ScriptNode_CallbackOnAnyTrueInput
{
public:
    void Bind(Entity& target, const ScriptConnectionDescription& connection) override;

    ScriptTargetId target;
};

// The base of the target nodes that write the id alone.
class ScriptNode_TargetOnlyAction : public ScriptNode_ActionOnTarget
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;
};

class ScriptNodeActivate : public ScriptNode_TargetOnlyAction
{};

// Recruits the target unit into the crew.
class ScriptNodeCrew : public ScriptNode_TargetOnlyAction
{};

// Sets the target object's skip flag.
class ScriptNodeSkipIntro : public ScriptNode_TargetOnlyAction
{};

// Enables or disables the target's interaction; silent skips the object's sound.
class ScriptNodeSetEnabled : public ScriptNode_ActionOnTarget
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    bool silent = false;
};

class ScriptNodeEnable : public ScriptNodeSetEnabled
{};

class ScriptNodeDisable : public ScriptNodeSetEnabled
{};

class ScriptNodeSetActivationBlock : public ScriptNode_ActionOnTarget
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    bool block = true;
};

class ScriptNodeAlarm : public ScriptNode_CallbackOnAnyTrueInput
{};

class ScriptNodeEndTurn : public ScriptNode_CallbackOnAnyTrueInput
{};

class ScriptNodeUnfreezeInput : public ScriptNode_CallbackOnAnyTrueInput
{};

class ScriptNodeSpawn : public ScriptNode_ActionOnTarget
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    // An object, actor or effect name; spawned at the target place.
    std::string type;
    bool settle = true;
    bool alert = true;
};

// The base of the action nodes that keep one text property and write it alone.
class ScriptNode_TextAction : public ScriptNode_CallbackOnAnyTrueInput
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    std::string text;

protected:
    void ReadText(const PropertyMap& properties, const char* name);
};

class ScriptNodeSpeak : public ScriptNode_TextAction
{
public:
    // The localization key of the line.
    void ReadProperties(const PropertyMap& properties) override;
};

class ScriptNodeTutorial : public ScriptNode_TextAction
{
public:
    void ReadProperties(const PropertyMap& properties) override;
};

class ScriptNodeMusic : public ScriptNode_TextAction
{
public:
    void ReadProperties(const PropertyMap& properties) override;
};

class ScriptNodeObjectiveDone : public ScriptNode_TextAction
{
public:
    // The script objective's name.
    void ReadProperties(const PropertyMap& properties) override;
};

// Moves a unit (an actor target) to a shape (a shape-object target), whatever the order of the
// two connections; other targets are ignored.
class ScriptNodeMoveTo : public ScriptNode_CallbackOnAnyTrueInput
{
public:
    void Bind(Entity& target, const ScriptConnectionDescription& connection) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    ScriptTargetId unit;
    ScriptTargetId destination;
};

class ScriptNodeTutorialButtons : public ScriptNode_CallbackOnAnyTrueInput
{
public:
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;
};

class ScriptNodeTutorialLocator : public ScriptNode_ActionOnTarget
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    std::string tutorial;
};

class ScriptNodeShowIndicator : public ScriptNode_CallbackOnAnyTrueInput
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    std::string action;
    std::string text; // localization key
};

class ScriptNodeShowBanner : public ScriptNode_CallbackOnAnyTrueInput
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    std::string header; // localization key
    std::string text;   // localization key
    std::string banner;
};

// Suppresses the unit action with the flag set, restores it with the flag clear.
class ScriptNodeSuppressAction : public ScriptNode_CallbackOnAnyTrueInput
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    std::string action;
    bool suppress = true;
};

class ScriptNodeSound : public ScriptNode_ActionOnTarget
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    std::string sound;
    float volume = 1.0f;
    float pitch = 1.0f;
};

class ScriptNodeSetAnimation : public ScriptNode_ActionOnTarget
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    std::string animation; // empty plays nothing
};

class ScriptNodeOnNewRound : public ScriptNode_CallbackOnAnyTrueInput
{
public:
    void ReadProperties(const PropertyMap& properties) override;
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;

    // The World's round when the callback last ran; -1 makes its first call only record the round.
    std::int32_t lastRound = kNoRound;
    static constexpr std::int32_t kNoRound = -1;
};

} // namespace qrn
