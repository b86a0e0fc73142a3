#pragma once
// The perk kinds: each keeps the runtime state of one rule of the ability member. Unit ids are the
// raw entity id values (0 for none): the world's id type sits above this library.
#include <cstdint>
#include <vector>

#include "Game/Rules/PerkData.h"

namespace qrn {

// Applies its effect when its unit drops to half its hit points or below, removes it on recovery.
class PerkDataBerserker : public PerkData
{
public:
    void Poll(std::int32_t hitPoints, std::int32_t maxHitPoints, bool& apply, bool& remove) override;
    void Reset() override;

    std::int32_t lastHitPoints = 0;
};

class PerkDataCamper : public PerkData
{
public:
    void Reset() override;
    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    bool active = false;
};

class PerkDataChargebeam : public PerkData
{
public:
    void Init(const PerkDefinition& definition) override;
    void Reset() override;
    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    std::int32_t charges = 0;
    std::vector<std::int32_t> stepDamage;
};

class PerkDataChargeheal : public PerkData
{
public:
    void Init(const PerkDefinition& definition) override;

    std::vector<std::int32_t> stepHeal;
};

class PerkDataFlanker : public PerkData
{
public:
    void OnTurnEnd() override;
    void Reset() override;

    std::int32_t bonusPerProjectile = 0;
    std::int32_t remainder = 0;
    std::int32_t previewRemainder = 0;
};

class PerkDataGuts : public PerkData
{
public:
    void OnTurnEnd() override;
    void Reset() override;

    std::uint32_t lastAttackerId = 0;
    bool armed = false;
    bool triggered = false;
};

class PerkDataKiller : public PerkData
{
public:
    void OnTurnEnd() override;
    void Reset() override;
    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    std::int32_t count = 0;
    bool firedThisAction = false;
};

class PerkDataLeader : public PerkData
{
public:
    void Reset() override;
    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    std::vector<std::uint32_t> followerIds;
};

class PerkDataQuicklooter : public PerkData
{
public:
    void OnTurnEnd() override;
    void Reset() override;
    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    std::int32_t count = 0;
};

class PerkDataSoaker : public PerkData
{
public:
    void OnTurnEnd() override;
    // The shield's attacker is kept.
    void Reset() override;
    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    std::int32_t lastAttackerId = 0;
    std::int32_t shieldAttackerId = 0;
};

} // namespace qrn
