/*
 * Maps class keys to functions that allocate the matching perk kind. RegisterAll fills the shared
 * table and has to run before Create can find anything; Create then looks the key up and calls its
 * function.
 */
#include "Game/Rules/PerkFactory.h"

#include <unordered_map>

#include "Game/Rules/PerkKinds.h"

namespace qrn {

namespace {

struct Creators
{
    // The map serves lookups; the vector keeps the registration order, which an unordered map does
    // not.
    std::unordered_map<std::string, PerkFactory::Creator> byKey;
    std::vector<std::string> order;
};

Creators& GetCreators()
{
    // Built on first use, so it exists whenever the first registration comes.
    static Creators creators;
    return creators;
}

template <class Kind>
PerkData* CreateKind()
{
    return new Kind();
}

} // namespace

void PerkFactory::RegisterAll()
{
    Register("", &CreateKind<PerkData>);
    Register("berserker", &CreateKind<PerkDataBerserker>);
    Register("camper", &CreateKind<PerkDataCamper>);
    Register("chargebeam", &CreateKind<PerkDataChargebeam>);
    Register("chargeheal", &CreateKind<PerkDataChargeheal>);
    Register("flanker", &CreateKind<PerkDataFlanker>);
    Register("guts", &CreateKind<PerkDataGuts>);
    Register("killer", &CreateKind<PerkDataKiller>);
    Register("leader", &CreateKind<PerkDataLeader>);
    Register("quicklooter", &CreateKind<PerkDataQuicklooter>);
    Register("soaker", &CreateKind<PerkDataSoaker>);
}

bool PerkFactory::Register(const std::string& key, Creator creator)
{
    Creators& creators = GetCreators();
    // The key joins the order list only after a successful insert, which keeps that list free of
    // duplicates.
    if (!creators.byKey.emplace(key, creator).second)
        return false;
    creators.order.push_back(key);
    return true;
}

PerkData* PerkFactory::Create(std::string_view key)
{
    const Creators& creators = GetCreators();
    const auto found = creators.byKey.find(std::string(key));
    // A key registered with a null creator behaves like an unknown one.
    if (found == creators.byKey.end() || found->second == nullptr)
        return nullptr;
    // The caller owns the new object, which has no name yet and has not been initialised.
    return found->second();
}

const std::vector<std::string>& PerkFactory::GetKeys()
{
    return GetCreators().order;
}

} // namespace qrn
