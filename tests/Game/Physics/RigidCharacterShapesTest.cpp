#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/World/PhysicalObject.h"
#include "tests/Game/Physics/CharacterTestSupport.h"

namespace qrn {
namespace rigid_character_shapes_test {

using test::At;
using test::ExpectNear;

// A square of the half size around the bone's origin, clockwise on screen (positive area).
std::vector<fpVector3> Square(float half)
{
    return {{-half, -half, 0.0f}, {half, -half, 0.0f}, {half, half, 0.0f}, {-half, half, 0.0f}};
}

// One quad on the bone carrying the shape of its name.
std::uint32_t AddShapedPart(test::CharacterSketch& sketch, const std::string& name, std::uint32_t bone,
                            std::vector<fpVector3> points)
{
    sketch.AddShape(name, bone, std::move(points));
    return sketch.AddQuad(name, bone);
}

void HideQuad(RigidCharacter& character, std::size_t quad)
{
    character.player.visibility.at(quad) = true;
}

// A physical-object definition with a body of 20 x 20 units, added once.
PhysicalObjectDefinition& Debris(const std::string& name, float factor, float up)
{
    if (const PhysicalObjectDefinition* found = TableOf<PhysicalObjectDefinition>().Find(name))
        return const_cast<PhysicalObjectDefinition&>(*found);
    PhysicalObjectDefinition& definition = test::Define<PhysicalObjectDefinition>(name);
    definition.CollisionBox = {-10.0f, -10.0f, 20.0f, 20.0f};
    definition.Density = 1.0f;
    definition.HitForceFactor = factor;
    definition.HitForceUpConstant = up;
    return definition;
}

class ShapesTest : public test::CharacterFixture
{
protected:
    ShapesTest()
    {
        world.physics.Create();
        world.physics.world->SetGravity(b2Vec2(0.0f, 0.0f));
        physics = std::make_unique<PhysicsSimulator>(world);
        RigidCharacterHooks hooks;
        hooks.physics = physics.get();
        hooks.spawnPhysicalObject = [this](const std::string& name, const fpVector2& position,
                                           const fpVector2& velocity) -> PhysicalObject* {
            auto definition = TableOf<PhysicalObjectDefinition>().GetShared(name);
            if (!definition)
                return nullptr;
            EXPECT_TRUE(velocity.IsZero());
            auto object = std::make_unique<PhysicalObject>(std::move(definition));
            object->id = world.TakeEntityId();
            object->SetPosition(position);
            object->checkSolidOnCreate = false;
            // The pieces overlap where they came off; they must not push each other apart here.
            object->collideAgainst = static_cast<CollisionType>(0);
            world.registry.Register(*object);
            physics->CreateBody(*object);
            spawned.push_back(std::move(object));
            return spawned.back().get();
        };
        MakeSimulator(std::move(hooks));
    }
    ~ShapesTest() override
    {
        simulator.reset();
        spawned.clear();
        physics.reset();
    }

    // Applies the queued forces and runs one step; the velocities then show the forces.
    void ApplyForces()
    {
        physics->PostStep();
        world.physics.world->Step(0.01f, 6, 2);
    }

    static fpVector2 Velocity(const PhysicalObject& object)
    {
        const b2Vec2 v = object.body->GetLinearVelocity();
        return {v.x, v.y};
    }

    std::vector<std::string> SpawnedNames() const
    {
        std::vector<std::string> names;
        for (const auto& object : spawned)
            names.push_back(object->GetDefinition().Name.str());
        return names;
    }

