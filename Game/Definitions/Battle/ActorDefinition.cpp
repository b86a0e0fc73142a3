/*
 * Builds actor definitions: constructor defaults first, then XML data, then a rule that picks the
 * hat variant matching the actor's art folder. The constructor puts both damage kinds into the
 * map, and Read, DefaultDamage and MeleeDamage rely on those entries. Resolve is a separate later
 * step that checks weapon names against the weapon table, so that table must be filled before it
 * runs.
 */
#include "Game/Definitions/Battle/ActorDefinition.h"

#include <cstring>
#include <string>
#include <utility>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/Hash.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/WeaponDefinition.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(ActorDefinition)

namespace {

using A = ActorDefinition;

// These rows are read before the damage elements and those of kFields after them. Hat and
// IgnoreTerritory are filled here, and ApplyHatRule needs both.
const FieldRow<A> kFieldsBeforeDamage[] = {
    Field<&A::SkipIntro>("SkipIntro"),
    Field<&A::Weapon>("Weapon"),
    Field<&A::WeaponSecondary>("WeaponSecondary"),
    Field<&A::WeaponDrawBehindPart>("Weapon", "DrawBehindPart"),
    Field<&A::RotateBone>("SimpleAim", "RotateBone"),
    Field<&A::AngleBarrier>("SimpleAim", "AngleBarrier"),
    Field<&A::AimHoldDelay>("AimHoldDelay"),
    Field<&A::AttackPostDelay>("AttackPostDelay"),
    Field<&A::Hat>("Hat"),
    Field<&A::HatDrawBehindPart>("Hat", "DrawBehindPart"),
    Field<&A::IgnoreTerritory>("Hat", "IgnoreTerritory"),
    Field<&A::RareHatGroup>("RareHatGroup"),
    List<&A::WeaponClasses>("WeaponClasses", "WeaponClass"),
};

const FieldRow<A> kFields[] = {
    IntegerList<&A::WeaponDamageOverride>("WeaponDamageOverride"),
    IntegerList<&A::MeleeDamageOverride>("MeleeDamageOverride"),
    Field<&A::MeleeBone>("MeleeAttack", "Bone"),
    Field<&A::MeleeForce>("MeleeAttack", "Force"),
    Field<&A::MeleeDelay>("MeleeAttack", "Delay"),
    Field<&A::MeleeSound>("MeleeSound"),
    Field<&A::DodgeMelee>("DodgeMelee"),
    Field<&A::MeleeReturnDamage>("MeleeReturnDamage"),
    Field<&A::InCoverCollisionBox>("InCoverCollisionBox"),
    Field<&A::ActionsPerTurn>("ActionsPerTurn"),
    Field<&A::JumpHeight>("JumpHeight"),
    Field<&A::WalkDistance>("WalkDistance"),
    Field<&A::RunDistance>("RunDistance"),
    Field<&A::WalkSpeed>("WalkSpeed"),
    Field<&A::ClimbSpeed>("ClimbSpeed"),
    Field<&A::CanApplyModifiers>("CanApplyModifiers"),
    Field<&A::CanPostCharge>("CanPostCharge"),
    Field<&A::AimShakeAmplitude>("AimShake", "Amplitude"),
    Field<&A::AimShakeFrequency>("AimShake", "Frequency"),
    Field<&A::GuardCrouch>("GuardCrouch"),
    Field<&A::GuardCameraFocus>("GuardCameraFocus"),
    Field<&A::RenderPriorityWhenCurrent>("RenderPriorityWhenCurrent"),
    Field<&A::OnAlertConversation>("OnAlertConversation"),
    Field<&A::ExpMultiplier>("ExpMultiplier"),
    Field<&A::ShieldRangeMultiplier>("Shield", "RangeMultiplier"),
    Field<&A::ShieldModifier>("Shield", "Modifier"),
    Field<&A::DamageShrug>("DamageShrug"),
    Field<&A::HurtMultiplier>("HurtMultiplier"),
    Field<&A::VisualFakeHitPoints>("VisualFakeHitPoints"),
    Field<&A::VisualFakeHitPointsValue>("VisualFakeHitPoints", "Value"),
    Field<&A::BlockAlert>("BlockAlert"),
    Field<&A::ActivateOnAlert>("ActivateOnAlert"),
    Field<&A::CanTakeCover>("CanTakeCover"),
    Field<&A::CanSprint>("CanSprint"),
    Field<&A::BlocksPath>("BlocksPath"),
    Field<&A::CanIgnoreNearbyCover>("CanIgnoreNearbyCover"),
    Field<&A::PathBlock>("PathBlock"),
    Field<&A::AI>("AI"),
    Field<&A::MaxSpawnCountTotal>("MaxSpawnCount", "Total"),
    Field<&A::MaxSpawnCountPerParent>("MaxSpawnCount", "PerParent"),
    Field<&A::LandingSound>("LandingSound"),
    Field<&A::HeavyLandingSound>("HeavyLandingSound"),
    Field<&A::EndAimSound>("EndAimSound"),
    Field<&A::EnterCoverSound>("EnterCoverSound"),
    Field<&A::LeaveCoverSound>("LeaveCoverSound"),
    Field<&A::HatHitSound>("HatHitSound"),
    Field<&A::WalkSound>("WalkSound"),
    Field<&A::ClimbSound>("ClimbSound"),
    Map<&A::Barks>("Barks", "Bark", "Type"),
    List<&A::Actions>("Actions", "Action"),
    Field<&A::EffectScale>("EffectScale"),
};

} // namespace

