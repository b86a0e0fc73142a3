/*
 * Tests how units choose, delay and speak their barks. A unit's definition maps event names to
 * lines, a BarkDefinition table gives an event its odds, delay and priority, and a request either
 * is refused, waits on the unit as barkEvent and barkTimer, or becomes a world text. The tests
 * read the pending fields or the texts shown, and compare copies of the global random state to pin
 * down how many numbers a request draws. The definition tables outlive a single test, so the
 * fixture empties them around each one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Battle/BarkSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Definitions/Base/BarkDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "tests/Game/Battle/ShownWorldTexts.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace bark_simulator_test {

// Gives the unit's definition the lines of the events.
std::function<void(ActorDefinition&)> Lines(const std::vector<std::pair<std::string, std::vector<std::string>>>& lines)
{
    // Captures by copy, because the returned function runs later, when the unit is added, and the
    // caller's temporary list is gone by then.
    return [lines](ActorDefinition& definition) {
        for (const auto& [event, keys] : lines) {
            // Indexing creates the event's list on first use, so an event given with no keys still
            // gets an empty entry.
            auto& list = definition.Barks[mapped_const_string_ref::InternString(event)];
            for (const std::string& key : keys)
                list.push_back(mapped_const_string_ref::InternString(key));
        }
    };
}

class BarkSimulatorTest : public test::TacticsPartsTest
{
protected:
    BarkSimulatorTest()
    {
        // Definitions left by another test would change odds and delays here, so the table is
        // emptied before the three known barks go in.
        test::ClearTable<BarkDefinition>();
        // Spoken lines never wait for each other here.
        test::Define<WorldTextDefinition>("speak_bark").SpawnDelay = -1.0f;
        // Odds of 1 take chance out of the result. The 0.5 delay leaves this bark pending after a
        // request, and its priority of 0 lets "death", at 1, replace it.
        DefineBark("damaged_light", 1.0f, 0.5f, 0);
        DefineBark("death", 1.0f, 0.5f, 1);
        // With no delay the line is spoken inside RequestBark itself, so tests using this event
        // see the text without calling Update.
        DefineBark("damaged_heavy", 1.0f, 0.0f, 0);
        // Units are placed in row 1, directly above the row of # tiles.
        map = &AddMap({"..........", "..........", "##########"});
        barks = &tactics->GetBarks();
    }
    ~BarkSimulatorTest() override
    {
        test::ClearTable<BarkDefinition>();
        test::ClearTable<WorldTextDefinition>();
    }

    static void DefineBark(const std::string& name, float probability, float delay, std::int32_t priority)
    {
        BarkDefinition& bark = test::Define<BarkDefinition>(name);
        bark.Probability = probability;
        bark.Delay = delay;
        bark.Priority = priority;
    }

    // A certain bark that waits long enough to be read back as pending.
    static void DefinePending(const std::string& name)
    {
        // A name already in the table keeps its values: "damaged_light" stays at a delay of 0.5
        // rather than 5. Without a definition the event would fall back to odds of 0.5 and the
        // test could fail by chance.
        if (TableOf<BarkDefinition>().Find(name) == nullptr)
            DefineBark(name, 1.0f, 5.0f, 0);
    }

    // The texts spoken so far.
    std::vector<std::string> Spoken() const { return test::ShownTexts(world, "speak_bark"); }

    TileMap* map = nullptr;
    BarkSimulator* barks = nullptr;
};

TEST_F(BarkSimulatorTest, APendingBarkSpeaksOnceItsDelayRunsOut)
{
    Actor& unit = AddUnit(2, 1, "crew", Lines({{"damaged_light", {"ouch"}}}));
    barks->RequestBark(unit, "damaged_light");
    EXPECT_EQ(unit.barkEvent, "damaged_light");
    EXPECT_FLOAT_EQ(unit.barkTimer, 0.5f);
    // Leaves about 0.2 of the 0.5 delay, so nothing may be spoken yet; the next update uses up the
    // rest.
    barks->Update(0.3f);
    EXPECT_TRUE(Spoken().empty());
    barks->Update(0.2f);
    EXPECT_EQ(Spoken(), std::vector<std::string>{"ouch"});
    // Spoken once only.
    barks->Update(1.0f);
    EXPECT_EQ(Spoken().size(), 1u);
}

TEST_F(BarkSimulatorTest, AUnitInTheDarkOrWithoutLinesNeverBarks)
{
    // Three reasons for refusal: a unit in the dark, a unit with no lines at all, and a unit with
    // lines for another event only. The event has odds of 1 and no delay, so a request that
    // slipped through would show its text at once.
    Actor& hidden = AddUnit(2, 1, "crew", Lines({{"damaged_heavy", {"argh"}}}));
    Hide(*map, 2, 1);
    Actor& mute = AddUnit(5, 1, "crew");
    Actor& other = AddUnit(7, 1, "crew", Lines({{"death", {"bye"}}}));
    const Random before = random;
    barks->RequestBark(hidden, "damaged_heavy");
    barks->RequestBark(mute, "damaged_heavy");
    barks->RequestBark(other, "damaged_heavy");
    barks->Update(1.0f);
    EXPECT_TRUE(Spoken().empty());
    EXPECT_TRUE(hidden.barkEvent.empty());
    // Refused before any number is drawn.
    EXPECT_EQ(random, before);
}

// A pending bark is replaced only by a strictly more important one.
TEST_F(BarkSimulatorTest, OnlyAHigherPriorityReplacesAPendingBark)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* pending;
    };
    const Case cases[] = {
        {"damaged_light", "death", "death"},
        {"death", "damaged_light", "death"},
        {"damaged_light", "damaged_light", "damaged_light"},
        // An event without a definition has priority 0 and does not replace one of priority 0.
        {"damaged_light", "dodged", "damaged_light"},
    };
    int x = 0;
    for (const Case& c : cases) {
        // Each unit has lines for all three events, since a request without lines is refused
        // before priority matters. A fresh unit per case keeps one case's pending bark out of the
        // next.
        Actor& unit = AddUnit(x++, 1, "crew", Lines({{"damaged_light", {"a"}}, {"death", {"b"}}, {"dodged", {"c"}}}));
        barks->RequestBark(unit, c.first);
        barks->RequestBark(unit, c.second);
        EXPECT_EQ(unit.barkEvent, c.pending) << c.first << " then " << c.second;
    }
}

TEST_F(BarkSimulatorTest, AnEventWithoutDefinitionBarksWithTheDefaultOddsAndDelay)
{
    Actor& unit = AddUnit(2, 1, "crew", Lines({{"dodged", {"missed me"}}}));
    // Draws of a copy tell which requests pass the odds of 0.5.
    int expectedPasses = 0;
    // The copy must be taken before the first request. It stays in step because each request draws
    // just one number: a single line needs no choice, and a bark that is never updated shows no
    // text and draws no seed.
    Random copy = random;
    for (int i = 0; i < 20; ++i) {
        if (copy.NextFloat() <= 0.5f)
            ++expectedPasses;
    }
    int passes = 0;
    for (int i = 0; i < 20; ++i) {
        // Clears the pending bark, which would otherwise block the next request of equal priority
        // and spoil the count.
        unit.barkEvent.clear();
        unit.barkTimer = 0.0f;
        barks->RequestBark(unit, "dodged");
        if (unit.barkEvent == "dodged") {
            ++passes;
            EXPECT_FLOAT_EQ(unit.barkTimer, 0.2f);
        }
    }
    EXPECT_EQ(passes, expectedPasses);
    // Guards against a sequence that passes or fails every time, which would prove nothing about
    // the odds.
    EXPECT_GT(passes, 0);
    EXPECT_LT(passes, 20);
}

TEST_F(BarkSimulatorTest, ABarkIsRefusedWhileTheUnitsLastBarkTextIsShown)
{
    Actor& unit = AddUnit(2, 1, "crew", Lines({{"damaged_heavy", {"argh"}}}));
    EntitySimulator& entities = simulator.GetEntitySimulator();
    barks->RequestBark(unit, "damaged_heavy");
    ASSERT_EQ(Spoken().size(), 1u);
    ASSERT_TRUE(unit.barkTextId.IsValid());
    // The spawned text has to be processed before the registry can find it by its id.
    entities.ProcessPendingEntities();
    Entity* text = world.registry.Find(unit.barkTextId);
    ASSERT_NE(text, nullptr);
    barks->RequestBark(unit, "damaged_heavy");
    EXPECT_EQ(Spoken().size(), 1u);
    // Once the text is gone the unit speaks again.
    const Entity::ID first = unit.barkTextId;
    entities.DestroyEntity(*text, true);
    // DestroyEntity alone is not enough here; the queue has to run before the text is gone and the
    // unit may speak again.
    entities.ProcessDestroyQueue();
    ASSERT_TRUE(Spoken().empty());
    barks->RequestBark(unit, "damaged_heavy");
    EXPECT_EQ(Spoken(), std::vector<std::string>{"argh"});
    EXPECT_NE(unit.barkTextId, first);
}

TEST_F(BarkSimulatorTest, DamageChoosesTheEventByTheShareOfHitPoints)
{
    struct Case
    {
        std::int32_t damage;
        std::int32_t hitPointsLeft;
        const char* event;
    };
    // Hit points left are those after the damage. Out of 100, a loss of 40 is still light and 41
    // is heavy, while zero or fewer points left means death however small the damage, as with 5
    // damage and -3 left.
    const Case cases[] = {
        {0, 100, "damaged_none"},  {1, 99, "damaged_light"}, {40, 60, "damaged_light"},
        {41, 59, "damaged_heavy"}, {100, 0, "death"},        {5, -3, "death"},
    };
    int x = 0;
    for (const Case& c : cases) {
        Actor& unit = AddUnit(x++, 1, "crew", [](ActorDefinition& definition) {
            definition.HitPoints = 100;
            Lines({{"damaged_none", {"a"}}, {"damaged_light", {"b"}}, {"damaged_heavy", {"c"}}, {"death", {"d"}}})(
                definition);
        });
        DefinePending(c.event);
        unit.hitPoints = c.hitPointsLeft;
        barks->BarkDamaged(c.damage, unit);
        EXPECT_EQ(unit.barkEvent, c.event) << c.damage;
    }
}

TEST_F(BarkSimulatorTest, CrewWithinAThousandUnitsMournADeadUnit)
{
    AddMap({"....................", "####################"});
    Actor& enemy = AddUnit(0, 1, "cowbots", [](ActorDefinition& definition) {
        definition.Name = mapped_const_string_ref::Intern("grunt");
    });
    const auto mourner = Lines({{"death_grunt", {"got one"}}});
    Actor& near = AddUnit(8, 1, "crew", mourner);
    Actor& far = AddUnit(9, 1, "crew", mourner);
    // Stands one column from the enemy, well inside the range, so only its absence from the crew
    // list can keep it silent.
    Actor& stranger = AddUnit(1, 1, "crew", mourner);
    // Exactly 1000 units and 1001 units away.
    near.SetPosition({enemy.GetPosition().x + 1000.0f, near.GetPosition().y});
    far.SetPosition({enemy.GetPosition().x + 1001.0f, far.GetPosition().y});
    world.crewIds = {static_cast<std::int32_t>(near.id.value), static_cast<std::int32_t>(far.id.value)};
    DefinePending("death_grunt");
    // BarkDamaged reads the death from the hit points, so they must be zero before the call. The
    // mourners' event is "death_" followed by the dead unit's definition name, here "grunt".
    enemy.hitPoints = 0;
    barks->BarkDamaged(3, enemy);
    EXPECT_EQ(near.barkEvent, "death_grunt");
    EXPECT_TRUE(far.barkEvent.empty());
    // Not on the crew list.
    EXPECT_TRUE(stranger.barkEvent.empty());
}

TEST_F(BarkSimulatorTest, TheLineIsDrawnFromTheGlobalRandomOnlyWhenThereIsAChoice)
{
    Actor& single = AddUnit(2, 1, "crew", Lines({{"damaged_heavy", {"only"}}}));
    Random before = random;
    barks->RequestBark(single, "damaged_heavy");
    EXPECT_EQ(Spoken(), std::vector<std::string>{"only"});
    // One draw for the odds, none for the line, one for the seed of the text that shows it.
    before.NextFloat();
    before.NextUInt();
    EXPECT_EQ(random, before);

    const std::vector<std::string> lines = {"one", "two", "three"};
    Actor& chatty = AddUnit(5, 1, "crew", Lines({{"damaged_heavy", lines}}));
    // Replays the request's draws in their order: the odds, the line, then the seed of the text.
    // Swapping them would predict the wrong line.
    Random copy = random;
    copy.NextFloat();
    const std::uint64_t drawn = copy.NextUInt();
    copy.NextUInt();
    barks->RequestBark(chatty, "damaged_heavy");
    // Scales a 32-bit draw to an index from 0 to 2. A draw of 2147483648 times 3 is 6442450944,
    // and shifting right by 32 gives 1, the line "two". The 64-bit type of drawn keeps the product
    // from overflowing.
    EXPECT_EQ(Spoken().back(), lines[static_cast<std::size_t>((drawn * 3) >> 32)]);
    EXPECT_EQ(random, copy);
}

TEST_F(BarkSimulatorTest, TheMissionStartBarksForTheCrewAboardUnlessTheEncounterSilencesIt)
{
    Actor& crew = AddUnit(2, 1, "crew", Lines({{"mission_start", {"here we go"}}}));
    Actor& enemy = AddUnit(5, 1, "cowbots", Lines({{"mission_start", {"intruders"}}}));
    DefinePending("mission_start");
    world.crewIds = {static_cast<std::int32_t>(crew.id.value)};
    // No encounter: nobody speaks.
    barks->BarkMissionStart();
    EXPECT_TRUE(crew.barkEvent.empty());

    auto encounter = std::make_shared<EncounterDefinition>();
    encounter->DisableStartBark = true;
    // The world shares this object, so changing the flag below takes effect without assigning the
    // encounter again.
    world.encounter = encounter;
    barks->BarkMissionStart();
    EXPECT_TRUE(crew.barkEvent.empty());

    encounter->DisableStartBark = false;
    barks->BarkMissionStart();
    EXPECT_EQ(crew.barkEvent, "mission_start");
    EXPECT_TRUE(enemy.barkEvent.empty());
}

TEST_F(BarkSimulatorTest, ComposedEventNamesFollowTheOrderAndTheModifier)
{
    // The bare "order_" line is a decoy: an event name composed without the order's kind would
    // find it and fail the comparison.
    Actor& unit =
        AddUnit(2, 1, "cowbots", Lines({{"order_Fire", {"a"}}, {"modifier_stunned", {"b"}}, {"order_", {"c"}}}));
    DefinePending("order_Fire");
    unit.aiOrder.kind = AIOrderKind::Fire;
    barks->BarkOrder(unit);
    EXPECT_EQ(unit.barkEvent, "order_Fire");

    // A second unit is used because the first still has "order_Fire" pending, and a modifier bark
    // of the same priority 0 could not replace it.
    Actor& other = AddUnit(5, 1, "crew", Lines({{"modifier_stunned", {"b"}}}));
    DefinePending("modifier_stunned");
    barks->BarkModifier(other, "stunned");
    EXPECT_EQ(other.barkEvent, "modifier_stunned");
}

} // namespace bark_simulator_test
} // namespace qrn
