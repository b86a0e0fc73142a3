/*
 * Builds perks from their definitions, supplies the behaviour shared by the kinds, and searches
 * perk lists. A perk stores its name and not its definition: GetDefinition looks it up again each
 * time, and the searches by class go through it. The name must therefore be set, and its
 * definition must exist, before a perk is put in a list that is searched by class.
 */
#include "Game/Rules/PerkData.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Assert.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Rules/PerkFactory.h"
#include "Game/Rules/PerkKinds.h"

namespace qrn {

std::shared_ptr<PerkData> PerkData::Create(mapped_const_string_ref name)
{
    const PerkDefinition* definition = PerkDefinition::Find(name.c_str());
    if (definition == nullptr)
        return nullptr;
    // Takes ownership of the raw object the factory allocates; the virtual destructor lets it be
    // deleted as its real kind.
    std::shared_ptr<PerkData> perk(PerkFactory::Create(definition->Class.c_str()));
    if (perk == nullptr)
        return nullptr;
    // The factory builds kinds with their default constructor, so the name is filled in here,
    // ahead of Init.
    perk->name = name;
    perk->Init(*definition);
    return perk;
}

PerkData::PerkData(mapped_const_string_ref name_) : name(name_) {}

PerkData::~PerkData() = default;

// This hook and the three below do nothing by default, so a kind overrides just those its rule
// needs.
void PerkData::Init(const PerkDefinition&) {}

void PerkData::Poll(std::int32_t, std::int32_t, bool&, bool&) {}

void PerkData::OnTurnEnd() {}

void PerkData::Reset() {}

void PerkData::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteCString(name.c_str());
}

// Expects a perk already made by name: the archived name is compared, not assigned.
void PerkData::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    // The block repeats the name the perk was made from; any other would leave it without its
    // definition, or with one of another kind.
    archive.Check(archive.ReadInternedString() == name, "Invalid Perk type.");
}

const PerkDefinition& PerkData::GetDefinition() const
{
    const PerkDefinition* definition = PerkDefinition::Find(name.c_str());
    QRN_ASSERT(definition != nullptr, "a perk without its definition");
    return *definition;
}

namespace {

bool IsOfClass(const PerkData& perk, std::string_view classKey)
{
    return std::string_view(perk.GetDefinition().Class.c_str()) == classKey;
}

} // namespace

template <class T>
T* FindPerk(const PerkList& perks, std::string_view classKey)
{
    for (const std::shared_ptr<PerkData>& perk : perks) {
        // The first class match ends the search even when the cast fails, which gives null. T has
        // to be the type registered under that class key, or a base of it.
        if (IsOfClass(*perk, classKey))
            return dynamic_cast<T*>(perk.get());
    }
    return nullptr;
}

// The template's body is visible only in this source file, so each type used elsewhere needs its
// instantiation here to link.
template PerkData* FindPerk<PerkData>(const PerkList&, std::string_view);
template PerkDataCamper* FindPerk<PerkDataCamper>(const PerkList&, std::string_view);
template PerkDataChargebeam* FindPerk<PerkDataChargebeam>(const PerkList&, std::string_view);
template PerkDataChargeheal* FindPerk<PerkDataChargeheal>(const PerkList&, std::string_view);
template PerkDataFlanker* FindPerk<PerkDataFlanker>(const PerkList&, std::string_view);
template PerkDataGuts* FindPerk<PerkDataGuts>(const PerkList&, std::string_view);
template PerkDataKiller* FindPerk<PerkDataKiller>(const PerkList&, std::string_view);
template PerkDataLeader* FindPerk<PerkDataLeader>(const PerkList&, std::string_view);
template PerkDataQuicklooter* FindPerk<PerkDataQuicklooter>(const PerkList&, std::string_view);
template PerkDataSoaker* FindPerk<PerkDataSoaker>(const PerkList&, std::string_view);

PerkData* FindPerkByName(const PerkList& perks, std::string_view name)
{
    for (const std::shared_ptr<PerkData>& perk : perks) {
        // Compares the full stored length, case included. The returned pointer stays owned by the
        // list.
        if (std::string_view(perk->name.c_str(), perk->name.length()) == name)
            return perk.get();
    }
    return nullptr;
}

void CollectPerksOfClass(const PerkList& perks, std::string_view classKey, PerkList& out)
{
    // Because of this clear, `out` must not be the list being searched. The perks added are shared
    // with that list, not copied.
    out.clear();
    for (const std::shared_ptr<PerkData>& perk : perks) {
        if (IsOfClass(*perk, classKey))
            out.push_back(perk);
    }
}

} // namespace qrn
