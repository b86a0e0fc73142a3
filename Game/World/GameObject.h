#pragma once
// An object of the battle world built from a game-object definition: doors, consoles, crates,
// turrets, traps, covers and (through Actor) every unit. Door and Loot are in Door.h.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Containers/UnorderedMap.h"
#include "Framework/Code/Common/Core/BehaviorMachine.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Game/Definitions/Base/VisualInfo.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/World/Entity.h"
#include "Game/World/FadeTimer.h"

namespace qrn {

class TileMapSimulator;

// Who may use an object and how often it was used.
struct InteractionState
{
    bool Active = false;
    bool Enabled = true;
    bool flag = false;
    std::int32_t useCount = 0;
    mapped_const_string_ref requiredFaction;
    mapped_const_string_ref requiredCharacter;

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);
};

// An extra part shown on the rigid character: a unit's weapon or hat.
struct VisualAttachment
{
    mapped_const_string_ref name;
    mapped_const_string_ref bone;
    AttachmentKind kind = AttachmentKind::None;
    // The part of the character it is drawn behind.
    mapped_const_string_ref drawBehindPart;
    VisualInfo visual;
};

using PropertyBag = unordered_map<std::string, Variant>;

class GameObject : public Entity
{
public:
    // kind 1 is an actor; every other object passes 0.
    GameObject(std::int32_t kind, std::shared_ptr<const GameObjectDefinition> definition);
    ~GameObject() override;

    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    bool IsActor() const override { return kind == 1; }

    const GameObjectDefinition& GetDefinition() const;
    // The object's own copy of the definition's visual, made on first request.
    VisualInfo& GetVisualOverride();
    // The override when the object has one, else the definition's visual.
    const VisualInfo& GetVisual() const;
    // 1 in the named state, 0 in another, 2 without a machine or a current state.
    int IsInAnimationState(const std::string& state) const;
    void PlayAnimation(const std::string& name);
    void AddAttachment(const VisualAttachment& attachment);
    void RemoveAttachments(mapped_const_string_ref name);
    // Replaces the attachments of the record's name with the record, where the first of them
    // stood; without one of that name the record is added at the end.
    void SetAttachment(const VisualAttachment& attachment);
    bool IsHostileTarget(const GameObject& other) const;
    // The tile the object stands on; an actor answers from its path.
    virtual iVector2 GetTargetTile() const { return GetTilePosition(); }
    // Whether the object takes part in fights; an actor answers from its own state.
    virtual bool IsInCombat() const { return true; }
    // The cells a unit uses the object from: its own cell when its node lies elsewhere (a hatch
    // hangs below its ladder node), then where the node's links lead (only straight down then).
    // Empty when the object has no node.
    std::vector<iVector2> GetAccessTiles(TileMapSimulator& navigation) const;

    const std::int32_t kind;
    std::shared_ptr<BehaviorMachine> animationMachine;
    float workingValue = 0.0f;
    bool animationStarted = false;
    // Units per second moved in the last step, negative when moving backward; locomotion writes it.
    float movementSpeed = 0.0f;
    fpVector2 direction{1.0f, 0.0f};
    std::int32_t hitPoints = 0;
    bool invulnerable = false;
    bool suppressDestructionSpawn = false;
    bool suppressDestructionFocus = false;
    std::int32_t objectState = 0;
    mapped_const_string_ref faction;
    mapped_const_string_ref armorType;
    PropertyBag properties;
    mapped_const_string_ref editorName;
    float savedValue = 0.0f;
    std::int32_t spawnValue = 0;
    std::int32_t turnsAlive = -1;
    FadeTimer fade;
    bool fadingOut = false;
    float fadeOutLevel = 0.0f;
    float grayedOutAmount = 0.0f;
    std::int32_t trapRound = 0;
    std::int32_t hitpointTriggersFired = 0;
    bool attachmentsChanged = false;
    InteractionState interaction;
    // A shop pedestal whose item was bought in this battle; not saved.
    bool sold = false;
    std::vector<VisualAttachment> attachments;
    // Not saved: seconds the next floating text above the object waits.
    float worldTextTimer = 0.0f;

protected:
    // A unit's composed definition replaces the one it was built with.
    void ReplaceDefinition(std::shared_ptr<const GameObjectDefinition> definition);

private:
    std::shared_ptr<const GameObjectDefinition> m_definition;
    std::optional<VisualInfo> m_visualOverride;
};

} // namespace qrn
