/*
 * Implements how each perk kind sets, clears and archives its state. Kinds whose state lasts one
 * turn route OnTurnEnd to Reset, while the others wait for an explicit Reset. Archived kinds write
 * the base block first, then a version and their fields, and Read must follow the same order.
 * Numbers taken from the definition are not archived, so a perk has to be initialised before it is
 * read.
 */
#include "Game/Rules/PerkKinds.h"

#include <cmath>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Definitions/Battle/PerkDefinition.h"

namespace qrn {

namespace {

// The share of the maximum at or below which the berserker rages.
constexpr float kBerserkerThresholdShare = 0.5f;

// The version of a kind's own block and the highest one it reads.
constexpr std::uint32_t kKindBlockVersion = 0;
// Version 1 added the shield attacker's id.
constexpr std::uint32_t kSoakerBlockVersion = 1;

// The version goes in as the highest one accepted and comes out as the one found in the archive.
void ReadKindVersion(InputArchive& archive, std::uint32_t highest, std::uint32_t& version)
{
    version = highest;
    archive.ReadVersion(version);
}

} // namespace

// Reports crossings of the threshold, not the state itself. With a maximum of 100 the threshold is
// 50: going from 80 to 40 sets apply, 40 to 30 sets nothing, and 30 to 60 sets remove. The flags
// are only ever set to true here, so the caller clears them beforehand.
void PerkDataBerserker::Poll(std::int32_t hitPoints, std::int32_t maxHitPoints, bool& apply, bool& remove)
{
    if (hitPoints == lastHitPoints)
        return;
    // Halves round away from zero: a maximum of 25 gives 12.5, hence 13, and a unit at 13 already
    // counts as low.
    const auto threshold =
        static_cast<std::int32_t>(std::round(static_cast<float>(maxHitPoints) * kBerserkerThresholdShare));
    // The last value was above the threshold, so only a drop can matter; in the other branch only
    // a rise can.
    if (threshold < lastHitPoints) {
        if (hitPoints <= threshold)
            apply = true;
    } else if (threshold < hitPoints) {
        remove = true;
    }
    lastHitPoints = hitPoints;
}

void PerkDataBerserker::Reset()
{
    // Zero counts as below the threshold, so the next poll above half asks for removal, and one at
    // or below half asks for nothing.
    lastHitPoints = 0;
}

void PerkDataCamper::Reset()
{
    active = false;
}

void PerkDataCamper::Write(OutputArchive& archive) const
{
    PerkData::Write(archive);
    archive.WriteVarUInt(kKindBlockVersion);
    archive.WriteBool(active);
}

void PerkDataCamper::Read(InputArchive& archive)
{
    PerkData::Read(archive);
    std::uint32_t version = 0;
    ReadKindVersion(archive, kKindBlockVersion, version);
    active = archive.ReadBool();
}

// The step table comes from the definition alone; Read restores just the charges and leaves this
// table as it is.
void PerkDataChargebeam::Init(const PerkDefinition& definition)
{
    // Checked when the definitions were read.
    stepDamage = definition.ChargeStepDamage;
}

void PerkDataChargebeam::Reset()
{
    charges = 0;
}

void PerkDataChargebeam::Write(OutputArchive& archive) const
{
    PerkData::Write(archive);
    archive.WriteVarUInt(kKindBlockVersion);
    archive.WriteRaw4(charges);
}

void PerkDataChargebeam::Read(InputArchive& archive)
{
    PerkData::Read(archive);
    std::uint32_t version = 0;
    ReadKindVersion(archive, kKindBlockVersion, version);
    archive.ReadRaw4(charges);
}

// This kind has no changing state, so it needs neither a Reset nor a block of its own.
void PerkDataChargeheal::Init(const PerkDefinition& definition)
{
    stepHeal = definition.ChargeStepHeal;
}

void PerkDataFlanker::OnTurnEnd()
{
    Reset();
}

// None of these values is archived; a newly made perk starts with them at zero.
void PerkDataFlanker::Reset()
{
    bonusPerProjectile = 0;
    remainder = 0;
    previewRemainder = 0;
}

void PerkDataGuts::OnTurnEnd()
{
    Reset();
}

void PerkDataGuts::Reset()
{
    lastAttackerId = 0;
    armed = false;
    triggered = false;
}

void PerkDataKiller::OnTurnEnd()
{
    Reset();
}

void PerkDataKiller::Reset()
{
    count = 0;
    firedThisAction = false;
}

void PerkDataKiller::Write(OutputArchive& archive) const
{
    PerkData::Write(archive);
    archive.WriteVarUInt(kKindBlockVersion);
    archive.WriteRaw4(count);
}

void PerkDataKiller::Read(InputArchive& archive)
{
    PerkData::Read(archive);
    std::uint32_t version = 0;
    ReadKindVersion(archive, kKindBlockVersion, version);
    archive.ReadRaw4(count);
    // The flag is not in the block, so it is cleared to keep a value from before the read from
    // surviving.
    firedThisAction = false;
}

// There is no turn-end override, so the followers last across turns until this is called.
void PerkDataLeader::Reset()
{
    followerIds.clear();
}

void PerkDataLeader::Write(OutputArchive& archive) const
{
    PerkData::Write(archive);
    archive.WriteVarUInt(kKindBlockVersion);
    archive.WriteRaw4Array(followerIds);
}

void PerkDataLeader::Read(InputArchive& archive)
{
    PerkData::Read(archive);
    std::uint32_t version = 0;
    ReadKindVersion(archive, kKindBlockVersion, version);
    archive.ReadRaw4Array(followerIds);
}

void PerkDataQuicklooter::OnTurnEnd()
{
    Reset();
}

void PerkDataQuicklooter::Reset()
{
    count = 0;
}

void PerkDataQuicklooter::Write(OutputArchive& archive) const
{
    PerkData::Write(archive);
    archive.WriteVarUInt(kKindBlockVersion);
    archive.WriteRaw4(count);
}

void PerkDataQuicklooter::Read(InputArchive& archive)
{
    PerkData::Read(archive);
    std::uint32_t version = 0;
    ReadKindVersion(archive, kKindBlockVersion, version);
    archive.ReadRaw4(count);
}

void PerkDataSoaker::OnTurnEnd()
{
    Reset();
}

// Runs at each turn end too, so a shield's attacker outlives the turn in which it was noted.
void PerkDataSoaker::Reset()
{
    lastAttackerId = 0;
}

void PerkDataSoaker::Write(OutputArchive& archive) const
{
    PerkData::Write(archive);
    archive.WriteVarUInt(kSoakerBlockVersion);
    archive.WriteRaw4(lastAttackerId);
    archive.WriteRaw4(shieldAttackerId);
}

void PerkDataSoaker::Read(InputArchive& archive)
{
    PerkData::Read(archive);
    std::uint32_t version = 0;
    ReadKindVersion(archive, kSoakerBlockVersion, version);
    archive.ReadRaw4(lastAttackerId);
    // A version 0 block ends after the last attacker. Zeroing first gives such a block "none"
    // instead of whatever the perk held before.
    shieldAttackerId = 0;
    if (version >= 1)
        archive.ReadRaw4(shieldAttackerId);
}

} // namespace qrn
