// Pointers: kept by one request a frame, replaced only by a higher priority, hidden while the battle
// is not the player's to act in, their scale and bounce, and where they draw: the crosshair over a
// visible point, the arrow on the safe border turned towards one out of view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Battle/PointerSimulator.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/PointerDefinition.h"
#include "Game/Physics/FrameTime.h"
#include "Game/World/Pointer.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"
#include "tests/Support/TextureContent.h"

namespace qrn::test {
namespace pointer_simulator_test {

// Exercises on-screen pointers at three levels: the simulator that stores them by key, a single
// Pointer advancing its scale and bounce, and the quad that Pointer submits when drawn. The
// simulator tests put a request through ShowPointer or ShowPointerFor, run an update where
// lifetime matters, and read the result back from the pointer map in the shared world. The Pointer
// tests need no battle: they set fields by hand and pass in a frame length and a clock. The draw
// tests skip Update, so they set the scale and view themselves, load small pictures written to a
// temporary directory, and capture the output in a recording batch.
class PointerSimulatorTest : public TacticsPartsTest
{
protected:
    // "low" and "low_too" share a priority but differ in name, so a tie can be told apart by which
    // name is still shown. Only "low" names a sound, which lets the sound test expect exactly one
    // cue.
    PointerSimulatorTest()
    {
        PointerDefinition& low = Define<PointerDefinition>("low");
        low.Priority = 1;
        low.Sound = mapped_const_string_ref::Intern("ping");
        Define<PointerDefinition>("low_too").Priority = 1;
        Define<PointerDefinition>("high").Priority = 5;
    }
    // The definition table is reached globally rather than through the fixture, so it is emptied
    // here to keep these names out of later tests. Queued steps go first.
    ~PointerSimulatorTest() override
    {
        world.sequenceQueue.clear();
        ClearTable<PointerDefinition>();
    }