    std::unique_ptr<PhysicsSimulator> physics;
    std::vector<std::unique_ptr<PhysicalObject>> spawned;
};

// The target: a 100 x 100 body (shape 0) around (1000, 500) and, beside it, a 40 x 40 box (shape 1)
// around (1200, 500) that no quad links, so it is always tested.
IrcDescription Target()
{
    test::CharacterSketch sketch;
    const std::uint32_t root = sketch.AddBone("Root", 0);
    const std::uint32_t side = sketch.AddBone("Side", root, At(200.0f, 0.0f));
    AddShapedPart(sketch, "Body", root, Square(50.0f));
    sketch.AddShape("Box", side, Square(20.0f));
    sketch.AddAnimation("Idle", 0.0f);
    return sketch.Build();
}

TEST_F(ShapesTest, ASegmentHitsTheFirstEdgeItCrosses)
{
    Actor& unit = AddUnit();
    CharacterEntry& entry = AddUnitCharacter(unit, Target(), {1000.0f, 500.0f});
    CharacterRayHit hit;

    ASSERT_TRUE(simulator->RayCastShapes(unit.id, {800.0f, 500.0f}, {400.0f, 0.0f}, hit, -1));
    ExpectNear(hit.point, {950.0f, 500.0f});
    ExpectNear(hit.normal, {-1.0f, 0.0f}, 1e-6f);
    EXPECT_EQ(hit.shape, 0);
    EXPECT_NEAR(hit.remaining, 0.625f, 1e-6f);
    EXPECT_EQ(hit.attachment, nullptr);

    // From below, upwards: the bottom edge, its normal pointing down.
    ASSERT_TRUE(simulator->RayCastShapes(unit.id, {1000.0f, 700.0f}, {0.0f, -400.0f}, hit, -1));
    ExpectNear(hit.point, {1000.0f, 550.0f});
    ExpectNear(hit.normal, {0.0f, 1.0f}, 1e-6f);

    // A crossing just past the end still counts, clamped to the end; further past it does not.
    const float reach = 150.0f / 1.0005f;
    ASSERT_TRUE(simulator->RayCastShapes(unit.id, {800.0f, 500.0f}, {reach, 0.0f}, hit, -1));
    ExpectNear(hit.point, {800.0f + reach, 500.0f});
    EXPECT_EQ(hit.remaining, 0.0f);
    EXPECT_FALSE(simulator->RayCastShapes(unit.id, {800.0f, 500.0f}, {140.0f, 0.0f}, hit, -1));

    // A hidden part's shape is not tested; the always-tested box still is.
    HideQuad(*entry.character, 0);
    ASSERT_TRUE(simulator->RayCastShapes(unit.id, {800.0f, 500.0f}, {600.0f, 0.0f}, hit, -1));
    EXPECT_EQ(hit.shape, 1);
    ExpectNear(hit.point, {1180.0f, 500.0f});

    EXPECT_FALSE(simulator->RayCastShapes(Entity::ID(9999), {800.0f, 500.0f}, {400.0f, 0.0f}, hit, -1));
}

TEST_F(ShapesTest, AStartInsideAShapeGivesItsNearestOutlinePoint)
{
    Actor& unit = AddUnit();
    AddUnitCharacter(unit, Target(), {1000.0f, 500.0f});
    CharacterRayHit hit;
    // The segment would cross the box beside; the containing body answers.
    ASSERT_TRUE(simulator->RayCastShapes(unit.id, {1000.0f, 520.0f}, {400.0f, 0.0f}, hit, -1));
    ExpectNear(hit.point, {1000.0f, 550.0f});
    EXPECT_EQ(hit.remaining, 0.0f);
    EXPECT_EQ(hit.shape, 0);
    ExpectNear(hit.normal, {0.0f, 1.0f}, 1e-6f);

    // The same outline wound the other way keeps its normals pointing out.
    test::CharacterSketch reversed;
    std::vector<fpVector3> points = Square(50.0f);
    std::reverse(points.begin(), points.end());
    AddShapedPart(reversed, "Body", reversed.AddBone("Root", 0), points);
    Actor& other = AddUnit();
    AddUnitCharacter(other, reversed.Build(), {1000.0f, 500.0f}, "reversed");
    ASSERT_TRUE(simulator->RayCastShapes(other.id, {1000.0f, 520.0f}, {400.0f, 0.0f}, hit, -1));
    ExpectNear(hit.normal, {0.0f, 1.0f}, 1e-6f);
    ASSERT_TRUE(simulator->RayCastShapes(other.id, {800.0f, 500.0f}, {400.0f, 0.0f}, hit, -1));
    ExpectNear(hit.normal, {-1.0f, 0.0f}, 1e-6f);
}

TEST_F(ShapesTest, TheMaskChoosesTheCharacterAndTheAttachmentsTested)
{
    // Attachments along the x axis at 100, 200, 300 and 400 with masks 2, 4, 6 and 1; the owner's body
    // at 500.
    test::CharacterSketch owner;
    const std::uint32_t root = owner.AddBone("Root", 0);
    AddShapedPart(owner, "Body", root, Square(10.0f));
    const std::uint32_t masks[4] = {2, 4, 6, 1};
    for (int i = 0; i < 4; ++i)
        owner.AddBone("Slot" + std::to_string(i), root, At(-400.0f + 100.0f * static_cast<float>(i), 0.0f));
    owner.AddAnimation("Idle", 0.0f);
    test::CharacterSketch trinket;
    AddShapedPart(trinket, "Trinket", trinket.AddBone("Root", 0), Square(10.0f));

    Actor& unit = AddUnit();
    CharacterEntry& entry = AddUnitCharacter(unit, owner.Build(), {500.0f, 0.0f});
    for (int i = 0; i < 4; ++i) {
        entry.character->Attach("A" + std::to_string(masks[i]), "Slot" + std::to_string(i), masks[i],
                                SpawnCharacter(trinket.Build(), "trinket"), "", 0.0f);
    }
    entry.character->Update(0.0f);
    CharacterRayHit hit;
    const auto first = [&](std::int32_t mask) -> std::string {
        if (!simulator->RayCastShapes(unit.id, {0.0f, 0.0f}, {1000.0f, 0.0f}, hit, mask))
            return "none";
        return hit.attachment != nullptr ? hit.attachment->name : "owner";
    };
    EXPECT_EQ(first(-7), "A1");
    EXPECT_EQ(first(2), "A2");
    EXPECT_EQ(first(4), "A4");
    EXPECT_EQ(first(8), "none");
    entry.character->FindAttachment("A1")->hidden = true;
    EXPECT_EQ(first(-7), "owner");
    EXPECT_EQ(first(1), "none");
}

TEST_F(ShapesTest, TheNearestShapeCountsInsideAsCloserThanAnyOutline)
{
    Actor& unit = AddUnit();
    CharacterEntry& entry = AddUnitCharacter(unit, Target(), {1000.0f, 500.0f});
    const RigidCharacter& character = *entry.character;
    using Result = std::pair<bool, std::int32_t>;
    EXPECT_EQ(FindNearestShape(character, {1000.0f, 500.0f}), Result(true, 0));
    EXPECT_EQ(FindNearestShape(character, {1120.0f, 500.0f}), Result(true, 1));
    // Just inside the body's edge: inside wins over any outline outside.
    EXPECT_EQ(FindNearestShape(character, {1049.0f, 500.0f}), Result(true, 0));

    test::CharacterSketch shapeless;
    shapeless.AddBone("Root", 0);
    Actor& other = AddUnit();
    CharacterEntry& plain = AddUnitCharacter(other, shapeless.Build(), {0.0f, 0.0f}, "shapeless");
    EXPECT_FALSE(FindNearestShape(*plain.character, {0.0f, 0.0f}).first);
}

// A unit's body as a chain of seven bones, each 100 further right, each with a part and a shape; a
// head part is hidden, a part without a shape, and a hat with a shape of its own.
class DebrisTest : public ShapesTest
{
protected:
    DebrisTest()
    {
        Debris("body_part", 1.0f, 0.0f);
        Debris("body_part_Link1", 1.0f, 0.0f);
        Debris("gib_link2", 1.0f, 0.0f);
        Debris("DebrisHat", 2.0f, 3.0f);
        HatDefinition& hat = HatDefinition::Find("debris_test_hat") != nullptr
                                 ? const_cast<HatDefinition&>(*HatDefinition::Find("debris_test_hat"))
                                 : test::Define<HatDefinition>("debris_test_hat");
        hat.CommonHat = mapped_const_string_ref::Intern("debris_test_common_hat");

        test::CharacterSketch sketch;
        std::uint32_t bone = sketch.AddBone("Link0", 0);
        AddShapedPart(sketch, "Link0", bone, Square(10.0f));
        for (int i = 1; i < 7; ++i) {
            bone = sketch.AddBone("Link" + std::to_string(i), bone, At(100.0f, 0.0f));
            AddShapedPart(sketch, "Link" + std::to_string(i), bone, Square(10.0f));
        }
        sketch.AddQuad("Bare", 0);
        hidden = AddShapedPart(sketch, "Hidden", 0, Square(5.0f));
        sketch.AddAnimation("Idle", 0.0f);
        body = sketch.Build();

        test::CharacterSketch hatSketch;
        AddShapedPart(hatSketch, "Brim", hatSketch.AddBone("Root", 0), Square(5.0f));
        hatCharacter = SpawnCharacter(hatSketch.Build(), "hat_character");

        definition = std::make_shared<ActorDefinition>();
        definition->Visuals.RenderPriority = 40;
        definition->DebrisReplacements[mapped_const_string_ref::Intern("Link2")] =
            mapped_const_string_ref::Intern("gib_link2");
    }

