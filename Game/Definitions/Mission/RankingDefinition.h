#pragma once
// Gold and silver thresholds of reputation, rounds and deaths; the ranking
// menu compares the campaign with the sums over all definitions.
#include <cstdint>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

class RankingDefinition : public DefinitionBase_AutoDecl<RankingDefinition>
{
public:
    int32_t ReputationGold = 0;
    int32_t ReputationSilver = 0;
    int32_t RoundsGold = 0;
    int32_t RoundsSilver = 0;
    int32_t DeathsGold = 0;
    int32_t DeathsSilver = 0;

    void Read(pugi::xml_node element) override;

    // A new definition, not in the table, holding the six sums over the table.
    static RankingDefinition GetTotals();
};

QRN_DECLARE_DEFINITION_TABLE(RankingDefinition);

} // namespace qrn