    PointerSimulator& Pointers() { return simulator.GetPointerSimulator(); }
    // The clock is passed as the same 1.0 on each call, so only the 0.01 s frame length moves
    // anything between frames.
    void Frame() { Pointers().Update(FrameTime{0.01f, 1.0, false}); }
    // Returns a borrowed pointer, null when the key is absent. It must be looked up again after an
    // update or a replacing request, since either can destroy the object.
    const Pointer* Find(const std::string& key) const
    {
        const auto found = world.pointers.find(key);
        return found != world.pointers.end() ? found->second.get() : nullptr;
    }
};

// A request raises keepAlive and an update lowers it again, so an update that finds it already
// down removes the entry. That is why the second request has to come between the two frames.
TEST_F(PointerSimulatorTest, APointerLivesExactlyOneUnrequestedUpdate)
{
    Pointers().ShowPointer("door", {10.0f, 20.0f}, "low", true);
    Frame();
    ASSERT_NE(Find("door"), nullptr);
    EXPECT_EQ(Find("door")->position, fpVector2(10.0f, 20.0f));
    // Requested again: kept, and moved to the new point.
    Pointers().ShowPointer("door", {30.0f, 20.0f}, "low", true);
    Frame();
    ASSERT_NE(Find("door"), nullptr);
    EXPECT_EQ(Find("door")->position, fpVector2(30.0f, 20.0f));
    EXPECT_FALSE(Find("door")->keepAlive);
    // Not requested in this frame: gone after its update.
    Frame();
    EXPECT_EQ(Find("door"), nullptr);
    EXPECT_TRUE(world.pointers.empty());
}

TEST_F(PointerSimulatorTest, TheHigherPriorityWinsAndTheHeldOneStaysOnATie)
{
    struct Case
    {
        const char* name;
        const char* first;
        const char* second;
        const char* shown;
        // Whether the pointer survives the next update when only the second keeps requesting.
        bool keptBySecond;
    };
    // A request that loses does not refresh the pointer it lost to. With "high" held and "low"
    // asked for, "high" is still shown, but nobody renewed it and the next update drops it. A tie
    // behaves the same way: "low_too" neither replaces "low" nor keeps it alive. Only a winning
    // request or one for the same definition carries the key through.
    const Case cases[] = {
        {"higher replaces", "low", "high", "high", true},
        {"lower is ignored", "high", "low", "high", false},
        {"equal keeps the held one", "low", "low_too", "low", false},
        {"same definition", "high", "high", "high", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case ends with its pointer still alive, so the map is emptied to stop a
        // survivor from competing with the next case's first request.
        world.pointers.clear();
        Pointers().ShowPointer("key", {}, c.first, true);
        Frame();
        Pointers().ShowPointer("key", {}, c.second, true);
        // Checked before the second update, because in the two middle cases that update removes
        // the pointer whose name is compared here.
        ASSERT_NE(Find("key"), nullptr);
        EXPECT_EQ(Find("key")->definition->Name.str(), c.shown);
        Frame();
        EXPECT_EQ(Find("key") != nullptr, c.keptBySecond);
    }
}

TEST_F(PointerSimulatorTest, FlyInStartsLargeAndSoundsWithoutItTheMarkerIsAtItsPoint)
{
    // Sound requests pile up in the session, so they are cleared for the count of one below to
    // mean this test's requests alone.
    session.soundRequests.clear();
    Pointers().ShowPointer("a", {5.0f, 6.0f}, "low", true);
    Pointers().ShowPointer("b", {5.0f, 6.0f}, "low", false);
    // The last argument chooses the fly-in: t starts at the definition's ScaleStart with it and at
    // the settled value 1 without it. Both pointers use the definition that has a sound, so the
    // single cue shows that the sound belongs to the fly-in.
    EXPECT_EQ(Find("a")->t, TableOf<PointerDefinition>().Get("low").ScaleStart);
    EXPECT_EQ(Find("b")->t, 1.0f);
    ASSERT_EQ(session.soundRequests.size(), 1u);
    EXPECT_EQ(session.soundRequests[0].cue, "ping");
    EXPECT_EQ(session.soundRequests[0].x, 5.0f);
    EXPECT_THROW(Pointers().ShowPointer("c", {}, "no_such_pointer", true), AssertReleaseError);
    // The failed lookup must not leave an empty entry under the key, since other code walks this
    // map.
    EXPECT_EQ(Find("c"), nullptr);
}

// A pointer keyed by an entity marks that entity (the minimap draws it over it); one keyed by a name
// marks nothing.
TEST_F(PointerSimulatorTest, APointerKeyedByAnEntityMarksThatEntity)
{
    const Entity::ID door(42);
    Pointers().ShowPointerFor(door, {1.0f, 2.0f}, "low", false);
    Pointers().ShowPointer("script", {1.0f, 2.0f}, "low", false);
    // The key is the entity's id as decimal text, so id 42 is found under "42".
    ASSERT_NE(Find("42"), nullptr);
    EXPECT_EQ(Find("42")->owner, door);
    ASSERT_NE(Find("script"), nullptr);
    EXPECT_FALSE(Find("script")->owner.IsValid());
    // A higher priority replacing it under the same key still marks the entity.
    Pointers().ShowPointerFor(door, {1.0f, 2.0f}, "high", false);
    EXPECT_EQ(Find("42")->definition->Name.str(), "high");
    EXPECT_EQ(Find("42")->owner, door);
}

TEST_F(PointerSimulatorTest, NoPointersOutsideThePlayersBattle)
{
    auto tolva = std::make_shared<EncounterDefinition>();
    tolva->MissionType = MissionType::Tolva;
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"mission complete", [this] { world.missionComplete = true; }},
        {"evacuation first in the queue",
         [this] {
             std::unique_ptr<Sequence> evac = SequenceFactory::Create("evac");
             evac->key = "evac";
             world.sequenceQueue.push_back(Sequence::Wrap(std::move(evac)));
         }},
        {"tolva encounter while docking",
         [this, tolva] {
             world.encounter = tolva;
             world.encounterPhase = EncounterState::Docking;
         }},
    };
    // Each arrangement sets only its own condition, so the other conditions are put back first.
    // Otherwise a leftover missionComplete would hide the pointer in the later cases and they
    // would pass for the wrong reason.
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        world.missionComplete = false;
        world.sequenceQueue.clear();
        world.encounter = nullptr;
        world.encounterPhase = EncounterState::Battle;
        arrange();
        Pointers().ShowPointer("key", {}, "low", true);
        // No frame is run here: the request itself is refused, rather than a pointer being stored
        // and removed later.
        EXPECT_TRUE(world.pointers.empty());
    }
    // The tolva encounter's battle shows them.
    world.encounter = tolva;
    // Only the phase differs from the docking case, which shows that the encounter's mission type
    // alone does not hide pointers.
    world.encounterPhase = EncounterState::Battle;
    Pointers().ShowPointer("key", {}, "low", true);
    EXPECT_NE(Find("key"), nullptr);
    world.encounter = nullptr;
}

