#pragma once
// What a campaign's set-up does to the progress record alone: outsets and gifts, the carry-over
// into a new game plus, the version stamp and the inventory size of older campaigns. The Game
// adds what needs the World, the space map and the battle (GameCampaign.cpp).
#include <cstdint>
#include <string>

namespace qrn {

class GiftDefinition;
class OutsetDefinition;
class Persistent;
class SettingsHandler;
class SpaceMapState;

class CampaignRules
{
public:
    // This program is 2.5.2.1: major * 10000000 + minor * 10000 + patch * 100 + build.
    static constexpr int32_t kProgramVersionCode = 20050201;
    static constexpr int32_t kMaxMoney = 999999;
    static constexpr const char* kCompletionCertificate = "treasure_completion_certificate";
    // The area name of a campaign carried into a new game plus.
    static constexpr const char* kPostNewGamePlusArea = "post_ngp";

    // Empties crew, hats and items (capacities 0) and every crew member's levels.
    static void ClearCampaign(Persistent& campaign);
    // Replaces money, crew, items, hats, quest and encounter progress and the territory with the
    // outset's; the node is placed later, once the territory's graph is loaded.
    static void ApplyOutset(Persistent& campaign, const OutsetDefinition& outset);
    // Adds money (clamped), crew, items and hats, clearing nothing.
    static void ApplyAdditiveOutset(Persistent& campaign, const OutsetDefinition& outset);
    // The outset's SpaceMapPosition becomes the current node when the graph has it; false otherwise.
    static bool PlaceAtOutsetNode(Persistent& campaign, const OutsetDefinition& outset, const SpaceMapState& map);

    static void CarryOverToNewGamePlus(const Persistent& previous, Persistent& fresh);
    // True when the campaign was older than this program (major not compared) and was stamped.
    static bool StampVersion(Persistent& campaign);
    // The start size plus the inventory bonus of every reward the campaign has obtained.
    static int32_t ComputeInventorySize(const Persistent& campaign);
    // Granted when the gift needs no setting or its setting is declared and on.
    static bool IsGiftEnabled(const GiftDefinition& gift, const SettingsHandler* settings);

private:
    static void AddCrew(Persistent& campaign, const OutsetDefinition& outset);
    static void AddItems(Persistent& campaign, const OutsetDefinition& outset);
    static void AddHats(Persistent& campaign, const OutsetDefinition& outset);
    static void SetQuests(Persistent& campaign, const OutsetDefinition& outset);
    static void SetEncounters(Persistent& campaign, const OutsetDefinition& outset);
    static void SetTerritory(Persistent& campaign, const OutsetDefinition& outset);
};

} // namespace qrn