    CharacterEntry& AddBody(Actor& unit, const fpVector2& scale = {1.0f, 1.0f})
    {
        CharacterEntry& entry = AddUnitCharacter(unit, body, {0.0f, 0.0f}, "debris_body");
        entry.character->scale = scale;
        entry.character->Attach("DebrisHat", "Link3", 1, hatCharacter, "", 0.0f);
        entry.character->Update(0.0f);
        HideQuad(*entry.character, hidden);
        VisualAttachment request;
        request.name = mapped_const_string_ref::Intern("DebrisHat");
        unit.AddAttachment(request);
        unit.attachmentsChanged = false;
        return entry;
    }

    IrcDescription body;
    std::shared_ptr<RigidCharacter> hatCharacter;
    std::shared_ptr<ActorDefinition> definition;
    std::uint32_t hidden = 0;
};

TEST_F(DebrisTest, EveryVisibleShapedPartBecomesDebrisNamedByItsReplacementOrItsPart)
{
    Actor& unit = AddUnit(definition);
    AddBody(unit);
    world.hitFlashes.push_back({unit.id, 0.25f, 0.5f});
    simulator->SpawnBodyParts(unit, 1.0f, true, {"", {0.0f, 0.0f}, {5.0f, 0.0f}, {0.0f, 0.0f}});

    const std::vector<std::string> expected = {"body_part", "body_part_Link1", "gib_link2", "body_part",
                                               "body_part", "body_part",       "body_part", "DebrisHat"};
    EXPECT_EQ(SpawnedNames(), expected);
    for (std::size_t i = 0; i + 1 < spawned.size(); ++i) {
        SCOPED_TRACE(i);
        const PhysicalObject& part = *spawned[i];
        ASSERT_NE(part.body, nullptr);
        ExpectNear(part.GetPosition(), {100.0f * static_cast<float>(i), 0.0f}, 1e-2f);
        EXPECT_EQ(part.renderPriority, 40 + static_cast<std::int32_t>(i));
        EXPECT_EQ(part.partImage.str(), "Characters/Link" + std::to_string(i));
        // The outline around the part's own position.
        ASSERT_EQ(part.points.size(), 4u);
        ExpectNear(part.points[0], {-10.0f, -10.0f});
        ExpectNear(part.points[2], {10.0f, 10.0f});
        EXPECT_EQ(part.partTransform[0], 1.0f);
        EXPECT_EQ(part.partTransform[9], 0.0f);
        EXPECT_EQ(part.partTransform[10], 0.0f);
    }
    // The hat came off too, never to be replaced, and every piece flashes like the unit did.
    EXPECT_FALSE(spawned.back()->settles);
    EXPECT_EQ(spawned.back()->rigidCharacter.str(), "Characters/hat_character.irc");
    EXPECT_EQ(world.hitFlashes.size(), 1 + spawned.size());
    for (std::size_t i = 0; i < spawned.size(); ++i) {
        EXPECT_EQ(world.hitFlashes[i + 1].entity, spawned[i]->id);
        EXPECT_EQ(world.hitFlashes[i + 1].timeLeft, 0.25f);
        EXPECT_EQ(world.hitFlashes[i + 1].duration, 0.5f);
    }
    EXPECT_TRUE(unit.attachments.empty());
    EXPECT_TRUE(unit.attachmentsChanged);

    // No push asked for: nothing moves, but the hat's upward kick is not the body's to give.
    ApplyForces();
    for (std::size_t i = 0; i + 1 < spawned.size(); ++i)
        EXPECT_TRUE(Velocity(*spawned[i]).IsZero());
}

TEST_F(DebrisTest, TheHitForceFadesOverFiveHopsOfTheBoneTree)
{
    Actor& unit = AddUnit(definition);
    AddBody(unit);
    // The named shape of the second link is hit: hops 1, 0, 1, 2, 3, 4, 5 along the chain.
    simulator->SpawnBodyParts(unit, 2.0f, false, {"Link1", {100.0f, 0.0f}, {10.0f, 0.0f}, {5.0f, 0.0f}});
    ApplyForces();
    ASSERT_EQ(spawned.size(), 8u);
    const float full = Velocity(*spawned[1]).x;
    ASSERT_GT(full, 0.0f);
    const float shares[7] = {0.8f, 1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Velocity(*spawned[i]).x, full * shares[i], full * 1e-4f);
    }
    // The hat on the fourth link (two hops) gets its share times its factor 2, and no kick: it was
    // not knocked off.
    EXPECT_NEAR(Velocity(*spawned[7]).x, full * 0.6f * 2.0f, full * 1e-3f);
    EXPECT_NEAR(Velocity(*spawned[7]).y, 0.0f, 1e-5f);

