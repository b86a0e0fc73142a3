/*
 * Checks how visible units become alerted and how the intro steps that present them are queued,
 * grouped, ordered and ended. Units are placed on a flat map and their flags or the session set up
 * before AlertVisibleEnemies runs; the outcome is then read from the units and from
 * world.sequenceQueue. The last test posts its intros through the sequence simulator instead and
 * steps them with UpdateEnemyIntro.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Battle/AlertSimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn {
namespace alert_simulator_test {

class AlertSimulatorTest : public test::TacticsPartsTest
{
protected:
    AlertSimulatorTest()
    {
        // Units are placed at y 1, directly above the "#" row. Thirty columns leave room for
        // groups several separating distances apart.
        map = &AddMap(
            {"..............................", "..............................", "##############################"});
        alert = &tactics->GetAlert();
        // Groups: units whose focus points are closer than three cells apart and less than a row off.
        alert->separateIntroDistance = {360.0f, 60.0f};
    }

    // Picks the intro steps out of the queue in queue order, so index 0 is the one queued first.
    // The pointers are borrowed: the queue owns the steps, and a result must not be used after its
    // step has left the queue. The cast relies on the key "enemyIntro" belonging to
    // SequenceEnemyIntro alone.
    std::vector<SequenceEnemyIntro*> Intros() const
    {
        std::vector<SequenceEnemyIntro*> intros;
        for (const auto& step : world.sequenceQueue) {
            if (step->key == "enemyIntro")
                intros.push_back(static_cast<SequenceEnemyIntro*>(step.get()));
        }
        return intros;
    }

    TileMap* map = nullptr;
    AlertSimulator* alert = nullptr;
};

TEST_F(AlertSimulatorTest, SeenUnitsAreAlertedAndIntroducedInGroupsOnce)
{
    // With 120 units to a cell, x 2 and x 4 are 240 apart, under the limit of 360, and share a
    // group. The unit at x 12 is 960 from its nearest neighbour and gets its own.
    Actor& first = AddUnit(2, 1, "cowbots");
    Actor& second = AddUnit(4, 1, "cowbots");
    Actor& far = AddUnit(12, 1, "cowbots");
    Actor& hidden = AddUnit(20, 1, "cowbots");
    Hide(*map, 20, 1);
    alert->AlertVisibleEnemies();
    EXPECT_TRUE(first.alerted && second.alerted && far.alerted);
    EXPECT_FALSE(hidden.alerted);
    EXPECT_TRUE(world.enemiesAlerted);
    const auto intros = Intros();
    ASSERT_EQ(intros.size(), 2u);
    std::vector<std::vector<Entity::ID>> groups = {intros[0]->units, intros[1]->units};
    // No unit is active here, so this test does not depend on the order of the groups: sorting by
    // size puts the pair first.
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    EXPECT_EQ(groups[0].size(), 2u);
    EXPECT_EQ(groups[1], std::vector<Entity::ID>{far.id});
    EXPECT_EQ(intros[0]->label, "enemy");
    EXPECT_FLOAT_EQ(intros[0]->camera.speed, Constants::GetDefault().IntroCameraEnemySpeed);

    // Seen again: nothing new to introduce.
    alert->AlertVisibleEnemies();
    // The queue is not advanced between the two calls, so a repeated introduction would raise the
    // count above two.
    EXPECT_EQ(Intros().size(), 2u);
}

// The per-unit rules: who is alerted, who reacts, who joins an intro.
TEST_F(AlertSimulatorTest, NeverAlertSkipIntroAndActivationFollowTheUnit)
{
    test::Define<ConversationDefinition>("never_said");
    test::Define<ConversationDefinition>("spotted");
    Actor& blocked = AddUnit(2, 1, "cowbots", [](ActorDefinition& definition) {
        definition.OnAlertConversation = mapped_const_string_ref::Intern("never_said");
    });
    blocked.blockAlert = true;
    Actor& skipping = AddUnit(8, 1, "cowbots", [](ActorDefinition& definition) {
        definition.OnAlertConversation = mapped_const_string_ref::Intern("spotted");
        definition.ActivateOnAlert = true;
    });
    skipping.skipIntro = true;
    Actor& sleeper = AddUnit(14, 1, "cowbots", [](ActorDefinition& definition) { definition.ActivateOnAlert = true; });
    sleeper.properties["DoNotActivateOnAlert"] = Variant(true);
    Actor& offGraph = AddUnit(20, 1, "cowbots");
    // A unit without a locomotion node is passed over, although it stands in plain view.
    offGraph.locomotion.node = nullptr;
    alert->AlertVisibleEnemies();

    EXPECT_FALSE(blocked.alerted);
    EXPECT_TRUE(skipping.alerted);
    // Skipping the intro still marks the unit as introduced; it only gets no step in the queue.
    EXPECT_TRUE(skipping.introduced);
    EXPECT_TRUE(sleeper.alerted);
    EXPECT_FALSE(offGraph.alerted);
    std::vector<std::string> said;
    for (const auto& step : world.sequenceQueue) {
        if (const auto* conversation = dynamic_cast<const SequenceConversation*>(step.get()))
            said.push_back(conversation->name.str());
    }
    EXPECT_EQ(said, std::vector<std::string>{"spotted"});
    // Cleared ahead of the ASSERT below, which would leave the test on failure and keep the
    // definitions for later tests.
    test::ClearTable<ConversationDefinition>();
    const auto intros = Intros();
    ASSERT_EQ(intros.size(), 1u);
    EXPECT_EQ(intros[0]->units, std::vector<Entity::ID>{sleeper.id});
}

TEST_F(AlertSimulatorTest, NothingIsAlertedOutsideBattle)
{
    Actor& unit = AddUnit(2, 1, "cowbots");
    // The game state is the only thing that keeps this visible unit from being alerted.
    session.gameState = GameState::Roaming;
    alert->AlertVisibleEnemies();
    EXPECT_FALSE(unit.alerted);
    EXPECT_TRUE(Intros().empty());
}

TEST_F(AlertSimulatorTest, AUnitExactlyTheSeparatingDistanceAwayStartsANewGroup)
{
    Actor& first = AddUnit(2, 1, "cowbots");
    // Three cells of 120 units equal the limit exactly, and grouping needs a distance strictly
    // below it.
    Actor& exact = AddUnit(5, 1, "cowbots"); // 360 units to the side
    alert->AlertVisibleEnemies();
    const auto intros = Intros();
    ASSERT_EQ(intros.size(), 2u);
    EXPECT_EQ(intros[0]->units.size(), 1u);
    EXPECT_EQ(intros[1]->units.size(), 1u);
    EXPECT_NE(intros[0]->units[0], intros[1]->units[0]);
    static_cast<void>(first);
    static_cast<void>(exact);
}

// The camera visits the farthest group first and ends at the one nearest to the active unit.
TEST_F(AlertSimulatorTest, IntroStepsRunFromTheFarthestGroupToTheNearest)
{
    // The player's units know of the fight already.
    Actor& active = AddUnit(0, 1, "crew");
    active.alerted = true;
    Activate(active);
    // Created in the order 4, 24, 10, so that creation order cannot pass for the expected order by
    // distance from x 0: 24, 10, 4.
    Actor& a = AddUnit(4, 1, "cowbots");
    Actor& c = AddUnit(24, 1, "cowbots");
    Actor& b = AddUnit(10, 1, "cowbots");
    alert->AlertVisibleEnemies();
    const auto intros = Intros();
    ASSERT_EQ(intros.size(), 3u);
    EXPECT_EQ(intros[0]->units, std::vector<Entity::ID>{c.id});
    EXPECT_EQ(intros[1]->units, std::vector<Entity::ID>{b.id});
    EXPECT_EQ(intros[2]->units, std::vector<Entity::ID>{a.id});
    // The centre is the bounds centre of the group raised by the camera's height offset.
    const fpRect bounds = a.GetBounds();
    EXPECT_FLOAT_EQ(intros[2]->camera.to.x, bounds.x + bounds.width * 0.5f);
    EXPECT_FLOAT_EQ(intros[2]->camera.to.y,
                    bounds.y + bounds.height * 0.5f + Constants::GetDefault().CameraHeightOffset);
}

TEST_F(AlertSimulatorTest, AnIntroEndsWhenItsTimeIsUpOrNobodyIsLeftToShow)
{
    const Constants& constants = Constants::GetDefault();
    Actor& shown = AddUnit(2, 1, "cowbots");
    Actor& skipping = AddUnit(4, 1, "cowbots");
    skipping.skipIntro = true;
    SequenceSimulator& sequence = simulator.GetSequenceSimulator();
    auto* first = sequence.PostEnemyIntro({shown.id}, {}, 100.0f, "enemy");
    // Neither id can be shown: one unit skips its intro and 9999 matches no unit placed here.
    auto* nobody = sequence.PostEnemyIntro({skipping.id, Entity::ID(9999)}, {}, 100.0f, "enemy");
    auto* last = sequence.PostEnemyIntro({shown.id}, {}, 100.0f, "enemy");

    // Another intro follows: the shorter linger time.
    first->camera.linger = constants.IntroCameraLingerTime;
    // A linger equal to the limit does not end the step yet; the time has to be exceeded, as the
    // extra 0.01 below does.
    alert->UpdateEnemyIntro();
    EXPECT_FALSE(first->done);
    first->camera.linger = constants.IntroCameraLingerTime + 0.01f;
    alert->UpdateEnemyIntro();
    EXPECT_TRUE(first->done);

    // Nobody left to introduce: done at once.
    alert->UpdateEnemyIntro();
    EXPECT_TRUE(nobody->done);

    // The last one lingers for the final time; a skip ends it at once.
    last->camera.linger = constants.IntroCameraLingerTime + 0.01f;
    alert->UpdateEnemyIntro();
    // The expected value is computed from the constants, so the check holds whether the final
    // linger time is shorter or longer than the ordinary one.
    EXPECT_EQ(last->done, constants.IntroCameraLingerTimeFinal < last->camera.linger);
    last->skip = true;
    alert->UpdateEnemyIntro();
    EXPECT_TRUE(last->done);
}

} // namespace alert_simulator_test
} // namespace qrn