TEST(PointerTest, ScaleFallsFromTheStartThenBouncesBetweenMinAndOne)
{
    auto definition = std::make_shared<PointerDefinition>();
    definition->ScaleStart = 2.0f;
    definition->ScaleDownSpeed = 10.0f;
    definition->ScaleBounceSpeed = 1.0f;
    definition->ScaleMin = 0.8f;
    Pointer pointer(definition);
    pointer.keepAlive = true;
    // A new pointer starts at ScaleStart. 0.05 s at speed 10 takes 0.5 off, so 2.0 becomes 1.5,
    // and above 1 the drawn scale is t itself.
    pointer.Update(0.05f, 0.0);
    EXPECT_FALSE(pointer.keepAlive);
    EXPECT_FLOAT_EQ(pointer.t, 1.5f);
    EXPECT_FLOAT_EQ(pointer.scaleX, 1.5f);
    // A full step would take off 1.0 and land on 0.5, but the fall stops at 1, where the slower
    // bounce takes over.
    pointer.Update(0.1f, 0.0);
    EXPECT_FLOAT_EQ(pointer.t, 1.0f);
    // Rising from 1 turns it round at once, then it falls to Min and rises again.
    pointer.Update(0.1f, 0.0);
    EXPECT_TRUE(pointer.descending);
    pointer.Update(0.1f, 0.0);
    EXPECT_FLOAT_EQ(pointer.t, 0.9f);
    // Without a bounce height the scale is the smooth step of t.
    EXPECT_FLOAT_EQ(pointer.scaleX, 3.0f * 0.81f - 2.0f * 0.729f);
    EXPECT_EQ(pointer.bounceOffset, 0.0f);
    // Half a second at bounce speed 1 would reach 0.4. The value is held at ScaleMin and the
    // direction flips, so a long frame cannot push the scale below its range.
    pointer.Update(0.5f, 0.0);
    EXPECT_FLOAT_EQ(pointer.t, 0.8f);
    EXPECT_FALSE(pointer.descending);
}

TEST(PointerTest, TheBounceBobsAndGrowsTheMarker)
{
    auto definition = std::make_shared<PointerDefinition>();
    definition->BounceHeight = 10.0f;
    definition->BounceScale = 0.5f;
    definition->BounceSpeed = 1.0f;
    Pointer pointer(definition);
    pointer.t = 1.0f;
    pointer.descending = true;
    // At time 1/3 s: |cos(pi/3)| = 0.5, so the offset is 5 and the scale grows by 0.25.
    pointer.Update(0.0f, 1.0 / 3.0);
    EXPECT_NEAR(pointer.bounceOffset, 5.0f, 1e-4f);
    EXPECT_NEAR(pointer.scaleX, 1.25f, 1e-4f);
    EXPECT_NEAR(pointer.scaleY, 1.25f, 1e-4f);
}

