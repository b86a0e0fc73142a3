/*
 * Reads a unit's definition on top of the general object definition: weapons, hat, damage,
 * movement, sounds, barks and actions. The constructor creates the default and melee damage
 * entries, which the two damage getters rely on and Read refines in place. Scalar fields come from
 * two tables, with the name and number lists read between and after them. The hat rule comes last,
 * since it combines several values that must already be read.
 */
#include "Game/Definitions/ActorDefinition.h"

#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(ActorDefinition)

namespace {

// The values are bits, so words combine: "door_closed" with "enemy" gives 1 + 16 = 17. "ladder"
// and "ladder_step" share bit 32 and cannot be told apart afterwards, and no word sets bit 4.
const KeywordValue kPathBlocks[] = {
    {"none", 0}, {"door_closed", 1}, {"door_locked", 2}, {"fow", 8}, {"enemy", 16},
    {"ladder", 32}, {"ladder_step", 32}, {"fall", 64}, {"air", 128},
};

using A = ActorDefinition;

// An element can have several rows: "Weapon" and "Hat" fill one member without an attribute name
// and others from named attributes.
const DefinitionField<A> kFieldsBeforeLists[] = {
    {"SkipIntro", nullptr, &A::SkipIntro},
    {"Weapon", nullptr, &A::Weapon},
    {"WeaponSecondary", nullptr, &A::WeaponSecondary},
    {"Weapon", "DrawBehindPart", &A::WeaponDrawBehindPart},
    {"SimpleAim", "RotateBone", &A::RotateBone},
    {"SimpleAim", "AngleBarrier", &A::AngleBarrier},
    {"AimHoldDelay", nullptr, &A::AimHoldDelay},
    {"AttackPostDelay", nullptr, &A::AttackPostDelay},
    {"Hat", nullptr, &A::Hat},
    {"Hat", "DrawBehindPart", &A::HatDrawBehindPart},
    {"Hat", "IgnoreTerritory", &A::IgnoreTerritory},
    {"RareHatGroup", nullptr, &A::RareHatGroup},
};

const DefinitionField<A> kFields[] = {
    {"MeleeAttack", "Bone", &A::MeleeBone},
    {"MeleeAttack", "Force", &A::MeleeForce},
    {"MeleeAttack", "Delay", &A::MeleeDelay},
    {"MeleeSound", nullptr, &A::MeleeSound},
    {"DodgeMelee", nullptr, &A::DodgeMelee},
    {"MeleeReturnDamage", nullptr, &A::MeleeReturnDamage},
    {"InCoverCollisionBox", nullptr, &A::InCoverCollisionBox},
    {"ActionsPerTurn", nullptr, &A::ActionsPerTurn},
    {"JumpHeight", nullptr, &A::JumpHeight},
    {"WalkDistance", nullptr, &A::WalkDistance},
    {"RunDistance", nullptr, &A::RunDistance},
    {"WalkSpeed", nullptr, &A::WalkSpeed},
    {"ClimbSpeed", nullptr, &A::ClimbSpeed},
    {"CanApplyModifiers", nullptr, &A::CanApplyModifiers},
    {"CanPostCharge", nullptr, &A::CanPostCharge},
    {"AimShake", "Amplitude", &A::AimShakeAmplitude},
    {"AimShake", "Frequency", &A::AimShakeFrequency},
    {"GuardCrouch", nullptr, &A::GuardCrouch},
    {"GuardCameraFocus", nullptr, &A::GuardCameraFocus},
    {"RenderPriorityWhenCurrent", nullptr, &A::RenderPriorityWhenCurrent},
    {"OnAlertConversation", nullptr, &A::OnAlertConversation},
    {"ExpMultiplier", nullptr, &A::ExpMultiplier},
    {"Shield", "RangeMultiplier", &A::ShieldRangeMultiplier},
    {"Shield", "Modifier", &A::ShieldModifier},
    {"DamageShrug", nullptr, &A::DamageShrug},
    {"HurtMultiplier", nullptr, &A::HurtMultiplier},
    {"VisualFakeHitPoints", nullptr, &A::VisualFakeHitPoints},
    {"VisualFakeHitPoints", "Value", &A::VisualFakeHitPointsValue},
    {"BlockAlert", nullptr, &A::BlockAlert},
    {"ActivateOnAlert", nullptr, &A::ActivateOnAlert},
    {"CanTakeCover", nullptr, &A::CanTakeCover},
    {"CanSprint", nullptr, &A::CanSprint},
    {"BlocksPath", nullptr, &A::BlocksPath},
    {"CanIgnoreNearbyCover", nullptr, &A::CanIgnoreNearbyCover},
    {"PathBlock", nullptr, &A::PathBlock, ParsePathBlock},
    {"AI", nullptr, &A::AI},
    {"MaxSpawnCount", "Total", &A::MaxSpawnCountTotal},
    {"MaxSpawnCount", "PerParent", &A::MaxSpawnCountPerParent},
    {"LandingSound", nullptr, &A::LandingSound},
    {"HeavyLandingSound", nullptr, &A::HeavyLandingSound},
    {"EndAimSound", nullptr, &A::EndAimSound},
    {"EnterCoverSound", nullptr, &A::EnterCoverSound},
    {"LeaveCoverSound", nullptr, &A::LeaveCoverSound},
    {"HatHitSound", nullptr, &A::HatHitSound},
    {"WalkSound", nullptr, &A::WalkSound},
    {"ClimbSound", nullptr, &A::ClimbSound},
};

// An absent child leaves the list as it was; a present one, even when empty, hands its text to
// ReadIntegerList.
void ReadOverrideList(const pugi::xml_node& element, const char* child, std::vector<int32_t>& list)
{
    if (pugi::xml_node node = element.child(child))
        ReadIntegerList(node.child_value(), list);
}

} // namespace

