/*
 * Parses unit actions from XML, along with the two mask formats their fields use. Read numbers the
 * action, derives its text ids from its name, and then lets the field table override them. Game
 * state, damage and the free properties follow. The numbering comes from a counter shared by all
 * actions, so Index depends on the order of reads.
 */
#include "Game/Definitions/ActionDefinition.h"

#include <atomic>
#include <cstring>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(ActionDefinition)

namespace {

// Atomic, so reads on different threads still get different numbers, though their order is then
// not fixed.
std::atomic<int32_t> gReadCounter{0};

// The values are single bits, and "all" is their union: 1 + 2 + 4 + 8 = 15.
const KeywordValue kTriggerMasks[] = {{"down", 1}, {"pressed", 2}, {"released", 4}, {"repeat", 8}, {"all", 15}};

using D = ActionDefinition;

const DefinitionField<D> kFields[] = {
    {"LocalizedNameId", nullptr, &D::LocalizedNameId},
    {"LocalizedDescId", nullptr, &D::LocalizedDescId},
    {"Class", nullptr, &D::Class},
    {"Type", nullptr, &D::Type},
    {"LocalizedVerbId", nullptr, &D::LocalizedVerbId},
    {"Icon", nullptr, &D::Icon},
    {"AnimationInput", "Select", &D::AnimationSelect},
    {"AnimationInput", "Perform", &D::AnimationPerform},
    {"DisplayDamageDetails", nullptr, &D::DisplayDamageDetails},
    {"SelectSound", nullptr, &D::SelectSound},
    {"PerformSound", nullptr, &D::PerformSound},
    {"PerformEffect", "Name", &D::PerformEffect},
    {"PerformEffect", "Bone", &D::PerformEffectBone},
    {"InputAction", nullptr, &D::InputAction},
    {"InputAction", "State", &D::InputState, ParseInputTriggerMask},
    {"Cooldown", nullptr, &D::Cooldown},
    {"UsesPerMission", nullptr, &D::UsesPerMission},
    {"Free", nullptr, &D::Free},
    {"Blocking", nullptr, &D::Blocking},
    {"Stationary", nullptr, &D::Stationary},
    {"ApplyDamageBonuses", nullptr, &D::ApplyDamageBonuses},
    {"AlertsEnemies", nullptr, &D::AlertsEnemies},
    {"DisplayNameOnPerform", nullptr, &D::DisplayNameOnPerform},
    {"ShowPathUI", nullptr, &D::ShowPathUI},
    {"HoldCamera", nullptr, &D::HoldCamera},
    {"HoldCamera", "DelayGrayedOut", &D::DelayGrayedOut},
    {"IsBaseAction", nullptr, &D::IsBaseAction},
    {"ShowHealthBars", nullptr, &D::ShowHealthBars},
    {"HideCancelButton", nullptr, &D::HideCancelButton},
    {"UseCover", nullptr, &D::UseCover},
};

bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Adapts the string version to the parser signature that takes a C string. The text must not be
// null, since a std::string is built from it.
int32_t ParseGameStateText(const char* text)
{
    return ParseGameStateMask(text);
}

} // namespace

int32_t ParseInputTriggerMask(const char* text)
{
    return ParseKeyword(text, kTriggerMasks, 1);
}

// Outer blanks are cut first because "any" and "none" are compared whole. For example, " any "
// becomes "any" and gives -1, while "tactics;roaming" gives 1 + 2 = 3.
int32_t ParseGameStateMask(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    // For text of blanks alone, begin has already reached end, so this loop stops at once and the
    // length below is 0, not negative.
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    const std::string trimmed = text.substr(begin, end - begin);
    // -1 has all bits set, so it overlaps any nonzero mode mask. It is handled here because the
    // flag table has no such word.
    if (trimmed == "any")
        return -1;
    if (trimmed == "none")
        return 0;
    static const KeywordValue kModes[] = {{"tactics", 1}, {"roaming", 2}};
    return ParseFlagWords(trimmed.c_str(), kModes);
}

// Both members are also in kFields, so the XML can replace these starting values.
ActionDefinition::ActionDefinition()
    : LocalizedVerbId(mapped_const_string_ref::Intern("action_verb_use"))
    , SelectSound(mapped_const_string_ref::Intern("action_select"))
{
}

// The next read gets 0 again, so its Index can equal that of an action read earlier.
void ActionDefinition::ResetReadCounter()
{
    gReadCounter = 0;
}

// Name must be set before this call, as the text ids are built from it: "reload" gives
// "action_reload" and "action_reload_desc".
void ActionDefinition::Read(pugi::xml_node element)
{
    // The old value is taken, so the first action gets 0. Reading the same definition again uses
    // up another number.
    Index = gReadCounter++;
    // The localized ids follow the name, not the template.
    LocalizedNameId = mapped_const_string_ref::InternString(std::string("action_") + Name.c_str());
    LocalizedDescId = mapped_const_string_ref::InternString(std::string("action_") + Name.c_str() + "_desc");

    // Runs after the ids are derived, because the table also holds LocalizedNameId and
    // LocalizedDescId; the other way round, ids given in the XML would be lost.
    ReadFields<ActionDefinition>(element, *this, kFields);
    ReadField(element, "GameState", nullptr, GameState, ParseGameStateText);
    if (pugi::xml_node damage = element.child("Damage"))
        DamageInfo::Read(damage, Damage);
    LoadXmlProperties(Properties, element);
}

} // namespace qrn
