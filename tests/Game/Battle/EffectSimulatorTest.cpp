/*
 * Runs the effect simulator against a test world and checks which fields of an effect an update or
 * a sent event changes. Effects and anchors are spawned without queueing, so they take part at
 * once; a test then writes their state by hand, calls Update or SendEvent, and reads the same
 * fields back. An effect knows its anchor only by id and bone name, and each update looks both up
 * afresh. The table tests run their cases in one world, so every loop ends by removing what it
 * spawned.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Game/Battle/EffectSimulator.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/World/Effect.h"
#include "Game/World/Ladder.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn::test {
namespace {

class EffectSimulatorTest : public SimulatorTest
{
protected:
    void SetUp() override
    {
        // "spark" sets no flag and is the baseline. Each of the other three effects sets a single
        // one, so a differing result in a case can be put down to that flag.
        Define<EffectDefinition>("spark");
        Define<EffectDefinition>("lamp").IgnoreRotation = true;
        Define<EffectDefinition>("glow").Center = true;
        Define<EffectDefinition>("pinned").RequireBone = true;
        Define<GameObjectDefinition>("crate");
        Define<ActorDefinition>("grunt");
    }
    void TearDown() override
    {
        ClearTable<EffectDefinition>();
        ClearTable<GameObjectDefinition>();
        ClearTable<ActorDefinition>();
    }

    EffectSimulator& Effects() { return simulator->GetEffectSimulator(); }
    Effect& Spawn(const char* name, fpVector2 at = {})
    {
        Effect& effect = *Entities().SpawnEffect(at, 0.0f, name, 0.0f, false);
        // No anchor in these tests is turned by 9, so a rotation of 9 after an update means it was
        // left alone, and another value means it was copied from the anchor.
        effect.rotation = 9.0f;
        return effect;
    }
    // A registered crate at (100, 50) turned by 0.5, its box 40 x 20 at (-20, -20).
    GameObject& Anchor()
    {
        GameObject& crate = *Entities().SpawnGameObject({100.0f, 50.0f}, "crate", false);
        crate.angle = 0.5f;
        // The box centre lies at (-20 + 40 / 2, -20 + 20 / 2) = (0, -10) from the position, that
        // is at (100, 40). The centred case expects just this point, so the turn by 0.5 is not
        // applied to the offset.
        crate.boundsOffset = {-20.0f, -20.0f};
        crate.boundsSize = {40.0f, 20.0f};
        return crate;
    }
};

TEST_F(EffectSimulatorTest, FinishedEffectsGoUnlessKeptOrWaitingForAnEvent)
{
    struct Case
    {
        const char* name;
        std::function<void(Effect&)> setUp;
        std::int32_t destroyState;
        bool finished;
        bool on;
    };
    // An on or toggle event keeps a finished effect alive: it is switched off and no longer
    // finished, ready for its event. An off event alone gives it nothing to wait for, so it goes
    // like a plain one.
    const Case cases[] = {
        {"plain", [](Effect&) {}, 1, true, true},
        {"kept", [](Effect& e) { e.keepWhenFinished = true; }, 0, true, true},
        {"on event", [](Effect& e) { e.onEvent = "dock"; }, 0, false, false},
        {"toggle event", [](Effect& e) { e.toggleEvent = "alarm"; }, 0, false, false},
        {"off event only", [](Effect& e) { e.offEvent = "undock"; }, 1, true, true},
    };
    for (const Case& c : cases) {
        Effect& effect = Spawn("spark");
        effect.finished = true;
        // Runs after finished is set, so a case adds only what sets it apart from the plain one.
        c.setUp(effect);
        Effects().Update();
        EXPECT_EQ(effect.destroyState, c.destroyState) << c.name;
        EXPECT_EQ(effect.finished, c.finished) << c.name;
        EXPECT_EQ(effect.on, c.on) << c.name;
        // Some cases have already been marked by Update and some have not. A second request is
        // harmless, so all can be removed the same way, and no kept effect lives on into the next
        // case.
        Entities().DestroyEntityImmediate(effect);
        Entities().ProcessDestroyQueue();
    }
}

TEST_F(EffectSimulatorTest, AnEventSwitchesByTheFirstMatchingName)
{
    struct Case
    {
        const char* name;
        const char* on;
        const char* off;
        const char* toggle;
        bool onBefore;
        // After "dock" is sent.
        bool onAfter;
        bool restart;
        bool finished;
    };
    // The names are tried in the order on, off, toggle, and the first match ends the search. In
    // the "off" case the toggle also reads "dock"; if it ran too, the effect would be on again. On
    // and toggle clear finished, but only on asks for a restart.
    const Case cases[] = {
        {"on and off both dock: only on", "dock", "dock", "", false, true, true, false},
        {"off", "", "dock", "dock", true, false, false, true},
        {"toggle off", "", "", "dock", true, false, false, false},
        {"toggle on", "", "", "dock", false, true, false, false},
        {"other names", "alarm", "undock", "alarm", true, true, false, true},
    };
    for (const Case& c : cases) {
        Effect& effect = Spawn("spark");
        effect.onEvent = c.on;
        effect.offEvent = c.off;
        effect.toggleEvent = c.toggle;
        effect.on = c.onBefore;
        // Starting out finished makes the clearing visible: a case that expects false shows that
        // the event itself reset it.
        effect.finished = true;
        effect.keepWhenFinished = true;
        Effects().SendEvent("dock");
        EXPECT_EQ(effect.on, c.onAfter) << c.name;
        EXPECT_EQ(effect.restart, c.restart) << c.name;
        EXPECT_EQ(effect.finished, c.finished) << c.name;
        Entities().DestroyEntityImmediate(effect);
        Entities().ProcessDestroyQueue();
    }
}

TEST_F(EffectSimulatorTest, AnAttachedEffectFollowsItsBoneOrItsEntity)
{
    struct Case
    {
        const char* name;
        const char* definition;
        const char* bone;
        bool anchorHasCharacter;
        fpVector2 position;
        float rotation;
        const char* boneAfter;
        std::int32_t destroyState;
    };
    // The pose is already in world coordinates: the effect is expected at (7, 8), not at the
    // crate's (100, 50) plus that.
    const BonePose hand{{7.0f, 8.0f}, {0.0f, 1.0f}, 1.25f};
    // A character without the bone clears the name, so later updates go straight to the entity.
    // With no character at all the bone cannot be looked up, and the name stays. A required bone
    // that is missing marks the effect for destruction but still places it in the same update.
    const Case cases[] = {
        {"bone", "spark", "Hand", true, {7.0f, 8.0f}, 1.25f, "Hand", 0},
        {"bone, rotation ignored", "lamp", "Hand", true, {7.0f, 8.0f}, 9.0f, "Hand", 0},
        {"missing bone: the entity from now on", "spark", "Tail", true, {100.0f, 50.0f}, 0.5f, "", 0},
        {"missing required bone: destroyed, follows the entity",
         "pinned",
         "Tail",
         true,
         {100.0f, 50.0f},
         0.5f,
         "Tail",
         1},
        {"no character: the entity, bone kept", "spark", "Hand", false, {100.0f, 50.0f}, 0.5f, "Hand", 0},
        {"entity", "spark", "", true, {100.0f, 50.0f}, 0.5f, "", 0},
        {"entity centre", "glow", "", true, {100.0f, 40.0f}, 0.5f, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& anchor = Anchor();
        // Spawning the crate has to have made its character entry, since at() throws when there is
        // none. Erasing the entry gives the case without a character.
        if (c.anchorHasCharacter)
            members.characters.at(anchor.id.value).bones["Hand"] = hand;
        else
            members.characters.erase(anchor.id.value);
        // No case expects (-5, -5), so an effect that failed to follow cannot pass by chance.
        Effect& effect = Spawn(c.definition, {-5.0f, -5.0f});
        effect.attachedId = anchor.id;
        effect.boneName = Interned(c.bone);
        Effects().Update();
        EXPECT_EQ(effect.position, c.position);
        // Both positions are set to the same point, so following leaves no step between the
        // previous and the current one.
        EXPECT_EQ(effect.previousPosition, c.position);
        EXPECT_EQ(effect.rotation, c.rotation);
        EXPECT_EQ(effect.boneName, c.boneAfter);
        EXPECT_EQ(effect.destroyState, c.destroyState);
        EXPECT_FALSE(effect.anchorLost);
        Entities().DestroyAllEntities();
    }
}

TEST_F(EffectSimulatorTest, AnEffectWhoseAnchorWentIsDetachedWhereItIs)
{
    GameObject& anchor = Anchor();
    Effect& effect = Spawn("spark", {3.0f, 4.0f});
    effect.attachedId = anchor.id;
    effect.boneName = Interned("Hand");
    Entities().DestroyEntityImmediate(anchor);
    // The crate is deleted here and its reference dangles from now on. The effect still holds the
    // old id, which the next update can no longer find.
    Entities().ProcessDestroyQueue();
    Effects().Update();
    EXPECT_TRUE(effect.anchorLost);
    EXPECT_FALSE(effect.attachedId.IsValid());
    EXPECT_TRUE(effect.boneName.empty());
    EXPECT_EQ(effect.position, (fpVector2{3.0f, 4.0f}));
    EXPECT_EQ(effect.destroyState, 0);
    // Detached, it is left alone.
    effect.anchorLost = false;
    Effects().Update();
    EXPECT_FALSE(effect.anchorLost);
}

TEST_F(EffectSimulatorTest, AMuzzleEffectWaitsWhileTheWeaponIsDownAndRestartsAtTheMuzzle)
{
    Actor& actor = *Entities().SpawnActorAt({60.0f, 30.0f}, "grunt", false);
    actor.aimAngle = 0.75f;
    Effect& flash = Spawn("spark", {1.0f, 1.0f});
    flash.attachedId = actor.id;
    flash.boneName = Interned("Muzzle");
    flash.finished = true;
    flash.keepWhenFinished = true;

    // The flag is the one used for a vanished anchor, but here the id and bone must survive: the
    // next step expects the effect back at this actor without attaching it again.
    Effects().Update();
    EXPECT_TRUE(flash.anchorLost);
    EXPECT_EQ(flash.position, (fpVector2{1.0f, 1.0f}));

    actor.weaponRaised = true;
    flash.keepWhenFinished = false;
    // With finished cleared, the restart expected below cannot come from the effect having ended.
    flash.finished = false;
    Effects().Update();
    EXPECT_FALSE(flash.anchorLost);
    EXPECT_TRUE(flash.restart);
    EXPECT_EQ(flash.position, (fpVector2{60.0f, 30.0f}));
    // The angle is the actor's aim, not the 9 that Spawn had set.
    EXPECT_EQ(flash.rotation, 0.75f);

    // The free-fire action holds it back while it runs.
    actor.muzzleEffectsSuspended = true;
    // Moving the actor shows that a held back effect does not follow: it stays at x = 60 while the
    // actor stands at 90.
    actor.SetPosition({90.0f, 30.0f});
    Effects().Update();
    EXPECT_TRUE(flash.anchorLost);
    EXPECT_EQ(flash.position, (fpVector2{60.0f, 30.0f}));

    // "Muzzle" on an entity that is no actor follows the entity itself.
    GameObject& crate = Anchor();
    Effect& other = Spawn("spark");
    other.attachedId = crate.id;
    other.boneName = Interned("Muzzle");
    Effects().Update();
    EXPECT_EQ(other.position, (fpVector2{100.0f, 50.0f}));
    EXPECT_EQ(other.boneName, "Muzzle");
}

} // namespace
} // namespace qrn::test
