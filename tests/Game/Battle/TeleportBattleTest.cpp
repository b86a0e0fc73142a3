// Teleports on a drawn deck from the request to the unit standing on its new tile: the event
// action, an enemy's own action confirmed by the driver, and a player's action triggered by the HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/EventActionSimulator.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn::test {
namespace teleport_battle_test {

constexpr float kFrame = 1.0f / 30.0f;
// Enough frames for the camera to get there, the vanish, the move and the appearance.
constexpr int kMostFrames = 600;
constexpr int kFloorRow = 1;

class TeleportBattleTest : public TacticsPartsTest
{
protected:
    TeleportBattleTest()
    {
        ActionRegistry::RegisterAll();
        AddMap({"1111111111111111", "1111111111111111"});
        for (const char* effect : {"puff", "flash"}) {
            if (TableOf<EffectDefinition>().Find(effect) == nullptr)
                Define<EffectDefinition>(effect);
        }
        // Kept to the end of the process, as the units' definitions are.
        if (TableOf<AIDefinition>().Find("blinker_ai") == nullptr)
            Define<AIDefinition>("blinker_ai").MaxTargetRange = 2000.0f;
    }
    ~TeleportBattleTest() override
    {
        world.sequenceQueue.clear();
        ClearTable<ActionDefinition>();
    }

    // A teleport action with its two effects; an empty mode lands near an enemy.
    static void DefineBlink(const char* mode)
    {
        ActionDefinition& blink = Define<ActionDefinition>("blink");
        blink.Class = mapped_const_string_ref::Intern("Teleport");
        blink.Properties["TeleportMode"] = Variant(std::string(mode));
        blink.Properties["VanishEffect"] = Variant(std::string("puff"));
        blink.Properties["AppearEffect"] = Variant(std::string("flash"));
    }

    Actor& AddBlinker(int x, const char* faction)
    {
        Actor& unit = AddUnit(x, kFloorRow, faction, [](ActorDefinition& d) {
            d.Name = mapped_const_string_ref::Intern("blinker");
            d.AI = mapped_const_string_ref::Intern("blinker_ai");
        });
        Actions().AddAction(unit, mapped_const_string_ref::Intern("blink"));
        unit.actionPoints = 1;
        return unit;
    }

    ActorActionSimulator& Actions() { return tactics->GetActions(); }

    SequenceTeleport* PendingTeleport()
    {
        for (const auto& step : world.sequenceQueue) {
            if (!step->done && step->key == "teleport")
                return static_cast<SequenceTeleport*>(step.get());
        }
        return nullptr;
    }

    // The unfinished steps but the turn's end, which the turn member would serve.
    std::vector<std::string> Busy() const
    {
        std::vector<std::string> keys = PendingKeys();
        keys.erase(std::remove(keys.begin(), keys.end(), "turn"), keys.end());
        return keys;
    }

    // Battle frames until the steps have run and the unit has finished acting; the player's input
    // comes first, as it does in a frame.
    void RunUntilSettled(Actor& unit, bool playerInput)
    {
        FrameTime frame;
        frame.dt = kFrame;
        for (int i = 0; i < kMostFrames; ++i) {
            if (Busy().empty() && unit.actionPhase == ActorActionSimulator::kIdle)
                return;
            if (playerInput) {
                UserInput input;
                Actions().HandleInput(unit, input);
            }
            simulator.GetEventActionSimulator().Update(frame);
            simulator.GetSequenceSimulator().Update(kFrame);
            standIns->camera->Update(frame);
            tactics->Update(kFrame);
        }
        ADD_FAILURE() << "still busy: " << Busy().size() << " steps, phase " << unit.actionPhase;
    }

    // The posted step is the unit's, carries both effects and names a free floor tile elsewhere.
    iVector2 ExpectStep(const Actor& unit)
    {
        const SequenceTeleport* step = PendingTeleport();
        EXPECT_NE(step, nullptr);
        if (step == nullptr)
            return unit.GetTilePosition();
        EXPECT_EQ(step->unit, unit.id);
        EXPECT_EQ(step->vanishEffect, "puff");
        EXPECT_EQ(step->appearEffect, "flash");
        EXPECT_EQ(step->tile.y, kFloorRow);
        EXPECT_NE(step->tile, unit.GetTilePosition());
        EXPECT_TRUE(unit.teleporting);
        return step->tile;
    }

