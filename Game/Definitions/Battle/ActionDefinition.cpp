/*
 * Reads action definitions from XML and parses the game states in which an action is offered. Read
 * first numbers the action and derives its text ids from its name, then applies the field table,
 * and finally reads the damage record and the free-form properties. That order lets explicit
 * values in the element win over the derived ones.
 */
#include "Game/Definitions/Battle/ActionDefinition.h"

#include <atomic>
#include <optional>
#include <string_view>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(ActionDefinition)

namespace {

// Shared by all action reads. The atomic increment gives each read its own number even if several
// threads load at once, until ResetReadCounter starts again from 0.
std::atomic<int32_t> gReadCounter{0};

using D = ActionDefinition;

bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Gives ParseGameStateMask the const char* parameter that the converters in the field table take.
GameStateMask ParseGameStateText(const char* text)
{
    return ParseGameStateMask(text);
}

const FieldRow<D> kFields[] = {
    Field<&D::LocalizedNameId>("LocalizedNameId"),
    Field<&D::LocalizedDescId>("LocalizedDescId"),
    Field<&D::Class>("Class"),
    Field<&D::Type>("Type"),
    Field<&D::LocalizedVerbId>("LocalizedVerbId"),
    Field<&D::Icon>("Icon"),
    Field<&D::AnimationSelect>("AnimationInput", "Select"),
    Field<&D::AnimationPerform>("AnimationInput", "Perform"),
    Field<&D::DisplayDamageDetails>("DisplayDamageDetails"),
    Field<&D::SelectSound>("SelectSound"),
    Field<&D::PerformSound>("PerformSound"),
    Field<&D::PerformEffect>("PerformEffect", "Name"),
    Field<&D::PerformEffectBone>("PerformEffect", "Bone"),
    Field<&D::InputAction>("InputAction"),
    Field<&D::InputState, ParseTriggerMask>("InputAction", "State"),
    Field<&D::Cooldown>("Cooldown"),
    Field<&D::UsesPerMission>("UsesPerMission"),
    Field<&D::Free>("Free"),
    Field<&D::Blocking>("Blocking"),
    Field<&D::Stationary>("Stationary"),
    Field<&D::ApplyDamageBonuses>("ApplyDamageBonuses"),
    Field<&D::AlertsEnemies>("AlertsEnemies"),
    Field<&D::DisplayNameOnPerform>("DisplayNameOnPerform"),
    Field<&D::ShowPathUI>("ShowPathUI"),
    Field<&D::HoldCamera>("HoldCamera"),
    Field<&D::DelayGrayedOut>("HoldCamera", "DelayGrayedOut"),
    Field<&D::IsBaseAction>("IsBaseAction"),
    Field<&D::ShowHealthBars>("ShowHealthBars"),
    Field<&D::HideCancelButton>("HideCancelButton"),
    Field<&D::UseCover>("UseCover"),
    Field<&D::GameState, ParseGameStateText>("GameState"),
};

} // namespace

GameStateMask ParseGameStateMask(const std::string& text)
{
    // The view only narrows its window onto text, so trimming copies nothing. A text of blanks
    // alone ends up empty, and the empty checks keep front and back from being called on it.
    std::string_view trimmed = text;
    while (!trimmed.empty() && IsTrimmed(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && IsTrimmed(trimmed.back()))
        trimmed.remove_suffix(1);
    // The whole text is tried as one word first, which is how "any" yields -1, all bits set. Only
    // then is it split as a list, limited to Tactics and Roaming: "tactics;roaming" gives 1 | 2 =
    // 3, which is not the same value as Any.
    if (const std::optional<GameStateMask> whole = FindWord<GameStateMask>(trimmed))
        return *whole;
    return ParseFlagWords<GameStateMask>(trimmed, ";|", true, GameStateMask::Tactics | GameStateMask::Roaming);
}

ActionDefinition::ActionDefinition()
    : LocalizedVerbId(mapped_const_string_ref::Intern("action_verb_use")),
      SelectSound(mapped_const_string_ref::Intern("action_select"))
{}

void ActionDefinition::ResetReadCounter()
{
    gReadCounter = 0;
}

void ActionDefinition::Read(pugi::xml_node element)
{
    // The old value is taken, so the first read after a reset gets Index 0. The number is used up
    // even if a later step of this read throws.
    Index = gReadCounter++;
    // The localized ids follow the name, not the template.
    LocalizedNameId = mapped_const_string_ref::InternString(std::string("action_") + Name.c_str());
    // An action named "reload" gets "action_reload" and "action_reload_desc". Both are set before
    // ReadFields, so an id given in the element replaces them.
    LocalizedDescId = mapped_const_string_ref::InternString(std::string("action_") + Name.c_str() + "_desc");

    ReadFields(element, *this, kFields);
    if (pugi::xml_node damage = element.child("Damage"))
        DamageInfo::Read(damage, Damage);
    LoadXmlProperties(Properties, element);
}

} // namespace qrn