    // An unknown shape name falls back to the shape nearest the hit point: the last link, five hops
    // from the first.
    const std::size_t first = spawned.size();
    Actor& other = AddUnit(definition);
    AddBody(other);
    simulator->SpawnBodyParts(other, 0.0f, false, {"nothing", {600.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, 0.0f}});
    ApplyForces();
    ASSERT_EQ(spawned.size(), first + 8);
    EXPECT_GT(Velocity(*spawned[first + 6]).x, 0.0f);
    EXPECT_GT(Velocity(*spawned[first + 2]).x, 0.0f);
    EXPECT_EQ(Velocity(*spawned[first + 1]).x, 0.0f);
    EXPECT_EQ(Velocity(*spawned[first]).x, 0.0f);
}

TEST_F(DebrisTest, AHatKnockedOffLeavesAsItsCommonHatAndIsKickedUp)
{
    Actor& unit = AddUnit(definition);
    unit.hat = mapped_const_string_ref::Intern("debris_test_hat");
    // Mirrored: the hat keeps the mirror in its scale and stands upright.
    CharacterEntry& entry = AddBody(unit, {-1.0f, 1.0f});
    entry.character->Attach("Hat", "Link3", 1, hatCharacter, "Link5", 0.0f);
    entry.character->Update(0.0f);
    Debris("Hat", 2.0f, 3.0f);
    VisualAttachment request;
    request.name = mapped_const_string_ref::Intern("Hat");
    unit.AddAttachment(request);

    PhysicalObject* hat = simulator->DetachAttachment(unit, "Hat", {-300.0f, 0.0f}, {10.0f, 0.0f}, true);
    ASSERT_NE(hat, nullptr);
    ExpectNear(hat->GetPosition(), {-300.0f, 0.0f}, 1e-2f);
    EXPECT_EQ(hat->lootName.str(), "debris_test_common_hat");
    EXPECT_EQ(hat->rigidCharacter.str(), "Characters/hat_character.irc");
    ExpectNear(hat->scale, {-1.0f, 1.0f}, 1e-6f);
    EXPECT_NEAR(hat->angle, 0.0f, 1e-5f);
    // Drawn in front of the whole body when it names a part to stand behind.
    EXPECT_EQ(hat->renderPriority, 40 + static_cast<std::int32_t>(body.quads.size()));
    EXPECT_TRUE(unit.hat.empty());
    ASSERT_EQ(unit.attachments.size(), 1u);
    EXPECT_EQ(unit.attachments[0].name.str(), "DebrisHat");

    ApplyForces();
    EXPECT_GT(Velocity(*hat).x, 0.0f);
    EXPECT_LT(Velocity(*hat).y, 0.0f);

    // Without a part to stand behind it goes two below the owner.
    PhysicalObject* other = simulator->DetachAttachment(unit, "DebrisHat", {0.0f, 0.0f}, {0.0f, 0.0f}, false);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->renderPriority, 38);
    EXPECT_TRUE(unit.attachments.empty());
}

