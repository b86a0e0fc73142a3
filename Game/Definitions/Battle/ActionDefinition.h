#pragma once

#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Framework/Code/Common/Input/InputNames.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// The game modes an action is offered in; "any" and "none" stand alone.
#define QRN_GAME_STATE_MASK_WORDS(X)                                                                                   \
    X(None, 0, "none")                                                                                                 \
    X(Tactics, 1, "tactics")                                                                                           \
    X(Roaming, 2, "roaming")                                                                                           \
    X(Any, -1, "any")
QRN_FLAGS(GameStateMask, int32_t, QRN_GAME_STATE_MASK_WORDS)

// The text trimmed; "any" or "none" alone, else "tactics" and "roaming" joined by ';' or '|'.
GameStateMask ParseGameStateMask(const std::string& text);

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
    InputTriggerMask InputState = InputTriggerMask::Down;
    int32_t Cooldown = 0;
    int32_t UsesPerMission = 0;
    GameStateMask GameState = GameStateMask::Tactics;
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
