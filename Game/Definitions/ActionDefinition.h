#pragma once

#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Game/Definitions/DamageInfo.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// Game-mode mask: "tactics" 1, "roaming" 2 joined by ';' or '|'; "any" -1, "none" 0.
int32_t ParseGameStateMask(const std::string& text);
// Trigger mask of an input state: "down" 1, "pressed" 2, "released" 4, "repeat" 8, "all" 15; else 1.
int32_t ParseInputTriggerMask(const char* text);

// One kind of unit action: its class, texts, animations, sounds, input, limits and damage.
class ActionDefinition : public DefinitionBase_AutoDecl<ActionDefinition>, public DefinitionLookup<ActionDefinition>
{
public:
    ActionDefinition();

    mapped_const_string_ref LocalizedNameId;
    mapped_const_string_ref LocalizedDescId;
    mapped_const_string_ref Class;
    mapped_const_string_ref LocalizedVerbId;
    mapped_const_string_ref Type;
    mapped_const_string_ref Icon;
    mapped_const_string_ref AnimationSelect;
    mapped_const_string_ref AnimationPerform;
    mapped_const_string_ref DisplayDamageDetails;
    mapped_const_string_ref SelectSound;
    mapped_const_string_ref PerformSound;
    mapped_const_string_ref PerformEffect;
    mapped_const_string_ref PerformEffectBone;
    mapped_const_string_ref InputAction;
    int32_t InputState = 1;
    int32_t Cooldown = 0;
    int32_t UsesPerMission = 0;
    int32_t GameState = 1;
    float HoldCamera = 0.5f;
    bool DelayGrayedOut = false;
    bool Free = false;
    bool Blocking = true;
    bool Stationary = false;
    bool ApplyDamageBonuses = false;
    bool AlertsEnemies = false;
    bool DisplayNameOnPerform = true;
    bool ShowPathUI = false;
    bool IsBaseAction = false;
    bool ShowHealthBars = false;
    bool HideCancelButton = false;
    bool UseCover = false;
    int32_t Index = 0; // how many action reads came before this one
    DamageInfo Damage;
    PropertyMap Properties;

    void Read(pugi::xml_node element) override;

    // For tests: restarts the read counter behind Index.
    static void ResetReadCounter();
};

QRN_DECLARE_DEFINITION_TABLE(ActionDefinition);

// The action of a name that the data guarantees, under the name the action code calls it by.
inline constexpr auto GetActionByName = &ActionDefinition::Get;

} // namespace qrn