TEST(PointerTest, ClippingFindsTheBorderCrossing)
{
    const fpRect rect(0.0f, 0.0f, 100.0f, 50.0f);
    const fpVector2 centre(50.0f, 25.0f);
    // A point already inside the rectangle comes back unchanged instead of being pushed out to the
    // border.
    EXPECT_EQ(ClipToRect(rect, centre, {40.0f, 30.0f}), fpVector2(40.0f, 30.0f));
    EXPECT_EQ(ClipToRect(rect, centre, {250.0f, 25.0f}), fpVector2(100.0f, 25.0f));
    // Through a corner region: the nearer crossing (the top) wins.
    const fpVector2 p = ClipToRect(rect, centre, {150.0f, -75.0f});
    // The segment runs by (100, -100). It meets the top after a quarter of its length, at (75, 0),
    // and the right side only after half, at (100, -25), which is already outside the rectangle.
    EXPECT_NEAR(p.x, 75.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
}

// The quads a pointer adds.
class RecordingBatch : public ITextureBatch
{
public:
    // The texture is kept by name, so a record does not depend on the texture object staying
    // loaded.
    struct Quad
    {
        std::string texture;
        fpVector2 position;
        float angle;
        fpVector2 origin;
        fpVector2 scale;
        PackedColor color;
    };
    // A pointer is expected to draw through AddRotated alone. The other overloads fail the test,
    // so a switch to another call is reported rather than leaving the quad list mysteriously
    // empty.
    void AddTransformed(const Texture&, const Matrix4&, const fpRect&, const PackedColor&, const PackedColor&,
                        const fpVector2&, uint32_t) override
    {
        ADD_FAILURE();
    }
    void AddRotatedScaled(const Texture&, const fpVector2&, const fpRect&, const PackedColor&, const PackedColor&,
                          float, const fpVector2&, const fpVector2&, uint32_t, float) override
    {
        ADD_FAILURE();
    }
    void AddRotated(const Texture& texture, const fpVector2& position, const PackedColor& color, const PackedColor&,
                    float angle, const fpVector2& origin, const fpVector2& scale, uint32_t, float) override
    {
        quads.push_back({texture.name.str(), position, angle, origin, scale, color});
    }
    void Add(const Texture&, const fpVector2&, const PackedColor&) override { ADD_FAILURE(); }
    void AddWithAngle(const Texture&, const fpVector2&, float) override { ADD_FAILURE(); }
    void AddWhite(const Texture&, const fpVector2&) override { ADD_FAILURE(); }
    void AddScaled(const Texture&, const fpVector2&, const fpVector2&, const PackedColor&, const fpVector2&) override
    {
        ADD_FAILURE();
    }

    std::vector<Quad> quads;
};

class PointerDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pictures are on disk before the file handler opens the directory, and the texture
        // handler is created after it. TearDown undoes this in reverse. The picture sizes matter:
        // the expected origins are their halves, (10, 5) for the arrow and (8, 8) for the
        // crosshair.
        WriteTextureContent(env_.ContentDir());
        AddPicture("Pointer/arrow", 20, 10);
        AddPicture("Pointer/cross", 16, 16);
        FileHandler::Initialize(env_.ContentDir());
        textures_ = std::make_unique<TextureHandler>();
        definition_ = std::make_shared<PointerDefinition>();
        definition_->Arrow = mapped_const_string_ref::Intern("Pointer/arrow");
        definition_->Crosshair = mapped_const_string_ref::Intern("Pointer/cross");
        definition_->BounceAmount = 25.0f;
        definition_->CrosshairOffset = {3.0f, 4.0f};
        definition_->ScaleHeight = 12.0f;
        definition_->ViewportInflation = -20.0f;
    }
    void TearDown() override
    {
        textures_.reset();
        FileHandler::Shutdown();
    }

    void AddPicture(const std::string& name, std::uint32_t width, std::uint32_t height)
    {
        // Four bytes of 255 per pixel give opaque white. Widening the first factor makes the whole
        // product be computed as std::size_t.
        const std::vector<std::uint8_t> samples(std::size_t(width) * height * 4, 255);
        const std::vector<std::uint8_t> png = EncodePngImage(samples.data(), width, height, {});
        WriteContentFile(env_.ContentDir(), name + ".png", std::string(png.begin(), png.end()));
    }

    // A settled pointer (no fly-in) at the point, the view 1000 x 500 at the origin, seen through a
    // view transform that shifts by (100, 50).
    Pointer Settled(const fpVector2& point)
    {
        // The pointer shares definition_ instead of copying it, so a test may still change the
        // definition after calling this and before drawing.
        Pointer pointer(definition_);
        pointer.t = 1.0f;
        pointer.scaleX = 1.0f;
        pointer.scaleY = 1.0f;
        pointer.position = point;
        pointer.view = fpRect(0.0f, 0.0f, 1000.0f, 500.0f);
        pointer.viewMatrix = fpMatrix4::MakeTranslation({100.0f, 50.0f, 0.0f});
        return pointer;
    }

    TempEnvironment env_;
    std::unique_ptr<TextureHandler> textures_;
    std::shared_ptr<PointerDefinition> definition_;
};

TEST_F(PointerDrawTest, TheCrosshairSitsAtTheProjectedPointRaisedByItsHeight)
{
    Pointer pointer = Settled({300.0f, 200.0f});
    pointer.bounceOffset = 2.0f;
    RecordingBatch batch;
    pointer.Draw(batch, *textures_);
    EXPECT_FALSE(pointer.texturesPending);
    ASSERT_EQ(batch.quads.size(), 1u);
    const RecordingBatch::Quad& quad = batch.quads[0];
    EXPECT_EQ(quad.texture, "Pointer/cross");
    // (300, 200 - (12 + 2)) shifted by the view, then by the crosshair's offset.
    EXPECT_NEAR(quad.position.x, 300.0f + 100.0f + 3.0f, 1e-3f);
    EXPECT_NEAR(quad.position.y, 186.0f + 50.0f + 4.0f, 1e-3f);
    EXPECT_EQ(quad.angle, 0.0f);
    EXPECT_EQ(quad.origin, fpVector2(8.0f, 8.0f));
    EXPECT_EQ(quad.scale, fpVector2(1.0f, 1.0f));
}

