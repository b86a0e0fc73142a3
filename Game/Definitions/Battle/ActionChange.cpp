/*
 * Reads what a perk, utility or modifier changes about actions into an ActionChangeSet. ReadList
 * works on the set it is given, so damage and properties are laid over existing content, while
 * single action changes are built afresh and added only under new names. The two key functions
 * supply the names under which damage is stored and looked up.
 */
#include "Game/Definitions/Battle/ActionChange.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

mapped_const_string_ref DefaultDamageKey()
{
    // Interned once on the first call, which also keeps the key independent of the order in which
    // global objects are constructed.
    static const mapped_const_string_ref key = mapped_const_string_ref::Intern("Default");
    return key;
}

mapped_const_string_ref MeleeDamageKey()
{
    static const mapped_const_string_ref key = mapped_const_string_ref::Intern("Melee");
    return key;
}

namespace {

const FieldRow<ActionChangeSet> kSetFields[] = {
    List<&ActionChangeSet::Actions>("Actions", "Action"),
    List<&ActionChangeSet::WeaponClasses>("WeaponClasses", "WeaponClass"),
};

const FieldRow<ActionChange> kChangeFields[] = {
    Field<&ActionChange::Cooldown>("Cooldown"),
    Field<&ActionChange::UsesPerMission>("UsesPerMission"),
    Field<&ActionChange::LocalizedDescId>("LocalizedDescId"),
};

} // namespace

void ActionChange::ReadList(pugi::xml_node element, ActionChangeSet& set)
{
    ReadFields(element, set, kSetFields);

    // The map entry is created only when the element exists, so a missing key means that no damage
    // of that kind was given.
    if (pugi::xml_node shoot = element.child("ShootDamage"))
        DamageInfo::Read(shoot, set.Damage[DefaultDamageKey()]);
    if (pugi::xml_node melee = element.child("MeleeDamage"))
        DamageInfo::Read(melee, set.Damage[MeleeDamageKey()]);

    LoadXmlProperties(set.Properties, element);

    // Entries already in the set count as first too, because emplace leaves an existing key
    // untouched. A change with a missing or empty action name is skipped, as it could not be
    // looked up.
    for (pugi::xml_node changeElement : element.child("ActionChanges").children("ActionChange")) {
        const char* action = "";
        if (!ReadField(changeElement, "Action", nullptr, action) || !*action)
            continue;
        // Every change starts from defaults, never from a template's entry.
        ActionChange change;
        ReadFields(changeElement, change, kChangeFields);
        if (pugi::xml_node damage = changeElement.child("Damage"))
            DamageInfo::Read(damage, change.Damage);
        // The first change of an action name wins.
        set.ActionChanges.emplace(mapped_const_string_ref::Intern(action), std::move(change));
    }
}

} // namespace qrn
