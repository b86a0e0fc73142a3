#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/Battle/ActionChange.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// When a modifier is removed; the empty text and any other word are None.
#define QRN_MODIFIER_REMOVE_TIME_WORDS(X)                                                                              \
    X(None, 0, nullptr)                                                                                                \
    X(TurnStart, 1, "turn_start")                                                                                      \
    X(ActorDone, 2, "actor_done")                                                                                      \
    X(TurnEnd, 3, "turn_end")
QRN_VOCABULARY(ModifierRemoveTime, int32_t, QRN_MODIFIER_REMOVE_TIME_WORDS)

ModifierRemoveTime ParseModifierTrigger(const char* text);

// The moments of a unit's turn at which a modifier's event properties apply.
enum class ModifierEvent : int32_t
{
    ActorDone = 0,
    MoveDone = 1,
};

struct ModifierEffect
{
    mapped_const_string_ref Effect;
    mapped_const_string_ref Bone;
};

// A status a unit carries for some rounds.
class ModifierDefinition : public DefinitionBase_AutoDecl<ModifierDefinition>
{
public:
    mapped_const_string_ref LocalizedNameId;
    mapped_const_string_ref Icon;
    mapped_const_string_ref WorldTextDefinition;
    mapped_const_string_ref Animation;
    std::vector<ModifierEffect> OngoingEffects;
    int32_t RoundsActive = 0;
    int32_t MaxStack = 0;
    mapped_const_string_ref RemoveOnActionSelected; // an action type or "any"
    mapped_const_string_ref RemoveOnActionDone;     // an action type or "any"
    mapped_const_string_ref TickTutorial;
    mapped_const_string_ref ActivateTutorial;
    bool ActivateTutorialInstantly = false;
    ModifierRemoveTime RemoveTime = ModifierRemoveTime::None;
    bool DisableMove = false;
    bool DisableAction = false;
    bool DisableCover = false;
    bool WorldTextOnAttack = false;
    bool WorldTextOnAdded = true;
    ActionChangeSet ActionChanges;
    std::unordered_map<ModifierEvent, PropertyMap> EventProperties;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(ModifierDefinition);

} // namespace qrn
