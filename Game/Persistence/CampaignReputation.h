#pragma once
// What the campaign's main missions offer in reputation: each objective's reputation plus one per
// master-loot chest. The space map counts it for its territory, the ranking over every territory.
#include <cstdint>

namespace qrn {

class EncounterDefinition;
class SpaceMapState;

// Objective reputation of every group plus one per master-loot entry; an objective no definition
// names adds nothing.
int32_t ObtainableReputation(const EncounterDefinition& encounter);

// The sum over the graph's nodes, in file order, whose encounter is a main mission: a location
// reached from several nodes counts once per node. Nodes without an encounter, or with one no
// definition names, add nothing.
int64_t ObtainableReputation(const SpaceMapState& map);

} // namespace qrn
