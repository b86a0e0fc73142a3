#pragma once
// A perk a unit holds, with the state its rules keep. The kinds (PerkKinds.h) derive from it; the
// factory (PerkFactory.h) makes the kind its definition's "Class" names. The rules that change the
// state live in the battle's ability member.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"

namespace qrn {

class InputArchive;
class OutputArchive;
class PerkDefinition;
class PerkData;

// A unit's perks in list order.
using PerkList = std::vector<std::shared_ptr<PerkData>>;

class PerkData
{
public:
    // The kind the definition of that name asks for, named and initialised from the definition;
    // null for a name without a perk definition or with a class no kind is registered under.
    static std::shared_ptr<PerkData> Create(mapped_const_string_ref name);

    PerkData() = default;
    explicit PerkData(mapped_const_string_ref name);
    virtual ~PerkData();

    // Reads the kind's numbers from its definition.
    virtual void Init(const PerkDefinition& definition);
    // Asked every frame whether the perk's effect should be applied to or removed from its unit.
    virtual void Poll(std::int32_t hitPoints, std::int32_t maxHitPoints, bool& apply, bool& remove);
    // Its unit's faction ended its turn.
    virtual void OnTurnEnd();
    // Per-turn or per-battle state cleared.
    virtual void Reset();

    // Version 0: the name; the kinds with state add their own block after it.
    virtual void Write(OutputArchive& archive) const;
    virtual void Read(InputArchive& archive);

    // The definition this perk was made for; it must exist.
    const PerkDefinition& GetDefinition() const;

    mapped_const_string_ref name;
};

// The first perk of the list whose definition's "Class" is the key, as kind T; null when none.
// Instantiated for every kind but the berserker.
template <class T>
T* FindPerk(const PerkList& perks, std::string_view classKey);
// The first perk with exactly that name.
PerkData* FindPerkByName(const PerkList& perks, std::string_view name);
// Every perk whose definition's "Class" is the key, in list order; `out` is emptied first.
void CollectPerksOfClass(const PerkList& perks, std::string_view classKey, PerkList& out);

} // namespace qrn