    static void ExpectLanded(const Actor& unit, const iVector2& tile)
    {
        EXPECT_EQ(unit.GetTilePosition(), tile);
        ASSERT_NE(unit.locomotion.node, nullptr);
        EXPECT_EQ(iVector2(unit.locomotion.node->tileX, unit.locomotion.node->tileY), tile);
        EXPECT_FALSE(unit.teleporting);
        EXPECT_FALSE(unit.vanished);
    }
};

// The event action finds the unit by its definition, lets it learn its targets and posts the
// step of its action; the step moves it next to, not onto, the crew.
TEST_F(TeleportBattleTest, TheEventActionMovesTheUnitNearAHostile)
{
    DefineBlink("");
    Actor& crew = AddUnit(2, kFloorRow, "crew");
    Actor& pirate = AddBlinker(13, "pirates");
    EventAction teleport;
    teleport.type = EventType::Teleport;
    teleport.text1 = mapped_const_string_ref::Intern("blinker");
    teleport.text2 = mapped_const_string_ref::Intern("blink");
    simulator.GetEventActionSimulator().RunActions({teleport});
    const iVector2 tile = ExpectStep(pirate);
    EXPECT_NE(tile, crew.GetTilePosition());
    // Near mode: at most eight steps from the crew.
    EXPECT_LE(std::abs(tile.x - crew.GetTilePosition().x), 8);
    RunUntilSettled(pirate, false);
    ExpectLanded(pirate, tile);
}

// An enemy's teleport: the driver confirms it, it performs until its step has run and is booked.
TEST_F(TeleportBattleTest, AnEnemysTeleportIsConfirmedByTheDriverAndWaitsForItsStep)
{
    DefineBlink("");
    Actor& crew = AddUnit(2, kFloorRow, "crew");
    Actor& pirate = AddBlinker(13, "pirates");
    pirate.knownTargets.insert(static_cast<std::int32_t>(crew.id.value));
    Activate(pirate);
    Actions().UpdateBlocking();
    ASSERT_TRUE(Actions().TrySelectAction(pirate, mapped_const_string_ref::Intern("blink")));
    Actions().Update(kFrame);
    EXPECT_EQ(pirate.actionPhase, ActorActionSimulator::kPerforming);
    const iVector2 tile = ExpectStep(pirate);
    RunUntilSettled(pirate, false);
    ExpectLanded(pirate, tile);
    EXPECT_EQ(pirate.actionPoints, 0);
}

// A player's teleport is confirmed by the HUD's trigger, not by the driver: the trigger picks the
// tile, the player's input lets the action perform, and the unit lands far from where it stood.
TEST_F(TeleportBattleTest, APlayersTeleportPicksItsTileWhenTheHudTriggersIt)
{
    DefineBlink("max_distance");
    Actor& crew = AddBlinker(1, "crew");
    Activate(crew);
    Actions().UpdateBlocking();
    Actions().RefreshAvailability(crew);
    const ActionPtr blink = crew.FindAction("blink");
    ASSERT_NE(blink, nullptr);
    ASSERT_TRUE(blink->IsUsable()) << blink->reason;
    Actions().TriggerAction(crew.id, blink.get());
    EXPECT_EQ(crew.actionPhase, ActorActionSimulator::kSelected);
    const iVector2 tile = ExpectStep(crew);
    // With nobody around, every tile five or more columns away scores best.
    EXPECT_GE(std::abs(tile.x - 1), 5);
    RunUntilSettled(crew, true);
    ExpectLanded(crew, tile);
    EXPECT_EQ(crew.actionPoints, 0);
    EXPECT_EQ(crew.currentAction, nullptr);
}

} // namespace teleport_battle_test
} // namespace qrn::test
