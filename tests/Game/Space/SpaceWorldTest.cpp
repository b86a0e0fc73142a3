// The space world: spawning, clearing, node picking, and the map's save section byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Space/SpaceMapSection.h"
#include "tests/Game/Persistence/Fixture.h"
#include "tests/Game/Space/SpaceFixture.h"

namespace qrn {
namespace space_world_test {

using test::Bytes;
using test::BytesOf;
using test::CorruptText;

// Builds the bytes of the save section by hand, to compare with what Save writes or to hand to
// Load. SpawnThree and SetCameraMove must stay in step with Actor and CameraBlock, which repeat
// their values as bytes.
class SpaceWorldTest : public test::SpaceFixture
{
protected:
    // Actors with ids 5, 2 and 9 (spawned in that order), the ship being 5.
    void SpawnThree()
    {
        for (uint32_t id : {5u, 2u, 9u}) {
            // SpawnActor gives out the number after the counter, so 4 makes the ship 5. The ids
            // are spawned out of order to show that saving sorts them.
            world.nextActorId = id - 1;
            SpaceActor& actor = world.SpawnActor("ship", {float(id), 0.0f});
            actor.heading = fpVector2(0.0f, -1.0f);
            actor.rotation = 0.25f * float(id);
        }
        // Above the largest id, so a saved 12 must come from the counter itself and not from the
        // actors.
        world.nextActorId = 12;
        world.playerShip = world.FindActor(5);
    }

    std::vector<std::uint8_t> SaveSection() const
    {
        OutputArchive archive(16);
        SpaceMapSection::Save(archive, world);
        return BytesOf(archive);
    }

    static Bytes CameraBlock()
    {
        return Bytes()
            .Var(0)
            .Byte(1)
            .Byte(0)
            .Raw(1.5f)
            .Raw(-2.0f)
            .Raw(30.0f)
            .Raw(40.0f)
            .Raw(0.5f)
            .Raw(2.0f)
            .Raw(100.0f)
            .Raw(0.25f)
            .Byte(static_cast<std::uint8_t>(EasingType::Cubic));
    }

    // The numbers differ from one another, so two swapped fields would change the bytes.
    void SetCameraMove()
    {
        world.cameraMove.active = true;
        world.cameraMove.startPoint = {1.5f, -2.0f};
        world.cameraMove.targetPoint = {30.0f, 40.0f};
        world.cameraMove.elapsed = 0.5f;
        world.cameraMove.duration = 2.0f;
        world.cameraMove.speed = 100.0f;
        world.cameraMove.holdTime = 0.25f;
        world.cameraMove.easing = EasingType::Cubic;
    }

    static Bytes Actor(uint32_t id, float rotation, const std::string& definition = "ship", uint32_t version = 0)
    {
        // The heading of 0, -1 is the one SpawnThree sets, and a position has no bytes here. The
        // defaults make a valid record; the broken cases change the name or the version.
        return Bytes().Str(definition).Var(version).Raw(id).Raw(0.0f).Raw(-1.0f).Raw(rotation);
    }

    static Bytes Section(uint32_t next, uint32_t ship, const std::vector<Bytes>& actors, uint32_t worldVersion = 0)
    {
        Bytes bytes;
        // The actors are written in the order given and nothing is checked, so a test can also
        // build a section that Save would not write.
        bytes.Var(0).Append(CameraBlock()).Var(worldVersion).Raw(next).Raw(ship).Var(uint32_t(actors.size()));
        for (const Bytes& actor : actors)
            bytes.Append(actor);
        return bytes;
    }

