/*
 * Checks how objects get child objects from their definition and how the children stay tied to a
 * bone of the parent. Registering a parent makes its start children and writes an entry per child
 * into world.entityBindings, keyed by the child's id and naming parent and attachment. Update then
 * makes the children of pending parents, moves bound children to their bones, and destroys those
 * whose parent or bone is gone. The tests supply the bones by hand through members.characters, so
 * a bone must be entered before an Update or the child bound to it is lost.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Battle/ChildSpawnSimulator.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {
namespace {

class ChildSpawnSimulatorTest : public SimulatorTest
{
protected:
    void SetUp() override
    {
        Define<GameObjectDefinition>("barrel");
        Define<GameObjectDefinition>("flag").DirectionMode = DirectionMode::FlipX;
        GameObjectDefinition& turret = Define<GameObjectDefinition>("turret");
        // An entry is the child's definition, the bone and whether it is made at the start. Here
        // the flag alone is held back.
        turret.ChildObjects = {{Interned("barrel"), Interned("Mount"), true},
                               {Interned("flag"), Interned("Pole"), false},
                               {Interned("barrel"), Interned("Back"), true}};
    }
    void TearDown() override { ClearTable<GameObjectDefinition>(); }

    ChildSpawnSimulator& Children() { return simulator->GetChildSpawnSimulator(); }
    std::int32_t ParentOf(const Entity& child) const
    {
        // Bindings are looked up by the child, with targetId naming the parent; 0 stands for a
        // child that is not bound.
        const EntityBinding* binding = world.entityBindings.find_value(static_cast<std::int32_t>(child.id.value));
        return binding ? binding->targetId : 0;
    }
};

TEST_F(ChildSpawnSimulatorTest, ARunTimeObjectGetsItsStartChildrenBoundAndALoadedOneNone)
{
    GameObject& turret = *Entities().SpawnGameObject({30.0f, 40.0f}, "turret", true);
    // Set while the turret is still pending, because the children take over their parent's faction
    // when they are made during registration.
    turret.faction = Interned("pirates");
    Entities().ProcessPendingEntities();
    // The parent, then the two SpawnAtStart children registered at once, in list order.
    ASSERT_EQ(world.registry.All().size(), 3u);
    ASSERT_EQ(world.entityBindings.size(), 2u);
    // Ids are handed out in order: the turret has 1, its children 2 and 3.
    for (std::uint32_t id : {2u, 3u}) {
        const GameObject* child = world.registry.GetGameObject(Entity::ID(id));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetDefinition().Name, "barrel");
        EXPECT_EQ(child->faction, "pirates");
        EXPECT_EQ(child->position, (fpVector2{30.0f, 40.0f}));
        EXPECT_EQ(ParentOf(*child), 1);
    }
    EXPECT_EQ(world.entityBindings.find_value(2)->attachment, "Mount");
    EXPECT_EQ(world.entityBindings.find_value(3)->attachment, "Back");
    // The parent has a character (a game object in the stand-in): its flag bit 0 is set.
    EXPECT_EQ(members.characters.at(1).flags, 1u);
    EXPECT_TRUE(Children().HasBoundChildren(turret));
    EXPECT_FALSE(Children().HasBoundChildren(*world.registry.Find(Entity::ID(2))));

    // An object read from a save gets none.
    GameObject* loaded = Entities().MakeGameObject(TableOf<GameObjectDefinition>().GetShared("turret")).release();
    loaded->id = world.TakeEntityId();
    // The object is put together by hand, with its own id and this register state, which keeps
    // RegisterEntity from making start children.
    loaded->registerState = 1;
    Entities().RegisterEntity(*loaded);
    EXPECT_EQ(world.registry.All().size(), 4u);
    EXPECT_FALSE(Children().HasBoundChildren(*loaded));

    // A pending parent gets every child at the next update.
    Children().pendingParents.push_back(loaded->id);
    // No entity has the id 99; the entry is dropped from the list without making anything.
    Children().pendingParents.push_back(Entity::ID(99));
    // Update also destroys children whose bone is missing, so both parents need the bones their
    // children hang on. The second parent needs "Pole" as well, since it gets the flag too.
    members.characters.at(1).bones = {{"Mount", {}}, {"Back", {}}};
    members.characters.at(loaded->id.value).bones = {{"Mount", {}}, {"Pole", {}}, {"Back", {}}};
    simulator->Update({});
    EXPECT_TRUE(Children().pendingParents.empty());
    // Four objects before, plus all three entries of the list, the one not marked for the start
    // included.
    EXPECT_EQ(world.registry.All().size(), 7u);
    EXPECT_TRUE(Children().HasBoundChildren(*loaded));
}

TEST_F(ChildSpawnSimulatorTest, AChildFollowsItsBoneAndTurnsWithIt)
{
    GameObject& parent = *Entities().SpawnGameObject({}, "barrel", false);
    struct Case
    {
        const char* child;
        fpVector2 direction;
        float angle;
        fpVector2 facing; // the child's direction afterwards
    };
    const float pi = 3.14159265f;
    // The expected angle is the bone direction's angle, counted from 0 to 2 pi, plus pi / 2. So
    // (0, -1) gives 1.5 pi + 0.5 pi = 2 pi and not 0, and the length of the direction, 3 in the
    // second case, plays no part.
    const Case cases[] = {
        {"barrel", {1.0f, 0.0f}, pi / 2, {std::cos(pi / 2), std::sin(pi / 2)}},
        {"barrel", {0.0f, 3.0f}, pi, {std::cos(pi), std::sin(pi)}},
        {"barrel", {0.0f, -1.0f}, 2 * pi, {std::cos(2 * pi), std::sin(2 * pi)}},
        {"barrel", {-2.0f, -2.0f}, 1.25f * pi + pi / 2, {std::cos(1.75f * pi), std::sin(1.75f * pi)}},
        // Flipped objects keep their direction while the angle follows.
        {"flag", {0.0f, 1.0f}, pi, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.child) + " " + std::to_string(c.direction.x) + "," + std::to_string(c.direction.y));
        GameObject& child = *Entities().SpawnGameObject({}, c.child, false);
        Children().Bind(child, parent.id, Interned("Hand"));
        members.characters.at(parent.id.value).bones["Hand"] = {{70.0f, -15.0f}, c.direction, 0.0f};
        Children().Update();
        EXPECT_EQ(child.position, (fpVector2{70.0f, -15.0f}));
        // Previous and current values are set together, so the child is placed on the bone at once
        // and does not appear to travel there.
        EXPECT_EQ(child.previousPosition, child.position);
        EXPECT_NEAR(child.angle, c.angle, 1e-5f);
        EXPECT_EQ(child.previousAngle, child.angle);
        EXPECT_NEAR(child.direction.x, c.facing.x, 1e-5f);
        EXPECT_NEAR(child.direction.y, c.facing.y, 1e-5f);
        // Removes the child before the next case; its binding goes with the next Update.
        Entities().DestroyEntityImmediate(child);
        Entities().ProcessDestroyQueue();
    }
}

TEST_F(ChildSpawnSimulatorTest, ChildrenOfAGoneParentOrBoneAreDestroyedAndUnbound)
{
    GameObject& parent = *Entities().SpawnGameObject({}, "barrel", false);
    // The parent gets "Hand" only, so the child bound to "Tail" below has no bone to follow.
    members.characters.at(parent.id.value).bones["Hand"] = {};
    GameObject& held = *Entities().SpawnGameObject({}, "barrel", false);
    GameObject& boneless = *Entities().SpawnGameObject({}, "barrel", false);
    GameObject& gone = *Entities().SpawnGameObject({}, "barrel", false);
    Children().Bind(held, parent.id, Interned("Hand"));
    Children().Bind(boneless, parent.id, Interned("Tail"));
    Children().Bind(gone, parent.id, Interned("Hand"));
    // A binding whose child no longer exists just goes.
    Entities().DestroyEntityImmediate(gone);
    Entities().ProcessDestroyQueue();
    // Throws away the calls recorded while setting up, so that the list below holds just what
    // Update caused.
    TakeCalls();
    Children().Update();
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"OnGameObjectDestroyed " + std::to_string(boneless.id.value)}));
    EXPECT_EQ(boneless.destroyState, 1);
    // Of three bindings one is left: the missing child's entry went without a destroy call, the
    // boneless child's together with its object.
    EXPECT_EQ(world.entityBindings.size(), 1u);
    EXPECT_EQ(ParentOf(held), static_cast<std::int32_t>(parent.id.value));

    // The parent dies: its character goes, and the held child with it.
    Entities().DestroyEntityImmediate(parent);
    Entities().ProcessDestroyQueue();
    Children().Update();
    EXPECT_EQ(held.destroyState, 1);
    EXPECT_TRUE(world.entityBindings.empty());
}

TEST_F(ChildSpawnSimulatorTest, ADefinitionLeadingBackToItselfIsSkippedAndLogged)
{
    // a -> b -> a, and c -> c.
    Define<GameObjectDefinition>("a").ChildObjects = {{Interned("b"), Interned("Mount"), true}};
    Define<GameObjectDefinition>("b").ChildObjects = {{Interned("a"), Interned("Mount"), true},
                                                      {Interned("barrel"), Interned("Mount"), true}};
    Define<GameObjectDefinition>("c").ChildObjects = {{Interned("c"), Interned("Mount"), true}};
    LogCapture log;
    Entities().SpawnGameObject({}, "a", false);
    // a, its b, and b's barrel; b's a is skipped.
    EXPECT_EQ(world.registry.All().size(), 3u);
    Entities().SpawnGameObject({}, "c", false);
    EXPECT_EQ(world.registry.All().size(), 4u);
    // One line for the "a" skipped below "b" and one for the "c" skipped below itself.
    EXPECT_EQ(log.Lines().size(), 2u);
    // The chain is unwound: a later "b" makes its "a" again.
    Entities().SpawnGameObject({}, "b", false);
    // Three more: "b", its "a" and its barrel. This time it is the "b" below "a" that is skipped.
    EXPECT_EQ(world.registry.All().size(), 7u);
}

} // namespace
} // namespace qrn::test
