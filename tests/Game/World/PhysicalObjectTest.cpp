/*
 * Checks how a physical object is built from its definition, how its saved block is written and
 * read, and how its motion passes to and from a Box2D body. Objects are filled, written to bytes
 * and read into a second object, or read from a block put together field by field. That hand-made
 * block is itself compared with the writer's output, so the version and error cases vary a layout
 * known to match. The last test attaches a dynamic and a static body and follows the motion
 * through one read and two further saves.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "Game/World/PhysicalObject.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace physical_object_test {

using Definition = std::shared_ptr<PhysicalObjectDefinition>;

// Each call gives a new definition, so an edit made for one object cannot reach another. The check
// is needed because calling an empty std::function throws; without an edit the defaults stay.
Definition MakeDefinition(const std::function<void(PhysicalObjectDefinition&)>& edit = {})
{
    auto definition = std::make_shared<PhysicalObjectDefinition>();
    if (edit)
        edit(*definition);
    return definition;
}

mapped_const_string_ref Name(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

TEST(PhysicalObjectTest, ConstructionTakesItsValuesFromTheDefinition)
{
    struct Case
    {
        const char* name;
        std::function<void(PhysicalObjectDefinition&)> edit;
        std::function<void(const PhysicalObject&)> check;
    };
    const Case cases[] = {
        {"a replacement makes it settle", [](PhysicalObjectDefinition& d) { d.ReplacementWhenStill = "crate_broken"; },
         [](const PhysicalObject& o) { EXPECT_TRUE(o.settles); }},
        {"no replacement: it never settles", [](PhysicalObjectDefinition& d) { d.ReplacementWhenStill = ""; },
         [](const PhysicalObject& o) { EXPECT_FALSE(o.settles); }},
        {"a fade time starts the timer with its delay",
         [](PhysicalObjectDefinition& d) {
             d.FadeTime = 2.0f;
             d.FadeDelay = 0.25f;
         },
         [](const PhysicalObject& o) {
             EXPECT_TRUE(o.fade.running);
             // The timer covers the delay and the fade together, 0.25 + 2.0 = 2.25, while duration
             // keeps the fade time alone.
             EXPECT_FLOAT_EQ(o.fade.timeLeft, 2.25f);
             EXPECT_FLOAT_EQ(o.fade.duration, 2.0f);
         }},
        {"no fade time keeps the timer stopped", [](PhysicalObjectDefinition& d) { d.FadeDelay = 0.25f; },
         [](const PhysicalObject& o) {
             EXPECT_FALSE(o.fade.running);
             // The delay by itself has no effect: both times stay at the timer's own 0.8 and the
             // 0.25 is not added.
             EXPECT_FLOAT_EQ(o.fade.timeLeft, 0.8f);
             EXPECT_FLOAT_EQ(o.fade.duration, 0.8f);
         }},
        {"collision, priority and defaults",
         [](PhysicalObjectDefinition& d) {
             d.CollisionType = CollisionType::CoverSoft;
             d.CollideAgainst = CollisionType::Actor | CollisionType::Interior;
             d.Visuals.RenderPriority = 7;
         },
         [](const PhysicalObject& o) {
             EXPECT_EQ(o.collisionType, CollisionType::CoverSoft);
             EXPECT_EQ(o.collideAgainst, CollisionType::Actor | CollisionType::Interior);
             EXPECT_EQ(o.renderPriority, 7);
             EXPECT_TRUE(o.checkSolidOnCreate);
             EXPECT_EQ(o.scale, fpVector2(1.0f, 1.0f));
             EXPECT_EQ(o.rigidCharacter, "");
             EXPECT_TRUE(o.points.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicalObject object(MakeDefinition(c.edit));
        EXPECT_EQ(object.type, EntityType::PhysicalObject);
        c.check(object);
    }
}

// Something in every saved field.
void Fill(PhysicalObject& object)
{
    object.id = Entity::ID(31);
    object.SetPosition({240.0f, -60.0f});
    object.rects = {{1.0f, 2.0f, 3.0f, 4.0f}, {-5.0f, 6.0f, 7.5f, 8.0f}};
    object.rigidCharacter = Name("pirate");
    object.scale = {-1.0f, 2.0f};
    object.partImage = Name("pirate_arm");
    for (std::size_t i = 0; i < object.partTransform.size(); ++i)
        object.partTransform[i] = static_cast<float>(i) * 0.5f - 1.0f;
    object.renderPriority = 12;
    object.points = {{0.0f, 0.0f}, {10.0f, 0.0f}, {5.0f, -8.0f}};
    object.fade = {true, 0.5f, 1.5f, 2};
    object.checkSolidOnCreate = false;
    object.settles = true;
    object.lootName = Name("chest");
    object.velocity = {30.0f, -60.0f};
    object.angle = 0.75f;
    object.angularVelocity = -2.0f;
}

// The block by hand after the Entity block, with the fields a fixture varies.
struct Block
{
    // The reader accepts 0 and 1 and refuses 2. The two accepted versions differ in how the fade
    // is stored.
    std::uint32_t version = 1;
    // Just the written count: Bytes puts one point after it whatever the number, so a larger value
    // makes the block promise points it does not hold.
    std::uint32_t pointCount = 1;
    std::uint8_t checkSolid = 1;
    std::vector<std::uint8_t> rawFade; // the 16 bytes of version 0
    std::string partImage;
    fpVector2 velocity{0.0f, 0.0f};
    float angle = 0.0f;
    float spin = 0.0f;

    // Only the Entity block comes from the object; the rest are constants here or the members
    // above. The order of the calls is the saved layout, so a change to the writer has to be
    // repeated here. If given, fadeAt receives the offset of the first fade byte from the start of
    // the whole block.
    test::Bytes Bytes(const PhysicalObject& object, std::size_t* fadeAt = nullptr) const
    {
        test::Bytes b;
        b.data = test::EntityBlockBytes(object);
        b.Var(version).Var(1).Raw(fpRect(1.0f, 2.0f, 3.0f, 4.0f));
        b.Str("crate").Raw(fpVector2(1.0f, 1.0f)).Str(partImage);
        for (int i = 0; i < 12; ++i)
            b.Raw(0.0f);
        b.Raw(std::int32_t(3)).Var(pointCount).Raw(fpVector2(1.0f, 2.0f));
        if (fadeAt != nullptr)
            *fadeAt = b.data.size();
        // Version 0 holds the timer as raw bytes, and rawFade must have all 16 or the fields after
        // it shift. Version 1 writes it field by field, here stopped with both times at 0.8.
        if (version == 0)
            b.data.insert(b.data.end(), rawFade.begin(), rawFade.end());
        else
            b.Var(0).Byte(0).Raw(0.8f).Raw(0.8f).Byte(0);
        b.Byte(checkSolid).Byte(0).Str("");
        b.Raw(velocity).Raw(angle).Raw(spin);
        return b;
    }
};

TEST(PhysicalObjectTest, WriteReadWriteGivesTheSameBytes)
{
    PhysicalObject object(MakeDefinition());
    Fill(object);
    PhysicalObject read(MakeDefinition());
    test::ExpectSameBytesAfterRoundTrip(object, read);
    EXPECT_EQ(read.rects.size(), 2u);
    EXPECT_EQ(read.rects[1].width, 7.5f);
    EXPECT_EQ(read.partImage, "pirate_arm");
    EXPECT_EQ(read.partTransform, object.partTransform);
    EXPECT_EQ(read.points, object.points);
    EXPECT_EQ(read.fade.kind, 2);
    EXPECT_EQ(read.lootName, "chest");
    EXPECT_EQ(read.velocity, object.velocity);
    EXPECT_EQ(read.angle, 0.75f);
    // Fill does not set previousAngle; the read gives it the saved angle as well, so both start
    // equal.
    EXPECT_EQ(read.previousAngle, 0.75f);
    EXPECT_EQ(read.angularVelocity, -2.0f);
    EXPECT_EQ(read.GetPosition(), fpVector2(240.0f, -60.0f));

    // The hand fixture is the writer's layout.
    PhysicalObject plain(MakeDefinition());
    // These four match the constants in Block::Bytes. The remaining fields stay as constructed, so
    // the fixture's scale of 1, empty names, zero transform and 0.8 fade times have to agree with
    // those defaults.
    plain.rects = {{1.0f, 2.0f, 3.0f, 4.0f}};
    plain.rigidCharacter = Name("crate");
    plain.renderPriority = 3;
    plain.points = {{1.0f, 2.0f}};
    EXPECT_EQ(test::WriteBytes(plain), Block().Bytes(plain).data);
}

TEST(PhysicalObjectTest, AVersionZeroBlockDecodesItsRawFade)
{
    PhysicalObject object(MakeDefinition());
    // Any non-zero byte counts as running in the raw form, which is why 9 is tried. The checkSolid
    // byte, in contrast, is refused when it is 2.
    for (std::uint8_t running : {0, 1, 9}) {
        Block block;
        block.version = 0;
        // The filler marks the bytes that carry no value. Byte 0 is the running flag, 4 to 7 the
        // time left, 8 to 11 the duration and 12 the kind; 1 to 3 and 13 to 15 keep 0xAB and must
        // not affect the result.
        block.rawFade.assign(16, 0xAB);
        block.rawFade[0] = running;
        const float timeLeft = 0.125f;
        const float duration = 3.0f;
        std::memcpy(&block.rawFade[4], &timeLeft, 4);
        std::memcpy(&block.rawFade[8], &duration, 4);
        block.rawFade[12] = 5;
        PhysicalObject read(MakeDefinition());
        InputArchive input(block.Bytes(object).data);
        read.Read(input);
        EXPECT_EQ(input.GetRemaining(), 0u);
        EXPECT_EQ(read.fade.running, running != 0) << int(running);
        EXPECT_EQ(read.fade.timeLeft, timeLeft);
        EXPECT_EQ(read.fade.duration, duration);
        EXPECT_EQ(read.fade.kind, 5);
        EXPECT_TRUE(read.checkSolidOnCreate) << "the bytes after the fade are read in place";
    }

    Block shortBlock;
    shortBlock.version = 0;
    shortBlock.rawFade.assign(16, 0);
    std::size_t fadeAt = 0;
    const test::Bytes full = shortBlock.Bytes(object, &fadeAt);
    // Nine of the 16 fade bytes remain, so the data ends after the first byte of the duration and
    // the read has to fail there.
    const std::vector<std::uint8_t> cut(full.data.begin(), full.data.begin() + static_cast<std::ptrdiff_t>(fadeAt + 9));
    PhysicalObject read(MakeDefinition());
    EXPECT_EQ(test::ReadError(read, cut), "Unexpected end of stream");
}

TEST(PhysicalObjectTest, EachErrorFromAFixture)
{
    PhysicalObject object(MakeDefinition());
    struct Case
    {
        const char* name;
        // Changes one thing in a valid Block, so the error can come from that change alone; the
        // last case changes nothing and must give no error. The name with a null is built with its
        // length of 5, or the string would end at "arm".
        std::function<void(Block&)> edit;
        const char* error;
    };
    const Case cases[] = {
        {"version 2", [](Block& b) { b.version = 2; }, "Invalid version"},
        {"a flag byte of 2", [](Block& b) { b.checkSolid = 2; }, "Invalid bool value"},
        {"a name with a null", [](Block& b) { b.partImage = std::string("arm\0x", 5); }, "String containing null"},
        {"more points than bytes", [](Block& b) { b.pointCount = 1000; }, "Size invalid or out of range"},
        {"a NaN velocity", [](Block& b) { b.velocity.y = std::numeric_limits<float>::quiet_NaN(); },
         "Invalid physical object motion"},
        {"an infinite angle", [](Block& b) { b.angle = -std::numeric_limits<float>::infinity(); },
         "Invalid physical object motion"},
        {"a NaN spin", [](Block& b) { b.spin = std::numeric_limits<float>::quiet_NaN(); },
         "Invalid physical object motion"},
        {"the good block", [](Block&) {}, ""},
    };
    for (const Case& c : cases) {
        Block block;
        c.edit(block);
        PhysicalObject read(MakeDefinition());
        EXPECT_EQ(test::ReadError(read, block.Bytes(object).data), c.error) << c.name;
    }
}

TEST(PhysicalObjectTest, ACutOrFlippedBlockIsCorruptOrValid)
{
    PhysicalObject object(MakeDefinition());
    Fill(object);
    object.rects.resize(1);
    object.points.resize(1);
    test::ExpectCutOrFlippedIsCorruptOrValid(test::WriteBytes(object), [](InputArchive& input) {
        PhysicalObject read(MakeDefinition());
        read.Read(input);
    });
}

// The saved motion reaches a body only when the body can move.
TEST(PhysicalObjectTest, SavedMotionGoesOntoADynamicBodyOnly)
{
    PhysicalObject saved(MakeDefinition());
    // Entity velocities are 120 times the body's: 120 and -240 here become 1 and -2 on the body,
    // while the angular velocity of 3 is passed on unscaled.
    saved.velocity = {120.0f, -240.0f};
    saved.angle = 0.5f;
    saved.angularVelocity = 3.0f;
    const std::vector<std::uint8_t> bytes = test::WriteBytes(saved);

    b2World world(b2Vec2(0.0f, 0.0f));
    for (b2BodyType bodyType : {b2_dynamicBody, b2_staticBody}) {
        const bool moves = bodyType == b2_dynamicBody;
        SCOPED_TRACE(moves ? "dynamic" : "static");
        b2BodyDef bodyDefinition;
        bodyDefinition.type = bodyType;
        bodyDefinition.position.Set(1.0f, 2.0f);
        // Created asleep, so that being awake after the read shows that the motion was applied.
        bodyDefinition.awake = false;
        PhysicalObject read(MakeDefinition());
        read.body = world.CreateBody(&bodyDefinition);
        InputArchive input(bytes);
        read.Read(input);
        EXPECT_EQ(read.velocity, saved.velocity);
        EXPECT_EQ(read.angularVelocity, 3.0f);
        const b2Vec2 v = read.body->GetLinearVelocity();
        EXPECT_FLOAT_EQ(v.x, moves ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(v.y, moves ? -2.0f : 0.0f);
        EXPECT_EQ(read.body->GetAngularVelocity(), moves ? 3.0f : 0.0f);
        EXPECT_EQ(read.body->IsAwake(), moves);
        // The angle is set on either body, at the body's position.
        EXPECT_FLOAT_EQ(read.body->GetAngle(), 0.5f);
        EXPECT_EQ(read.GetPosition(), fpVector2(0.0f, 0.0f)) << "the Entity block moved the body to its position";

        // Saving again takes the motion from the body.
        read.velocity = {};
        read.angularVelocity = 0.0f;
        read.angle = 0.0f;
        PhysicalObject again(MakeDefinition());
        // With the entity's fields cleared, the body is the one source for the motion saved here:
        // 1.0 on the dynamic body is written as 120 again, and the static body gives zeros.
        InputArchive second(test::WriteBytes(read));
        again.Read(second);
        EXPECT_FLOAT_EQ(again.velocity.x, moves ? 120.0f : 0.0f);
        EXPECT_FLOAT_EQ(again.velocity.y, moves ? -240.0f : 0.0f);
        EXPECT_EQ(again.angularVelocity, moves ? 3.0f : 0.0f);
        EXPECT_FLOAT_EQ(again.angle, 0.5f);

        // With its own position kept, the entity's angle is saved, not the body's.
        read.keepOwnPosition = true;
        read.angle = -1.0f;
        InputArchive third(test::WriteBytes(read));
        again.Read(third);
        EXPECT_EQ(again.angle, -1.0f);
        world.DestroyBody(read.body);
        // The body is gone while read still lives to the end of the pass, so the pointer must not
        // be left behind.
        read.body = nullptr;
    }
}

} // namespace physical_object_test
} // namespace qrn