    std::string LoadText(const Bytes& bytes)
    {
        // Empty text means that the load succeeded. What was read before an error stays in world,
        // so a test that loads repeatedly clears it in between.
        return CorruptText([&] {
            InputArchive archive = bytes.Archive();
            SpaceMapSection::Load(archive, world);
        });
    }
};

TEST_F(SpaceWorldTest, TheSectionWritesTheCameraMoveAndTheLiveActorsInAscendingIdOrder)
{
    SpawnThree();
    SetCameraMove();
    // Queued for deletion: no longer saved, though its id was handed out.
    world.SpawnActor("ship", {});
    // The counter stood at 12, so this actor got 13. The header below therefore says 13 although
    // three actors follow.
    world.Destroy(*world.FindActor(13));
    const Bytes expected = Section(13, 5, {Actor(2, 0.5f), Actor(5, 1.25f), Actor(9, 2.25f)});
    EXPECT_EQ(SaveSection(), expected.data);
}

TEST_F(SpaceWorldTest, TheSectionRoundTrips)
{
    SpawnThree();
    SetCameraMove();
    const std::vector<std::uint8_t> saved = SaveSection();

    GameSession other;
    SpaceWorld loaded(&other);
    InputArchive archive{std::vector<std::uint8_t>(saved)};
    SpaceMapSection::Load(archive, loaded);
    EXPECT_EQ(archive.GetRemaining(), 0u);
    ASSERT_EQ(loaded.actors.size(), 3u);
    ASSERT_NE(loaded.playerShip, nullptr);
    EXPECT_EQ(loaded.playerShip->id, 5u);
    EXPECT_EQ(loaded.FindActor(9)->rotation, 2.25f);
    EXPECT_EQ(loaded.FindActor(2)->heading.y, -1.0f);
    // Positions are not saved.
    EXPECT_TRUE(loaded.FindActor(9)->position.IsZero());
    EXPECT_EQ(loaded.nextActorId, 12u);
    EXPECT_TRUE(loaded.cameraMove.active);
    EXPECT_EQ(loaded.cameraMove.easing, EasingType::Cubic);

    OutputArchive again(16);
    SpaceMapSection::Save(again, loaded);
    EXPECT_EQ(BytesOf(again), saved);
    loaded.Clear();
}

TEST_F(SpaceWorldTest, SpawningAfterTheLastIdWrapsToOneAndSkipsIdsInUse)
{
    world.nextActorId = std::numeric_limits<uint32_t>::max();
    // From the largest value the counter goes to 1, not 0. Later, from 0, id 1 is taken and 2 is
    // given out; the last wrap passes 1 and 2 and stops at 3.
    EXPECT_EQ(world.SpawnActor("ship", {}).id, 1u);
    world.nextActorId = 0;
    EXPECT_EQ(world.SpawnActor("ship", {}).id, 2u);
    world.nextActorId = std::numeric_limits<uint32_t>::max() - 1;
    EXPECT_EQ(world.SpawnActor("ship", {}).id, std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(world.SpawnActor("ship", {}).id, 3u);
}

TEST_F(SpaceWorldTest, ALoadedCounterBelowTheLoadedIdsIsRaisedToTheLargest)
{
    // The saved counter is 1 and the ids are 7 and 4. The largest stands first, so taking the last
    // id read would give 4 and fail.
    const Bytes section = Section(1, 7, {Actor(7, 0.0f), Actor(4, 0.0f)});
    EXPECT_EQ(LoadText(section), "");
    EXPECT_EQ(world.nextActorId, 7u);
    EXPECT_EQ(world.SpawnActor("ship", {}).id, 8u);
}

TEST_F(SpaceWorldTest, ABrokenSectionIsCorruptDataWithItsText)
{
    struct BrokenCase
    {
        const char* what;
        Bytes bytes;
        const char* text;
    };
    // The case of section version 1 ends right after that number, so it must be refused before
    // more is read. In the last case 2 is read as a bool after two version numbers of 0.
    const std::vector<BrokenCase> cases = {
        {"no actors", Section(0, 0, {}), "Invalid player ship id"},
        {"ship id of no actor", Section(3, 2, {Actor(3, 0.0f)}), "Invalid player ship id"},
        {"unknown definition", Section(3, 3, {Actor(3, 0.0f, "barge")}), "Invalid space actor definition"},
        {"repeated actor id", Section(3, 3, {Actor(3, 0.0f), Actor(3, 1.0f)}), "Duplicate space actor id"},
        {"section version 1", Bytes().Var(1), "Invalid version"},
        {"world version 1", Section(3, 3, {Actor(3, 0.0f)}, 1), "Invalid version"},
        {"actor version 1", Section(3, 3, {Actor(3, 0.0f, "ship", 1)}), "Invalid version"},
        {"bool of the camera move", Bytes().Var(0).Var(0).Byte(2), "Invalid bool value"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadText(c.bytes), c.text);
        // A failed load can leave actors behind; kept, their ids would clash with the same ids in
        // the next case and be reported as duplicates.
        world.Clear();
    }
}

TEST_F(SpaceWorldTest, EveryTruncationOfASectionIsCorruptData)
{
    const Bytes full = Section(9, 5, {Actor(2, 0.5f), Actor(5, 1.0f)});
    for (std::size_t length = 0; length < full.data.size(); ++length) {
        SCOPED_TRACE(length);
        Bytes cut;
        cut.data.assign(full.data.begin(), full.data.begin() + std::ptrdiff_t(length));
        // The text depends on where the cut falls, so any error will do.
        EXPECT_NE(LoadText(cut), "");
        world.Clear();
    }
    EXPECT_EQ(LoadText(full), "");
}

TEST_F(SpaceWorldTest, ActorsReadBeforeAFailureStay)
{
    // Actor 1 is read and added before "barge" is refused: a failed load is not undone, and
    // clearing the world is left to the caller.
    EXPECT_EQ(LoadText(Section(3, 3, {Actor(1, 0.0f), Actor(2, 0.0f, "barge")})), "Invalid space actor definition");
    EXPECT_NE(world.FindActor(1), nullptr);
}

TEST_F(SpaceWorldTest, ClearingDropsTheRequestAndDestroysEachActorOnce)
{
    SpawnThree();
    session.pendingEncounter = std::make_shared<EncounterRequest>();
    std::vector<uint32_t> destroyed;
    auto connection = world.actorDestroyed.Connect([&](SpaceActor& actor) {
        EXPECT_FALSE(actor.alive);
        destroyed.push_back(actor.id);
    });
    // Actor 2 is already destroyed when Clear runs, and must not be reported again.
    world.Destroy(*world.FindActor(2));
    world.Clear();
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, (std::vector<uint32_t>{2, 5, 9}));
    EXPECT_TRUE(world.actors.empty());
    EXPECT_EQ(world.playerShip, nullptr);
    EXPECT_EQ(session.pendingEncounter, nullptr);
}

TEST_F(SpaceWorldTest, FindNodeAtPicksTheNearestNodeOrAReachablePictureUnderThePoint)
{
    LoadGraph({test::SpaceGraphFile(test::SpaceNode(1, "near", 0, 0) + test::SpaceNode(2, "twin", 0, 0) +
                                        test::SpaceNode(3, "far", 500, 0) + test::SpaceNode(4, "big", 1000, 0),
                                    "")});
    Node("far").reachable = true;
    Node("big").reachable = true;
    Node("big").visualBounds = fpRect(700, -50, 400, 100);
    struct PickCase
    {
        const char* what;
        fpVector2 point;
        float distance;
        const char* found; // null: none
    };
    // The point 1, 1 is about 1.4 from "near", which a finite distance still leaves out as
    // unreachable. 450 is 50 from "far". 750 is 250 from both "far" and "big" but inside the
    // picture, which runs from 700 to 1100. 1100 itself is outside, and 100 from the node with 50
    // allowed.
    const std::vector<PickCase> cases = {
        {"any node, the earlier of equals", {1, 1}, SpaceWorld::kAnyDistance, "near"},
        {"finite distance: reachable only", {1, 1}, 100.0f, nullptr},
        {"reachable within the distance", {450, 0}, 100.0f, "far"},
        {"picture holds the point", {750, 0}, 100.0f, "big"},
        {"picture's right edge is outside", {1100, 0}, 50.0f, nullptr},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SpaceMapNode* node = world.FindNodeAt(c.point, c.distance);
        if (c.found == nullptr)
            EXPECT_EQ(node, nullptr);
        else
            EXPECT_EQ(node, &Node(c.found));
    }
}

TEST_F(SpaceWorldTest, BusyWhileTheCameraMovesOrAConversationRuns)
{
    EXPECT_FALSE(world.IsBusy());
    world.cameraMove.active = true;
    EXPECT_TRUE(world.IsBusy());
    // Switched off again so that the conversation is tested alone.
    world.cameraMove.active = false;
    session.conversationActive = true;
    EXPECT_TRUE(world.IsBusy());
}

} // namespace space_world_test
} // namespace qrn