ActorDefinition::ActorDefinition()
    : HatDrawBehindPart(mapped_const_string_ref::Intern("UpperArm.R")),
      MeleeBone(mapped_const_string_ref::Intern("Hand.R")), ShieldModifier(mapped_const_string_ref::Intern("shielded"))
{
    // The member and its type share a name. Before :: the compiler looks only for types and
    // namespaces, so the right side finds the type.
    CollisionType = CollisionType::Actor;
    // The bucket count influences the order in which an unordered_map is walked, so changing it
    // can reorder loops over Damage or Barks.
    Damage.rehash(kInitialHashBuckets);
    Barks.rehash(kInitialHashBuckets);
    // Both kinds must exist from construction on, because DefaultDamage and MeleeDamage look them
    // up with at, which throws on a missing key.
    Damage[DefaultDamageKey()] = DamageInfo();
    DamageInfo& melee = Damage[MeleeDamageKey()];
    // The damage type is the key "Melee" while the material below is the lower-case "melee"; they
    // are two different strings and must not be swapped.
    melee.DamageType = MeleeDamageKey();
    melee.DamageMaterialType = mapped_const_string_ref::Intern("melee");
}

const DamageInfo& ActorDefinition::DefaultDamage() const
{
    // The method is const, so operator[], which may insert, is not available here.
    return Damage.at(DefaultDamageKey());
}

const DamageInfo& ActorDefinition::MeleeDamage() const
{
    return Damage.at(MeleeDamageKey());
}

void ActorDefinition::Resolve()
{
    GameObjectDefinition::Resolve();
    // Each pair deduces its first member as const char*, despite the differing literal lengths.
    // That gives both pairs one type, as the braced list requires. The field name travels along so
    // the error can say which of the two names is wrong.
    for (const auto& [field, weapon] : {std::pair{"Weapon", Weapon}, std::pair{"WeaponSecondary", WeaponSecondary}}) {
        // An empty name passes, as it means the actor has no weapon in that slot.
        if (!weapon.empty() && !TableOf<WeaponDefinition>().Contains(weapon.c_str()))
            ThrowAssertReleaseError(std::string(field) + " '" + weapon.str() + "' names no Weapon definition");
    }
}

// The base class reads first and ApplyHatRule runs last. The rule needs the final Hat and
// IgnoreTerritory as well as Abstract and Visuals, which no table here fills.
void ActorDefinition::Read(pugi::xml_node element)
{
    GameObjectDefinition::Read(element);

    ReadFields<ActorDefinition>(element, *this, kFieldsBeforeDamage);
    // Damage is read onto the entry already in the map, so melee damage starts from the type and
    // material set by the constructor.
    if (pugi::xml_node shoot = element.child("ShootDamage"))
        DamageInfo::Read(shoot, Damage[DefaultDamageKey()]);
    if (pugi::xml_node melee = element.child("MeleeDamage"))
        DamageInfo::Read(melee, Damage[MeleeDamageKey()]);
    ReadFields<ActorDefinition>(element, *this, kFields);

    ApplyHatRule();
}

// A hat of a unit drawn from "Characters/<Folder>/..." is that folder's variant of the hat.
void ActorDefinition::ApplyHatRule()
{
    static constexpr char kPrefix[] = "Characters/";
    // sizeof counts the terminating zero, so 12 - 1 leaves the 11 characters that must match.
    static constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;
    // An abstract definition keeps the plain hat name, so that a definition starting from it can
    // still receive the variant of its own folder.
    if (Abstract || Hat.empty() || IgnoreTerritory)
        return;
    const char* rigid = Visuals.RigidCharacter.c_str();
    if (std::strncmp(rigid, kPrefix, kPrefixLength) != 0)
        return;
    const char* folderBegin = rigid + kPrefixLength;
    const char* slash = std::strchr(folderBegin, '/');
    // The folder runs up to the next slash, or to the end if there is none:
    // "Characters/Navy/Sailor" and "Characters/Navy" both give "Navy".
    const std::string folder = slash ? std::string(folderBegin, slash) : std::string(folderBegin);
    // Units in the Common folder have no variant of their own, so the hat name stands as written.
    if (folder == "Common")
        return;
    // Prevents a doubled prefix: with folder "Navy", the hat "Navy_Cap" is left alone. The
    // underscore is not part of the test, so "NavyCap" is left alone too. An empty folder name
    // compares zero characters, which counts as a match, and the hat stays unchanged.
    if (std::strncmp(Hat.c_str(), folder.c_str(), folder.size()) == 0)
        return;
    // "Cap" becomes "Navy_Cap". The new name begins with the folder, so applying the rule again
    // would change nothing.
    Hat = mapped_const_string_ref::InternString(folder + "_" + Hat.c_str());
}

} // namespace qrn