TEST_F(DebrisTest, AnAttachmentWithoutADefinitionSpawnsNothingButIsStillRemoved)
{
    Actor& unit = AddUnit(definition);
    CharacterEntry& entry = AddBody(unit);
    entry.character->Attach("Unknown", "Link1", 1, hatCharacter, "", 0.0f);
    VisualAttachment request;
    request.name = mapped_const_string_ref::Intern("Unknown");
    unit.AddAttachment(request);
    unit.attachmentsChanged = false;
    EXPECT_EQ(simulator->DetachAttachment(unit, "Unknown", {0.0f, 0.0f}, {1.0f, 0.0f}, true), nullptr);
    EXPECT_TRUE(spawned.empty());
    ASSERT_EQ(unit.attachments.size(), 1u);
    EXPECT_EQ(unit.attachments[0].name.str(), "DebrisHat");
    EXPECT_TRUE(unit.attachmentsChanged);
}

TEST_F(DebrisTest, ACharacterWhoseBoneParentsLoopGetsNoEntryAndLeavesNoDebris)
{
    // Bones 1 and 2 name each other as parents: the file does not load.
    test::CharacterSketch looped;
    looped.AddBone("Root", 0);
    looped.AddBone("A", 2, At(100.0f, 0.0f));
    looped.AddBone("B", 1, At(200.0f, 0.0f));
    AddShapedPart(looped, "A", 1, Square(10.0f));
    AddShapedPart(looped, "B", 2, Square(10.0f));
    Actor& unit = AddUnit(definition);
    EXPECT_EQ(simulator->CreateEntry(unit.id, WriteCharacter(looped.Build(), "looped")), nullptr);
    simulator->SpawnBodyParts(unit, 0.0f, false, {"A", {100.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, 0.0f}});
    EXPECT_TRUE(spawned.empty());
}

TEST_F(DebrisTest, ACharacterWithoutShapesLeavesNoDebris)
{
    test::CharacterSketch shapeless;
    shapeless.AddQuad("Link1", shapeless.AddBone("Root", 0));
    Actor& unit = AddUnit(definition);
    AddUnitCharacter(unit, shapeless.Build(), {0.0f, 0.0f}, "shapeless");
    simulator->SpawnBodyParts(unit, 1.0f, false, {"", {0.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, 0.0f}});
    EXPECT_TRUE(spawned.empty());
}

} // namespace rigid_character_shapes_test
} // namespace qrn
