#include "Game/Definitions/Battle/PerkDefinition.h"

#include <charconv>
#include <string>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/StringRef.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(PerkDefinition)

namespace {

using P = PerkDefinition;

const FieldRow<P> kFields[] = {
    Field<&P::Icon>("Icon"),
    Field<&P::Class>("Class"),
    Field<&P::Obsolete>("Obsolete"),
    Field<&P::WorldTextDefinition>("WorldTextDefinition"),
    Field<&P::TickTutorial>("TickTutorial"),
    Field<&P::Sound>("Sound"),
    Field<&P::ApplyEffect>("ApplyEffect"),
    Field<&P::ApplyEffectBone>("ApplyEffect", "Bone"),
    Field<&P::AchievementCounter>("AchievementCounter"),
    Field<&P::DisableForTemporaryWeapons>("DisableForTemporaryWeapons"),
    Field<&P::Manual>("Manual"),
    Field<&P::UseModifier>("UseModifier"),
};

// One step list: whole numbers in the 32-bit range, each with an optional sign, separated by ";".
// Empty text gives no steps; anything else that is not such a list is bad data.
std::vector<std::int32_t> ReadStepList(const PerkDefinition& perk, const char* property)
{
    std::vector<std::int32_t> steps;
    const std::string text = perk.Properties.GetString(property, "");
    if (text.empty())
        return steps;
    for (const std::string& piece : SplitString(text, ";")) {
        const char* first = piece.data();
        const char* last = piece.data() + piece.size();
        if (first != last && *first == '+')
            ++first;
        std::int32_t value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        // from_chars takes a "-" but no "+", so "+-1" stays refused.
        if (error != std::errc() || end != last || first == last || (first != piece.data() && *first == '-'))
            ThrowAssertReleaseError(std::string("Perk ") + perk.Name.c_str() + ": " + property + " \"" + text +
                                    "\" is not a list of whole numbers");
        steps.push_back(value);
    }
    return steps;
}

} // namespace

void PerkDefinition::Read(pugi::xml_node element)
{
    // The localized ids follow the perk's own name, never a template's.
    LocalizedNameId = mapped_const_string_ref::InternString(std::string("perk_") + Name.c_str());
    ReadField(element, "LocalizedNameId", nullptr, LocalizedNameId);
    LocalizedDescId = mapped_const_string_ref::InternString(std::string(LocalizedNameId.c_str()) + "_desc");
    ReadField(element, "LocalizedDescId", nullptr, LocalizedDescId);

    ReadFields(element, *this, kFields);
    ActionChange::ReadList(element, ActionChanges);
    LoadXmlProperties(Properties, element);
    ChargeStepDamage = ReadStepList(*this, "ChargeStepDamage");
    ChargeStepHeal = ReadStepList(*this, "ChargeStepHeal");
}

} // namespace qrn
