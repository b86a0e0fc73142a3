/*
 * Reads gold and silver thresholds, each pair from the attributes of one element, and adds them up
 * over the whole table. The totals reuse the definition's own type, so a caller compares them just
 * like a single ranking.
 */
#include "Game/Definitions/Mission/RankingDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(RankingDefinition)

namespace {

using R = RankingDefinition;

const FieldRow<R> kFields[] = {
    Field<&R::ReputationGold>("Reputation", "Gold"), Field<&R::ReputationSilver>("Reputation", "Silver"),
    Field<&R::RoundsGold>("Rounds", "Gold"),         Field<&R::RoundsSilver>("Rounds", "Silver"),
    Field<&R::DeathsGold>("Deaths", "Gold"),         Field<&R::DeathsSilver>("Deaths", "Silver"),
};

} // namespace

void RankingDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

// The sums are computed anew on each call, so they follow the table as it stands. An empty table
// gives six zeros.
RankingDefinition RankingDefinition::GetTotals()
{
    RankingDefinition totals;
    const DefinitionTable<RankingDefinition>& table = TableOf<RankingDefinition>();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const RankingDefinition& ranking = table.At(i);
        // Two rankings with ReputationGold 100 and 50 give 150. The sums are int32_t, so the
        // thresholds together must stay within that range.
        totals.ReputationGold += ranking.ReputationGold;
        totals.ReputationSilver += ranking.ReputationSilver;
        totals.RoundsGold += ranking.RoundsGold;
        totals.RoundsSilver += ranking.RoundsSilver;
        totals.DeathsGold += ranking.DeathsGold;
        totals.DeathsSilver += ranking.DeathsSilver;
    }
    return totals;
}

} // namespace qrn