TEST_F(PointerDrawTest, AnOffScreenPointGetsTheArrowOnTheSafeBorderTurnedToIt)
{
    struct Case
    {
        const char* name;
        fpVector2 point;
        // Where the segment from the centre (500, 250) leaves the view shrunk by 20 on each side.
        fpVector2 border;
    };
    // The safe border spans 20 to 980 across and 20 to 480 down. For "down and left" the segment
    // runs by (-1000, 500) and reaches the bottom after 0.46 of its length, at x = 40, just before
    // it would reach the left side at 0.48.
    const Case cases[] = {
        {"right", {2000.0f, 250.0f}, {980.0f, 250.0f}},
        {"above", {500.0f, -1000.0f}, {500.0f, 20.0f}},
        {"inside the view but outside the safe border", {990.0f, 250.0f}, {980.0f, 250.0f}},
        {"down and left", {-500.0f, 750.0f}, {500.0f - 230.0f * 2.0f, 480.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pointer pointer = Settled(c.point);
        RecordingBatch batch;
        pointer.Draw(batch, *textures_);
        ASSERT_EQ(batch.quads.size(), 1u);
        const RecordingBatch::Quad& quad = batch.quads[0];
        EXPECT_EQ(quad.texture, "Pointer/arrow");
        // Measured in view coordinates, before the view transform. That transform only shifts, so
        // the angle on screen is the same.
        const fpVector2 direction = fpVector2::Direction({500.0f, 250.0f}, c.point);
        // Pulled back along the direction by the bounce amount (the phase is at its top).
        const fpVector2 expected = c.border - direction * 25.0f + fpVector2(100.0f, 50.0f);
        // For "right" this is 980 - 25 + 100 = 1055 across and 250 + 50 = 300 down.
        EXPECT_NEAR(quad.position.x, expected.x, 1e-2f);
        EXPECT_NEAR(quad.position.y, expected.y, 1e-2f);
        EXPECT_NEAR(quad.angle, std::atan2(direction.y, direction.x), 1e-5f);
        EXPECT_EQ(quad.origin, fpVector2(10.0f, 5.0f));
        EXPECT_EQ(quad.color, PackedColor::White());
    }
}

TEST_F(PointerDrawTest, DuringTheFlyInTheMarkerTravelsFromTheCentre)
{
    Pointer pointer = Settled({300.0f, 200.0f});
    // u = 1/2: the marker stands half way along the smooth step.
    pointer.t = 2.0f;
    // With the height and offset at zero, the position shows only the travel from the centre:
    // halfway is (400, 225), which the view shifts to (500, 275).
    definition_->ScaleHeight = 0.0f;
    definition_->CrosshairOffset = {0.0f, 0.0f};
    RecordingBatch batch;
    pointer.Draw(batch, *textures_);
    ASSERT_EQ(batch.quads.size(), 1u);
    EXPECT_NEAR(batch.quads[0].position.x, 500.0f + (300.0f - 500.0f) * 0.5f + 100.0f, 1e-3f);
    EXPECT_NEAR(batch.quads[0].position.y, 250.0f + (200.0f - 250.0f) * 0.5f + 50.0f, 1e-3f);
}

TEST_F(PointerDrawTest, WithoutTexturesNothingIsDrawn)
{
    definition_->Arrow = mapped_const_string_ref::Intern("");
    definition_->Crosshair = mapped_const_string_ref::Intern("");
    Pointer pointer = Settled({300.0f, 200.0f});
    RecordingBatch batch;
    pointer.Draw(batch, *textures_);
    // This point lies beyond the right edge of the view, so the arrow case is tried as well as the
    // crosshair case, with both draws going into one batch.
    pointer.position = {5000.0f, 200.0f};
    pointer.Draw(batch, *textures_);
    EXPECT_TRUE(batch.quads.empty());
    EXPECT_FALSE(pointer.texturesPending);
}

} // namespace pointer_simulator_test
} // namespace qrn::test
