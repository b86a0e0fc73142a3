// The campaign set-up of a Game built without a save: the starting outset, the new game plus, the
// restart of a running campaign and the gifts, on the built bundle.
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/OutsetDefinition.h"
#include "Game/Persistence/CampaignRules.h"
#include "Game/Persistence/QuestLog.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Game/Battle/Game/GameTestSupport.h"

namespace qrn::test {
namespace {

// Builds a `Game` around a given campaign and reads the results from the campaign and the world.
// The expected sums come from the definition tables, so the tests follow the shipped values
// instead of fixed numbers.
class GameCampaignTest : public GameFixture
{
protected:
    Game& BuildWith(std::shared_ptr<Persistent> campaign)
    {
        settings.SetValue(Game::kSetEncounterSetting, Variant(std::string()));
        // Destroys the old game first. Assigning the new one alone would construct it while the
        // old one was still alive on the same `context`.
        game.reset();
        game = std::make_unique<Game>(std::move(campaign), context);
        return *game;
    }

    static int32_t OutsetMoney(const char* name) { return TableOf<OutsetDefinition>().Get(name).Money; }
    static bool QuestDone(const Persistent& campaign, const char* quest)
    {
        // A quest that is not in the log gives a null state, which counts as not done.
        const QuestStatePtr state = QuestLog::Find(campaign.Quests, mapped_const_string_ref::Intern(quest));
        return state && state->Completed;
    }
    // Those not on their way out: a removal is queued and done at the next step.
    static int CountPlayerActors(const World& world)
    {
        int count = 0;
        for (const auto& [id, actor] : world.registry.Actors())
            count += actor->faction == Constants::GetDefault().PlayerFaction && actor->destroyState == 0 ? 1 : 0;
        return count;
    }
};

TEST_F(GameCampaignTest, NewCampaignStartsFromItsOutsetWithTheStartInventory)
{
    // Every new campaign here receives this gift on top of its outset's money, so both go into the
    // expected sum.
    const int32_t gift = OutsetMoney("founders_cache");
    const struct
    {
        bool tutorialsOff;
        const char* outset;
        bool firstQuestDone;
    } cases[] = {
        {false, "start", false},
        {true, "skip_tutorial", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outset);
        auto campaign = NewCampaign();
        campaign->TutorialsOff = c.tutorialsOff;
        Game& built = BuildWith(campaign);
        const Persistent& progress = *built.GetSession().persistent;
        // An ordinary start works on the very object passed in; the new game plus below does not.
        EXPECT_EQ(&progress, campaign.get());
        EXPECT_EQ(progress.Stash.Money, OutsetMoney(c.outset) + gift);
        EXPECT_EQ(progress.Inventory.ItemTable.Slots, Constants::GetDefault().InventoryStartSize);
        // Guards the check above it: if the outset's size equalled the constant, that check could
        // not tell which of the two was used.
        EXPECT_NE(progress.Inventory.ItemTable.Slots, TableOf<OutsetDefinition>().Get("start").InventorySize);
        EXPECT_EQ(QuestDone(progress, "quest_first_outpost"), c.firstQuestDone);
        EXPECT_FALSE(progress.Summary.NewCampaign);
        EXPECT_EQ(progress.Summary.ProgramVersion, CampaignRules::kProgramVersionCode);
        // The default difficulty, Regular, comes second in the shipped table, after Easy.
        EXPECT_EQ(progress.Summary.DifficultyIndex, 1);
        EXPECT_EQ(built.GetSession().GetGameState(), GameState::Roaming);
        EXPECT_TRUE(progress.GrantedGroups.contains(mapped_const_string_ref::Intern("gift_founders_cache")));
        // This gift depends on the setting "Game.SupporterGift", which the test has not switched
        // on.
        EXPECT_FALSE(progress.GrantedGroups.contains(mapped_const_string_ref::Intern("gift_supporter_crate")));
        EXPECT_TRUE(progress.AreaName.empty());
    }
}

TEST_F(GameCampaignTest, NewGamePlusStartsAFreshCampaignWithTheCarryOver)
{
    // The test keeps its own pointer to the previous campaign, so it can still compare with it
    // after the game has moved on to a new one.
    auto previous = NewCampaign();
    previous->Summary.NewGamePlus = true;
    previous->Summary.PlayTime = 900.0;
    previous->Inventory.ItemTable.Add(CampaignRules::kCompletionCertificate);
    Game& built = BuildWith(previous);
    const Persistent& progress = *built.GetSession().persistent;
    EXPECT_NE(&progress, previous.get());
    // The previous campaign was given one certificate above; the new one holds that and one more.
    EXPECT_EQ(progress.Inventory.ItemTable.CountName(CampaignRules::kCompletionCertificate), 2);
    // Always the outset that skips the tutorial.
    EXPECT_TRUE(QuestDone(progress, "quest_first_outpost"));
    EXPECT_TRUE(progress.Summary.NewGamePlus);
    EXPECT_FALSE(progress.Summary.NewCampaign);
    EXPECT_EQ(progress.Summary.DifficultyName, previous->Summary.DifficultyName);
    EXPECT_EQ(progress.Summary.PlayTime, 900.0);
    EXPECT_EQ(progress.AreaName, "post_ngp");
}

TEST_F(GameCampaignTest, ASessionResetStartsAFreshCampaignBeforeTheNextBattleStep)
{
    for (const bool newGamePlus : {false, true}) {
        SCOPED_TRACE(newGamePlus);
        auto campaign = NewCampaign();
        campaign->Summary.NewGamePlus = newGamePlus;
        Game& built = BuildWith(campaign);
        Persistent& progress = *built.GetSession().persistent;
        // A value no outset is expected to give, so any set-up that ran would show in the money.
        progress.Stash.Money = 12345;
        const int certificates = progress.Inventory.ItemTable.CountName(CampaignRules::kCompletionCertificate);

        // Without a request the step leaves the campaign alone.
        Run(1);
        EXPECT_EQ(progress.Stash.Money, 12345);

        // Only files the request; the campaign changes within the next step.
        built.GetSimulator().RequestSessionReset();
        Run(1);
        // The campaign is reset in place, so references such as `progress` stay valid, unlike a
        // start with new game plus, which switches to another object.
        EXPECT_EQ(&*built.GetSession().persistent, &progress);
        // The outset's money alone: unlike the first start, the reset adds no gift.
        EXPECT_EQ(progress.Stash.Money, OutsetMoney(progress.TutorialsOff ? "skip_tutorial" : "start"));
        EXPECT_FALSE(progress.Summary.NewCampaign);
        EXPECT_FALSE(progress.Summary.NewGamePlus);
        // The reset hands out no further certificate, even when the campaign was marked for new
        // game plus.
        EXPECT_LE(progress.Inventory.ItemTable.CountName(CampaignRules::kCompletionCertificate), certificates);
        EXPECT_EQ(built.GetSession().GetGameState(), GameState::Roaming);
        // The battle's step cleared the request: the next step resets nothing.
        EXPECT_FALSE(built.GetSession().resetRequest);
        progress.Stash.Money = 7;
        Run(1);
        EXPECT_EQ(progress.Stash.Money, 7);
    }
}

TEST_F(GameCampaignTest, AGiftRefreshesTheCrewAboardOnlyWhileRoamingWithACrew)
{
    int refreshes = 0;
    // The crew's refresh is observed through this event, so the counter stands for the number of
    // refreshes.
    EventConnection flushed = events.assetFlushRequested.Connect([&refreshes] { ++refreshes; });
    const struct
    {
        const char* name;
        GameState state;
        bool crew;
        bool refreshed;
    } cases[] = {
        {"roaming with a crew", GameState::Roaming, true, true},
        {"in battle", GameState::Tactics, true, false},
        {"roaming without crew entries", GameState::Roaming, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game& built = BuildWith(NewCampaign());
        Persistent& campaign = *built.GetSession().persistent;
        if (!c.crew)
            campaign.Inventory.Rows.Entries.clear();
        // Also makes sure that a new campaign does have crew entries, or the rows with a crew
        // would test nothing.
        ASSERT_EQ(campaign.Inventory.Rows.Entries.empty(), !c.crew);
        built.GetSession().gameState = c.state;
        // Building the game has already granted this gift. Without forgetting that, the call below
        // would count as the second time and do nothing.
        built.ClearGrantedGifts();
        const int32_t money = campaign.Stash.Money;
        // Building the game may raise the event too; only the grants below are to be counted.
        refreshes = 0;
        built.GrantGift("gift_founders_cache");
        EXPECT_EQ(refreshes, c.refreshed ? 1 : 0);
        // The money arrives in all three rows; the state and the crew decide only about the
        // refresh.
        EXPECT_EQ(campaign.Stash.Money, money + OutsetMoney("founders_cache"));
        // Granted once: the second time changes nothing and refreshes nothing.
        built.GrantGift("gift_founders_cache");
        EXPECT_EQ(refreshes, c.refreshed ? 1 : 0);
        EXPECT_EQ(campaign.Stash.Money, money + OutsetMoney("founders_cache"));
    }
}

TEST_F(GameCampaignTest, GiftsAreGrantedOncePerCampaignAndFollowTheirSetting)
{
    auto campaign = NewCampaign();
    BuildWith(campaign);
    const int32_t money = campaign->Stash.Money;
    // The restart of a running campaign applies no outset and grants nothing twice.
    campaign->Stash.Money = 10;
    BuildWith(campaign);
    EXPECT_EQ(campaign->Stash.Money, 10);
    EXPECT_GT(money, 10);

    settings.SetValue("Game.SupporterGift", Variant(true));
    // The gift is picked up when a game is built, so the changed setting shows only after building
    // again; the further build below adds nothing to the 10 plus the gift.
    BuildWith(campaign);
    EXPECT_EQ(campaign->Stash.Money, 10 + OutsetMoney("supporter_crate"));
    EXPECT_TRUE(campaign->GrantedGroups.contains(mapped_const_string_ref::Intern("gift_supporter_crate")));
    BuildWith(campaign);
    EXPECT_EQ(campaign->Stash.Money, 10 + OutsetMoney("supporter_crate"));
}

TEST_F(GameCampaignTest, OutsetReplacesThePlayersCrewButNotDuringAnEncounter)
{
    Game& built = BuildWith(NewCampaign());
    World& world = built.GetWorld();
    // There has to be a crew to replace, or the count of 0 below would prove nothing.
    ASSERT_GT(CountPlayerActors(world), 0);
    built.ApplyOutset("skip_tutorial");
    // The old crew may still be in the registry at this point; the helper leaves out those already
    // marked for removal.
    EXPECT_EQ(CountPlayerActors(world), 0);
    // Exactly the outset's money: what the first outset and the gift had brought is replaced, not
    // added to.
    EXPECT_EQ(built.GetSession().persistent->Stash.Money, OutsetMoney("skip_tutorial"));

    built.GetSession().persistent->Stash.Money = 3;
    // With an encounter set the call must leave the campaign alone, so the 3 stays.
    world.encounter = EncounterDefinition::GetShared("cowbot_outpost");
    built.ApplyOutset("start");
    EXPECT_EQ(built.GetSession().persistent->Stash.Money, 3);
    world.encounter.reset();
}

} // namespace
} // namespace qrn::test
