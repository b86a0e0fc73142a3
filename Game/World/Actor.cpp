#include "Game/World/Actor.h"

#include <cmath>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Navigation/LinkKind.h"

namespace qrn {

namespace {

// Least stored sizes of one list entry: a perk is its name and at least its block's version; an
// action its name and key; a modifier entry its name and instance count.
constexpr std::uint64_t kMinPerkBytes = 2;
constexpr std::uint64_t kMinActionBytes = 5;
constexpr std::uint32_t kMinModifierEntryBytes = 2;

// The AI turn state once an order is chosen, and the melee order's kind.
constexpr std::int32_t kAiOrderChosen = 2;

void WriteCounts(OutputArchive& archive, const unordered_map<std::int32_t, std::int32_t>& counts)
{
    archive.WriteMap(counts, [](OutputArchive& ar, std::int32_t key, std::int32_t value) {
        ar.WriteRaw4(key);
        ar.WriteRaw4(value);
    });
}

void ReadCounts(InputArchive& archive, unordered_map<std::int32_t, std::int32_t>& counts)
{
    archive.ReadMap(counts, 8, [](InputArchive& ar) {
        std::pair<std::int32_t, std::int32_t> entry;
        ar.ReadRaw4(entry.first);
        ar.ReadRaw4(entry.second);
        return entry;
    });
}

// A raw 4-byte count, checked against the bytes left before anything is reserved.
std::uint32_t ReadRawCount(InputArchive& archive, std::uint64_t minBytesEach)
{
    std::uint32_t count = 0;
    archive.ReadRaw4(count);
    archive.CheckCount(count, minBytesEach);
    return count;
}

} // namespace

Actor::Actor(std::shared_ptr<const ActorDefinition> definition)
    : GameObject(1, definition), m_actorDefinition(std::move(definition))
{
    const ActorDefinition& d = GetActorDefinition();
    hat = d.Hat;
    weapon = d.Weapon;
    blockAlert = d.BlockAlert;
    skipIntro = d.SkipIntro;
}

Actor::~Actor() = default;

const ActorDefinition& Actor::GetActorDefinition() const
{
    QRN_ASSERT(m_actorDefinition != nullptr, "actor without definition");
    return *m_actorDefinition;
}

mapped_const_string_ref Actor::GetCurrentActionName() const
{
    return currentAction != nullptr ? currentAction->GetDefinition().Name : mapped_const_string_ref();
}

const WeaponDefinition* Actor::GetWeaponDefinition() const
{
    const mapped_const_string_ref name = weaponOverride != "" ? weaponOverride : weapon;
    return WeaponDefinition::Find(name.c_str());
}

ActionPtr Actor::FindAction(std::string_view name) const
{
    for (const ActionPtr& action : actions) {
        if (name == action->GetDefinition().Name.c_str())
            return action;
    }
    return nullptr;
}

void Actor::SetActorDefinition(std::shared_ptr<const ActorDefinition> definition)
{
    QRN_ASSERT(definition != nullptr, "actor without definition");
    ReplaceDefinition(definition);
    m_actorDefinition = std::move(definition);
}

void Actor::ResetHitPoints()
{
    hitPoints = GetActorDefinition().HitPoints;
}

std::int32_t Actor::GetMaxAmmo() const
{
    const WeaponDefinition* held = GetWeaponDefinition();
    if (held == nullptr)
        ThrowAssertReleaseError("Actor: the weapon in hand has no definition");
    const std::int32_t ammo = held->Ammo;
    if (weaponOverride != "")
        return ammo;
    const PropertyMap& composed = GetActorDefinition().Properties;
    const Variant* multiply = composed.Find("MultiplyAmmo");
    const float factor = multiply != nullptr && multiply->IsSet() ? multiply->ToFloat() : 1.0f;
    // std::lround rounds halves away from zero.
    const auto scaled = static_cast<std::int32_t>(std::lround(static_cast<double>(ammo) * factor));
    const auto own = properties.find("AddAmmo");
    const std::int32_t ownAdded = own != properties.end() && own->second.IsSet() ? own->second.ToInt() : 0;
    return scaled + composed.GetInt("AddAmmo", 0) + ownAdded;
}

bool Actor::HasModifier(const std::string& name) const
{
    return FindModifier(name) != nullptr;
}

const ModifierInstance* Actor::FindModifier(const std::string& name) const
{
    const auto found = modifiers.find(name);
    return found != modifiers.end() && !found->second.empty() ? &found->second.front() : nullptr;
}

bool Actor::HasModifierFlag(bool ModifierDefinition::*flag) const
{
    for (const auto& [name, instances] : modifiers) {
        for (const ModifierInstance& instance : instances) {
            if (instance.active && instance.definition != nullptr && instance.definition->*flag)
                return true;
        }
    }
    return false;
}

bool Actor::IsMoveOrActionDisabled() const
{
    return HasModifierFlag(&ModifierDefinition::DisableMove) || HasModifierFlag(&ModifierDefinition::DisableAction);
}

bool Actor::IsActionDisabled() const
{
    return HasModifierFlag(&ModifierDefinition::DisableAction);
}

bool Actor::IsCoverDisabled() const
{
    return HasModifierFlag(&ModifierDefinition::DisableCover);
}

namespace {

// An item shown on the character: its rigid character on the part, drawn behind another part.
VisualAttachment ItemAttachment(const char* name, const ItemDefinition& item, AttachmentKind kind,
                                mapped_const_string_ref drawBehindPart)
{
    VisualAttachment attachment;
    attachment.name = mapped_const_string_ref::Intern(name);
    attachment.bone = mapped_const_string_ref::Intern(kind == AttachmentKind::Weapon ? "Gun" : "Hat");
    attachment.kind = kind;
    attachment.drawBehindPart = drawBehindPart;
    attachment.visual.RigidCharacter = item.Character;
    return attachment;
}

} // namespace

void Actor::UpdateEquipmentVisuals()
{
    const ActorDefinition& definition = GetActorDefinition();
    RemoveAttachments(mapped_const_string_ref::Intern("Weapon"));
    const mapped_const_string_ref inHand = weaponOverride.empty() ? weapon : weaponOverride;
    if (!inHand.empty())
        AddAttachment(ItemAttachment("Weapon", WeaponDefinition::Get(inHand.c_str()), AttachmentKind::Weapon,
                                     definition.WeaponDrawBehindPart));
    RemoveAttachments(mapped_const_string_ref::Intern("Hat"));
    if (const HatDefinition* worn = hat.empty() ? nullptr : HatDefinition::Find(hat.c_str()))
        AddAttachment(ItemAttachment("Hat", *worn, AttachmentKind::Hat, definition.HatDrawBehindPart));
}

iVector2 Actor::GetTargetTile() const
{
    const std::vector<PathPoint>& points = locomotion.path.points;
    if (locomotion.HasPath() && !points.empty() && points.front().node != nullptr)
        return {points.front().node->tileX, points.front().node->tileY};
    return GetTilePosition();
}

void Actor::UpdateBlockingAnimation(std::string_view currentAnimation)
{
    const bool blocking = currentAnimation.starts_with("Land") || currentAnimation.starts_with("Jump") ||
                          currentAnimation.starts_with("Hit") || locomotion.waitTimer > 0.0f;
    locomotion.path.animationLock = blocking ? 1 : 0;
}

bool Actor::IsOnVerticalStep() const
{
    const Link* link = locomotion.GetLink();
    return link != nullptr && link->type == TypeNumber(LinkType::Ladder);
}

bool Actor::IsOnAirborneStep() const
{
    const Link* link = locomotion.GetLink();
    return link != nullptr && (link->type == TypeNumber(LinkType::Drop) || link->type == TypeNumber(LinkType::JumpUp) ||
                               link->type == TypeNumber(LinkType::Air));
}

bool Actor::IsMeleeReady() const
{
    return !meleeTargets.empty() || (aiTurnState == kAiOrderChosen && aiOrder.kind == AIOrderKind::Melee);
}

bool Actor::StartWalkAnimation(const std::function<bool(const std::string&)>& setInput)
{
    // PlayAnimation leaves the animation-started flag of a unit alone, and so does this.
    return setInput && setInput("Walk");
}

void Actor::Write(OutputArchive& archive) const
{
    GameObject::Write(archive);
    archive.WriteVarUInt(kBlockVersion);
    for (bool flag : {weaponRaised, charging, hasPerformedAnyAction, aimFlag})
        archive.WriteBool(flag);
    archive.WriteRaw4(aimAngle);
    archive.WriteRaw8(aimValues);
    archive.WriteRaw4(aimTarget);
    archive.WriteBool(targetFlag);
    archive.WriteRaw4(shotCount);
    archive.WriteRaw4(chargeEffectId.value);
    archive.WriteRaw4(actionPoints);
    archive.WriteRaw4(movementLeft);
    for (bool flag : {stanceFlag, inCover, turnDone, busy, lateFlag})
        archive.WriteBool(flag);
    archive.WriteMap(modifiers,
                     [](OutputArchive& ar, const std::string& name, const std::vector<ModifierInstance>& instances) {
                         ar.WriteString(name);
                         ar.WriteVarUInt(static_cast<std::uint32_t>(instances.size()));
                         for (const ModifierInstance& instance : instances)
                             instance.Write(ar);
                     });
    archive.WriteCString(hat.c_str());
    archive.WriteCString(weapon.c_str());
    archive.WriteCString(weaponOverride.c_str());
    WriteCounts(archive, cooldowns);
    WriteCounts(archive, useCounts);
    archive.WriteBool(talkedTo);
    for (bool flag : {isCombatant, blockAlert, introduced, skipIntro, killedByEvent, removedByEvent})
        archive.WriteBool(flag);
    archive.WriteRaw4Set(idSet);
    for (std::int32_t value : values)
        archive.WriteRaw4(value);
    archive.WriteVarUInt(static_cast<std::uint32_t>(pairList.size()));
    for (const auto& [first, second] : pairList)
        archive.WriteRaw8(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(second));
    archive.WriteInternedStringSet(nameSet);
    archive.WriteRaw4(static_cast<std::uint32_t>(perks.size()));
    for (const std::shared_ptr<PerkData>& perk : perks) {
        archive.WriteCString(perk->name.c_str());
        perk->Write(archive);
    }
    archive.WriteRaw4(static_cast<std::uint32_t>(actions.size()));
    for (const ActionPtr& action : actions) {
        archive.WriteCString(action->GetDefinition().Name.c_str());
        archive.WriteRaw4(action->id);
    }
}

void Actor::Read(InputArchive& archive)
{
    GameObject::Read(archive);
    std::uint32_t version = kBlockVersion;
    archive.ReadVersion(version);
    for (bool* flag : {&weaponRaised, &charging, &hasPerformedAnyAction, &aimFlag})
        *flag = archive.ReadBool();
    archive.ReadRaw4(aimAngle);
    archive.ReadRaw8(aimValues);
    archive.ReadRaw4(aimTarget);
    targetFlag = archive.ReadBool();
    archive.ReadRaw4(shotCount);
    archive.ReadRaw4(chargeEffectId.value);
    archive.ReadRaw4(actionPoints);
    archive.ReadRaw4(movementLeft);
    for (bool* flag : {&stanceFlag, &inCover, &turnDone})
        *flag = archive.ReadBool();
    if (version >= 1)
        busy = archive.ReadBool();
    if (version >= 2)
        lateFlag = archive.ReadBool();
    archive.ReadMap(modifiers, kMinModifierEntryBytes, [](InputArchive& ar) {
        std::pair<std::string, std::vector<ModifierInstance>> entry;
        entry.first = ar.ReadString();
        const std::uint32_t count = ar.ReadVarUInt();
        ar.CheckCount(count, ModifierInstance::kMinBlockBytes);
        entry.second.resize(count);
        for (ModifierInstance& instance : entry.second)
            instance.Read(ar);
        return entry;
    });
    hat = archive.ReadInternedString();
    weapon = archive.ReadInternedString();
    weaponOverride = archive.ReadInternedString();
    ReadCounts(archive, cooldowns);
    ReadCounts(archive, useCounts);
    talkedTo = archive.ReadBool();
    for (bool* flag : {&isCombatant, &blockAlert, &introduced, &skipIntro, &killedByEvent, &removedByEvent})
        *flag = archive.ReadBool();
    // A value stored twice is merged, not refused.
    idSet.clear();
    const std::uint32_t idCount = archive.ReadVarUInt();
    archive.CheckCount(idCount, 4);
    for (std::uint32_t i = 0; i < idCount; ++i) {
        std::int32_t id = 0;
        archive.ReadRaw4(id);
        idSet.insert(id);
    }
    for (std::int32_t& value : values)
        archive.ReadRaw4(value);
    const std::uint32_t pairCount = archive.ReadVarUInt();
    archive.CheckCount(pairCount, 8);
    pairList.assign(pairCount, {});
    for (auto& [first, second] : pairList) {
        archive.ReadRaw4(first);
        archive.ReadRaw4(second);
    }
    archive.ReadInternedStringSet(nameSet);
    if (hasPerformedAnyAction && animationMachine != nullptr)
        PlayAnimation("has_performed_any_action");

    perks.clear();
    const std::uint32_t perkCount = ReadRawCount(archive, kMinPerkBytes);
    perks.reserve(perkCount);
    for (std::uint32_t i = 0; i < perkCount; ++i) {
        const mapped_const_string_ref name = archive.ReadInternedString();
        std::shared_ptr<PerkData> perk = PerkData::Create(name);
        archive.Check(perk != nullptr, "Invalid Perk type.");
        perk->Read(archive);
        perks.push_back(std::move(perk));
    }

    actions.clear();
    const std::uint32_t actionCount = ReadRawCount(archive, kMinActionBytes);
    actions.reserve(actionCount);
    for (std::uint32_t i = 0; i < actionCount; ++i) {
        const mapped_const_string_ref name = archive.ReadInternedString();
        std::int32_t key = 0;
        archive.ReadRaw4(key);
        // An action the registry cannot make any more is dropped.
        if (ActionPtr action = Action::Create(name)) {
            action->id = key;
            actions.push_back(std::move(action));
        }
    }
}

} // namespace qrn
