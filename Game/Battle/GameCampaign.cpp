// The campaign set-up of a Game that did not load a save: a new campaign from its starting outset,
// a new game plus carried over from the finished one, or the re-entry after a defeat; and the gifts.
#include "Game/Battle/Game.h"

#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Battle/GiftDefinition.h"
#include "Game/Definitions/Mission/OutsetDefinition.h"
#include "Game/Persistence/CampaignRules.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Two draws of the program's generator; a run without one (a headless test) seeds from the clock.
std::pair<uint32_t, uint32_t> DrawSeedWords()
{
    Random clock = Random::FromClock();
    Random* random = GetGlobalRandom();
    Random& source = random != nullptr ? *random : clock;
    const uint32_t first = source.NextUInt();
    const uint32_t second = source.NextUInt();
    return {first, second};
}

} // namespace

void Game::SetUpCampaign()
{
    GameSession& session = GetSession();
    std::shared_ptr<Persistent> previous;
    if (session.persistent->Summary.NewCampaign && session.persistent->Summary.NewGamePlus) {
        previous = session.persistent;
        session.persistent = std::make_shared<Persistent>();
    }
    Persistent& campaign = *session.persistent;
    campaign.Summary.ProgramVersion = CampaignRules::kProgramVersionCode;
    const auto [first, second] = DrawSeedWords();
    campaign.DeckRandom = Random(second, first);

    if (!campaign.Summary.NewCampaign) {
        Persistent::AddMissingPickupDecks(campaign.PickupDecks);
        Persistent::AddMissingLootDecks(campaign.LootDecks);
        GetSpaceGame().EnterCurrentTerritory();
    } else {
        campaign.PickupDecks.Decks.clear();
        Persistent::AddMissingPickupDecks(campaign.PickupDecks);
        campaign.LootDecks.Decks.clear();
        Persistent::AddMissingLootDecks(campaign.LootDecks);
        const Constants& constants = Constants::GetDefault();
        const bool skipTutorial = campaign.TutorialsOff || previous != nullptr;
        ApplyOutset((skipTutorial ? constants.OutsetSkipTutorial : constants.OutsetStart).c_str());
        campaign.Inventory.ItemTable.Slots = constants.InventoryStartSize;
        if (previous) {
            CarryOverToNewGamePlus(*previous, campaign);
            previous.reset();
        }
        // The table's own release assertion when the difficulty does not exist.
        const DifficultyDefinition& difficulty = DifficultyDefinition::Get(campaign.Summary.DifficultyName);
        campaign.Summary.DifficultyIndex =
            static_cast<int32_t>(TableOf<DifficultyDefinition>().FindIndex(difficulty.Name.c_str()));
        ClearGrantedGifts();
    }
    GetSimulator().BeginLevel();
    campaign.Summary.NewCampaign = false;
}

void Game::ResetSession()
{
    // A fresh campaign in the running game; the battle's first step clears the request, so the level
    // start below still sees it set. No carry-over: that would hand out the new-game-plus gifts again.
    Persistent& campaign = *GetSession().persistent;
    campaign.Summary.NewCampaign = true;
    campaign.Summary.NewGamePlus = false;
    SetUpCampaign();
}

void Game::ApplyOutset(const std::string& name)
{
    World& world = GetWorld();
    if (world.encounter)
        return;
    const OutsetDefinition& outset = TableOf<OutsetDefinition>().Get(name);
    // Collected first: destroying unregisters from the registry being walked.
    const mapped_const_string_ref playerFaction = Constants::GetDefault().PlayerFaction;
    std::vector<Actor*> crew;
    for (const auto& [id, actor] : world.registry.Actors())
        if (actor->faction == playerFaction)
            crew.push_back(actor);
    EntitySimulator& entities = GetSimulator().GetEntitySimulator();
    for (Actor* actor : crew)
        entities.DestroyEntityImmediate(*actor);

    GameSession& session = GetSession();
    CampaignRules::ApplyOutset(*session.persistent, outset);
    GetSpaceGame().EnterCurrentTerritory();
    CampaignRules::PlaceAtOutsetNode(*session.persistent, outset, session.spaceMap);
}

void Game::ApplyAdditiveOutset(const std::string& name)
{
    CampaignRules::ApplyAdditiveOutset(*GetSession().persistent, TableOf<OutsetDefinition>().Get(name));
}

void Game::GrantGift(const std::string& name)
{
    const GiftDefinition* gift = TableOf<GiftDefinition>().Find(name);
    Persistent& campaign = *GetSession().persistent;
    const mapped_const_string_ref key = mapped_const_string_ref::Intern(name.c_str());
    if (gift == nullptr || campaign.GrantedGroups.contains(key))
        return;
    if (!gift->AdditiveOutset.empty()) {
        ApplyAdditiveOutset(gift->AdditiveOutset.c_str());
        if (!campaign.Inventory.Rows.Entries.empty() && GetSession().GetGameState() == GameState::Roaming)
            GetSimulator().RefreshCrewAboard();
    }
    campaign.GrantedGroups.insert(key);
}

void Game::ClearGrantedGifts()
{
    GetSession().persistent->GrantedGroups.clear();
}

void Game::GrantGifts()
{
    const DefinitionTable<GiftDefinition>& gifts = TableOf<GiftDefinition>();
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    for (size_t i = 0; i < gifts.size(); ++i)
        if (CampaignRules::IsGiftEnabled(gifts.At(i), settings))
            GrantGift(gifts.At(i).Name.c_str());
}

void Game::CarryOverToNewGamePlus(const Persistent& previous, Persistent& fresh)
{
    CampaignRules::CarryOverToNewGamePlus(previous, fresh);
}

bool Game::StampVersion()
{
    return CampaignRules::StampVersion(*GetSession().persistent);
}

std::int32_t Game::ComputeInventorySize() const
{
    return CampaignRules::ComputeInventorySize(*GetSession().persistent);
}

} // namespace qrn