int32_t ParsePathBlock(const char* text) { return ParseFlagWords(text, kPathBlocks); }

ActorDefinition::ActorDefinition()
    : HatDrawBehindPart(mapped_const_string_ref::Intern("UpperArm.R"))
    , MeleeBone(mapped_const_string_ref::Intern("Hand.R"))
    , ShieldModifier(mapped_const_string_ref::Intern("shielded"))
{
    CollisionType = CollisionType::Actor;
    // Asks for at least 11 buckets up front, so the first entries cause no rehash.
    Damage.rehash(11);
    Barks.rehash(11);
    // This entry and the melee one below must always exist, because the getters look them up with
    // at(). Nothing in Read removes them.
    Damage[DefaultDamageKey()] = DamageInfo();
    DamageInfo& melee = Damage[MeleeDamageKey()];
    // Set before any XML is read, so a MeleeDamage element starts from these values and not from a
    // blank DamageInfo.
    melee.DamageType = MeleeDamageKey();
    melee.DamageMaterialType = mapped_const_string_ref::Intern("melee");
}

// at() works on a const map, unlike operator[], and throws std::out_of_range instead of adding a
// missing entry.
const DamageInfo& ActorDefinition::DefaultDamage() const
{
    return Damage.at(DefaultDamageKey());
}

const DamageInfo& ActorDefinition::MeleeDamage() const
{
    return Damage.at(MeleeDamageKey());
}

void ActorDefinition::Read(pugi::xml_node element)
{
    // The base part comes first; the hat rule at the end needs the object's Visuals.
    GameObjectDefinition::Read(element);

    ReadFields<ActorDefinition>(element, *this, kFieldsBeforeLists);
    XmlReadNameList(element, "WeaponClasses", "WeaponClass", WeaponClasses);

    // Reads into the entry that the constructor made, so the map gains no second default damage.
    if (pugi::xml_node shoot = element.child("ShootDamage"))
        DamageInfo::Read(shoot, Damage[DefaultDamageKey()]);
    if (pugi::xml_node melee = element.child("MeleeDamage"))
        DamageInfo::Read(melee, Damage[MeleeDamageKey()]);

    ReadOverrideList(element, "WeaponDamageOverride", WeaponDamageOverride);
    ReadOverrideList(element, "MeleeDamageOverride", MeleeDamageOverride);

    ReadFields<ActorDefinition>(element, *this, kFields);

    if (pugi::xml_node barks = element.child("Barks")) {
        // Clears the barks of all types, not just of those listed here, unless the list inherits.
        if (!InheritsList(barks))
            Barks.clear();
        for (pugi::xml_node bark : barks.children("Bark")) {
            // A missing attribute yields an empty string, not null, so barks with no type and with
            // an empty type are both skipped here.
            const char* type = bark.attribute("Type").value();
            // Barks of one type collect in document order behind any already held. Repeated lines
            // are kept.
            if (*type)
                Barks[mapped_const_string_ref::Intern(type)].push_back(
                    mapped_const_string_ref::Intern(bark.child_value()));
        }
    }

    XmlReadNameList(element, "Actions", "Action", Actions);
    ReadField(element, "EffectScale", nullptr, EffectScale);

    // Must stay after the field tables, which supply Hat and IgnoreTerritory.
    ApplyHatRule();
}

// A hat of a unit drawn from "Characters/<Folder>/..." is that folder's variant of the hat.
void ActorDefinition::ApplyHatRule()
{
    // With "Characters/Desert/Bandit" and the hat "Straw", the folder is "Desert" and the hat
    // becomes "Desert_Straw".
    static constexpr char kPrefix[] = "Characters/";
    // sizeof counts the closing zero, so one is taken off: 12 - 1 = 11 characters.
    static constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;
    // An abstract definition keeps the plain hat name. A prefix added here could otherwise reach
    // definitions that take over its values but are drawn from another folder.
    if (Abstract || Hat.empty() || IgnoreTerritory)
        return;
    const char* rigid = Visuals.RigidCharacter.c_str();
    if (std::strncmp(rigid, kPrefix, kPrefixLength) != 0)
        return;
    const char* folderBegin = rigid + kPrefixLength;
    // Without a second slash, the whole rest of the path is the folder.
    const char* slash = std::strchr(folderBegin, '/');
    const std::string folder = slash ? std::string(folderBegin, slash) : std::string(folderBegin);
    // Units in "Common" keep the hat as named.
    if (folder == "Common")
        return;
    // Keeps a second read from producing "Desert_Desert_Straw". Only the folder's letters are
    // compared, without the underscore, so "DesertHat" also counts as done. An empty folder
    // compares zero characters and returns here too.
    if (std::strncmp(Hat.c_str(), folder.c_str(), folder.size()) == 0)
        return;
    Hat = mapped_const_string_ref::InternString(folder + "_" + Hat.c_str());
}

} // namespace qrn
