// The overlay over a real move range and a real walk, drawn through a zoomed and panned camera and
// read back: the walk strip on the path's floor anchors, the goal marker above the goal, the range
// lines on the reachable floors, and the marker following the cursor after a key step.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/Camera2D.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Actions/ActionWalk.h"
#include "Game/Actions/WalkActionPort.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Presentation/Camera/TacticsCursor.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"
#include "tests/Game/Battle/MoveRangeTestSupport.h"
#include "tests/Game/Presentation/Visualizer/GL/OverlayDrawSupport.h"
#include "tests/Support/SpriteSetRecords.h"

namespace qrn::gltest {
namespace tactics_overlay_path_draw_test {

using Rows = std::vector<std::string>;

// A floor in row 1, eight tiles long.
const Rows kCorridor = {
    "........", //
    "........", //
    "########", //
    "WWWWWWWW", //
};

constexpr const char* kCrew = "crew";

// The lines add up over black, each in a channel of its own; the marker is drawn over them.
constexpr Rgb kRangeWalk{0, 90, 0};
constexpr Rgb kRangeRun{90, 0, 0};
constexpr Rgb kStrip{0, 0, 200};
constexpr Rgb kMarker{255, 255, 255};
constexpr float kMarkerSize = 40.0f;

// The walk's view of the battle over the fixture's locomotion member and navigation: range, paths,
// tiles and the cursor; no doors, covers or interactions in this corridor.
class CorridorWalkPort : public WalkActionPort
{
public:
    CorridorWalkPort(World& world, LocomotionSimulator& locomotion, TileMapSimulator& tiles, TacticsController& tactics)
        : world_(world), locomotion_(locomotion), tiles_(tiles), tactics_(tactics)
    {}

    void ComputeMoveRange(Actor& unit) override { locomotion_.ComputeMoveRange(unit); }
    void MarkMoveRangeDirty() override { locomotion_.MarkRangeDirty(); }
    bool HasPathTree() const override { return world_.pathTree != nullptr; }
    bool IsInMoveRange(const iVector2& tile) const override
    {
        return world_.pathTree != nullptr && world_.pathTree->Contains(tile);
    }
    std::vector<iVector2> GetReachableTiles() const override
    {
        std::vector<iVector2> tiles;
        if (world_.pathTree != nullptr)
            world_.pathTree->AppendTiles(tiles);
        return tiles;
    }
    void FindPathTo(const iVector2& tile, MovePath& out) override { locomotion_.FindPathTo(tile, out); }
    void FindPathForActor(Actor& unit, const iVector2& goal, MovePath& out) override
    {
        locomotion_.FindPathForActor(0, unit, goal, out);
    }
    std::optional<iVector2> FindSideStep(const iVector2&, std::int32_t) override { return std::nullopt; }
    void RefreshBlockingAnimation(Actor&) override {}
    bool HasNodeAt(const iVector2& tile) const override { return tiles_.GetNode(tile) != nullptr; }
    bool IsTileOccupied(const iVector2& tile) const override
    {
        return tactics_.GetActorAtTile(tile, nullptr, false) != nullptr;
    }
    std::optional<iVector2> FindStandableTile(const iVector2& tile) override
    {
        const GraphNode* node = tiles_.FindFloorNodeBelow(tile, -1);
        return node != nullptr ? std::optional<iVector2>(iVector2{node->tileX, node->tileY}) : std::nullopt;
    }
    TacticsCursorTarget GetCursorTarget() override
    {
        const TacticsCursorState& cursor = world_.tacticsCursor;
        return {cursor.candidateTile, cursor.walkConfirm, cursor.active, FindStandableTile(cursor.candidateTile)};
    }
    std::vector<Entity::ID> FindUsableDoors(Actor&, const iVector2&) override { return {}; }
    std::vector<iVector2> GetDoorStandingTiles(Entity::ID) override { return {}; }
    std::optional<iVector2> GetDoorFarTile(Entity::ID) override { return std::nullopt; }
    void FindPathThroughDoor(Entity::ID, MovePath& out) override { out.Clear(); }
    bool IsTileOnPath(const MovePath& path, const iVector2& tile) const override
    {
        return LocomotionSimulator::IsTileOnPath(path.points, tile);
    }
    std::optional<CoverObjectInfo> FindCoverAt(const iVector2&) override { return std::nullopt; }
    bool Interact(Actor&, Entity::ID, bool) override { return false; }
    void FindInteractableAt(Actor&, std::int32_t) override {}
    void RevealToEnemies(Actor&) override {}
    void FaceNearestTarget(Actor&) override {}
    void ReleaseActorFocus(Actor&) override {}

private:
    World& world_;
    LocomotionSimulator& locomotion_;
    TileMapSimulator& tiles_;
    TacticsController& tactics_;
};

class TacticsOverlayPathDrawTest : public GLTest, public test::MoveRangeFixture
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        StartPlayersTurn(session, world, kCrew);

        overlay_ = MakeFlatOverlay(world, {kRangeWalk, kRangeRun, kStrip, kStrip});
        TacticsOverlay& o = *overlay_;
        keyframe_ = test::MakeSpriteKeyframe(0, 0);
        marker_ = SpritePtr(new Sprite());
        marker_->keyframes = &keyframe_;
        marker_->keyframeCount = 1;
        marker_->texture = Flat(kMarker, static_cast<int32_t>(kMarkerSize));
        marker_->origin = {kMarkerSize / 2.0f, kMarkerSize / 2.0f};
        // Whatever kind the goal gets, the same square shows it.
        for (const MarkerKind kind :
             {MarkerKind::Forbidden, MarkerKind::Move, MarkerKind::MoveRun, MarkerKind::Cover, MarkerKind::CoverRun,
              MarkerKind::Interact, MarkerKind::InteractRun, MarkerKind::Melee, MarkerKind::MeleeRun})
            o.markerSprites[static_cast<std::int32_t>(kind)] = marker_;

        AddMap(kCorridor);
        Build();
        unit_ = &AddWalker(2, 1, kCrew);
        world.turnOrder = {static_cast<std::int32_t>(unit_->id.value)};
        world.turnIndex = 0;
        locomotion->ComputeMoveRange(*unit_);
        auto definition = std::make_shared<ActionDefinition>();
        definition->ShowPathUI = true;
        walk_ = boost::intrusive_ptr<ActionWalk>(new ActionWalk(definition));
        unit_->currentAction = walk_;
        unit_->actionPhase = 1;
        port_ = std::make_unique<CorridorWalkPort>(world, *locomotion, Simulator(), *tactics);

        // 1.5 screen units per world unit, panned: world (x, y) lands on ((x + 140) * 1.5, (y + 300) * 1.5).
        camera_.viewport = fpRect(0.0f, 0.0f, 1920.0f, 1080.0f);
        camera_.scale = 1.5f;
        camera_.position = {500.0f, 60.0f};
        camera_.UpdateTransform();
    }

    void TearDown() override
    {
        overlay_.reset();
        marker_.reset();
        GLTest::TearDown();
    }

    // One battle step: the walk takes the input (showing the cursor and planning to its candidate
    // tile), then the cursor takes the keys; the overlay follows.
    void Step(const std::vector<const char*>& keys = {})
    {
        UserInput input;
        for (const char* key : keys)
            input.GetAction(key).Press();
        ActionStep step;
        step.world = &world;
        step.unit = unit_;
        step.walk = port_.get();
        walk_->HandleInput(input, step);
        cursor_.Update(input);
        FrameTime timing;
        timing.dt = 1.0f / 60.0f;
        overlay_->Update(timing);
    }

    void Draw()
    {
        BeginFrame(0, 0, 0);
        ViewProjection::SetOrthographic(camera_.visibleRect, quads->viewProjection, Matrix4::Identity(), -1000.0f,
                                        1000.0f, true);
        RenderContext context;
        context.quadBatch = quads.get();
        context.primitiveBatch = primitives.get();
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        overlay_->Draw(context);
        quads->Flush();
    }

    // The pixel under a world point, as the camera shows it.
    Rgb At(float x, float y) const
    {
        const fpVector2 screen = camera_.view.TransformPoint(fpVector2(x, y));
        return PixelAt(screen.x, screen.y);
    }

    static fpVector2 FloorAnchor(const iVector2& tile, int k)
    {
        return {static_cast<float>(tile.x * 120 + k * 60), static_cast<float>(tile.y * 60 + 60)};
    }
    static fpVector2 MarkerPoint(const iVector2& goal)
    {
        return {static_cast<float>(goal.x * 120 + 60), static_cast<float>(goal.y * 60 - 60)};
    }

    // The tiles the strip runs over: the unit's own and every tile of the planned path.
    std::set<std::pair<int, int>> StripTiles() const
    {
        std::set<std::pair<int, int>> tiles{{unit_->GetTilePosition().x, unit_->GetTilePosition().y}};
        for (const auto& point : walk_->path.points)
            tiles.insert({point.node->tileX, point.node->tileY});
        return tiles;
    }

    // The strip covers the floor anchors of the path's tiles within its half width of 20 and not
    // beyond; no other floor has it.
    void CheckStrip()
    {
        const std::set<std::pair<int, int>> onPath = StripTiles();
        ASSERT_GE(onPath.size(), 2u);
        for (int x = 0; x < 8; ++x) {
            const iVector2 tile{x, 1};
            const bool expected = onPath.contains({x, 1});
            for (int k = 0; k <= 2; ++k) {
                fpVector2 p = FloorAnchor(tile, k);
                // The strip's end caps reach its half width past the path's end anchors: an
                // off-path tile's joints are probed beyond them.
                if (!expected && k == 0)
                    p.x += 24.0f;
                if (!expected && k == 2)
                    p.x -= 24.0f;
                const std::string where = "tile " + std::to_string(x) + " anchor " + std::to_string(k);
                const Rgb on = At(p.x, p.y);
                if (expected) {
                    EXPECT_NEAR(on[2], kStrip[2], 4) << "strip on " << where;
                    EXPECT_NEAR(At(p.x, p.y - 15.0f)[2], kStrip[2], 4) << "strip above " << where;
                    EXPECT_NEAR(At(p.x, p.y + 15.0f)[2], kStrip[2], 4) << "strip below " << where;
                } else {
                    EXPECT_EQ(on[2], 0) << "no strip on " << where;
                }
                EXPECT_EQ(At(p.x, p.y - 30.0f)[2], 0) << "nothing of the strip well above " << where;
                EXPECT_EQ(At(p.x, p.y + 30.0f)[2], 0) << "nothing of the strip well below " << where;
            }
        }
    }

    // The marker is drawn over the goal and over no other tile.
    void CheckMarker(const iVector2& goal)
    {
        for (int x = 0; x < 8; ++x) {
            const fpVector2 p = MarkerPoint({x, goal.y});
            const std::string where = "marker point of tile " + std::to_string(x);
            if (x == goal.x) {
                ExpectNear(At(p.x, p.y), kMarker, 3, where);
                ExpectNear(At(p.x - kMarkerSize / 2.0f + 3.0f, p.y + kMarkerSize / 2.0f - 3.0f), kMarker, 3,
                           where + ", lower left corner");
                ExpectNear(At(p.x + kMarkerSize / 2.0f + 4.0f, p.y), {0, 0, 0}, 3, where + ", right of it");
                ExpectNear(At(p.x, p.y + kMarkerSize / 2.0f + 4.0f), {0, 0, 0}, 3, where + ", below it");
            } else {
                ExpectNear(At(p.x, p.y), {0, 0, 0}, 3, where);
            }
        }
    }

    std::unique_ptr<TacticsOverlay> overlay_;
    std::unique_ptr<CorridorWalkPort> port_;
    boost::intrusive_ptr<ActionWalk> walk_;
    Actor* unit_ = nullptr;
    SpriteKeyframe keyframe_;
    SpritePtr marker_;
    Camera2D camera_;
    TacticsCursor cursor_{world};
};

TEST_F(TacticsOverlayPathDrawTest, StripMarkerAndRangeFollowTheWalkAndTheCursorsKeyStep)
{
    ASSERT_NE(world.pathTree, nullptr);
    // The cursor snaps onto the unit, then is put two tiles to the right: the walk plans there.
    Step();
    ASSERT_EQ(world.tacticsCursor.candidateTile, unit_->GetTilePosition());
    const iVector2 goal = unit_->GetTilePosition() + iVector2(2, 0);
    world.tacticsCursor.PlaceOn(goal);
    Step();
    ASSERT_FALSE(walk_->path.points.empty());
    ASSERT_EQ(iVector2(walk_->path.points.front().node->tileX, walk_->path.points.front().node->tileY), goal);
    Draw();

    {
        SCOPED_TRACE("walk strip");
        CheckStrip();
    }
    {
        SCOPED_TRACE("goal marker");
        CheckMarker(goal);
    }
    {
        SCOPED_TRACE("range lines");
        std::vector<iVector2> reached;
        world.pathTree->AppendTiles(reached);
        ASSERT_EQ(reached.size(), 8u) << "the whole corridor is in range";
        bool sawRun = false;
        for (const iVector2& tile : reached) {
            const PathTreeEntry* entry = world.pathTree->FindEntryAt(tile);
            ASSERT_NE(entry, nullptr);
            const bool run = (entry->flags & PathTreeEntry::kRun) != 0;
            sawRun = sawRun || run;
            const Rgb& colour = run ? kRangeRun : kRangeWalk;
            // Between the floor's first two anchors, clear of the joints where neighbours meet.
            const fpVector2 p = FloorAnchor(tile, 0) + fpVector2(30.0f, 0.0f);
            const Rgb on = At(p.x, p.y);
            const std::string where = "tile " + std::to_string(tile.x);
            EXPECT_NEAR(on[0], colour[0], 4) << where;
            EXPECT_NEAR(on[1], colour[1], 4) << where;
            // Half width 10: inside at 6, outside at 16 (the strip's blue may lie there too).
            EXPECT_NEAR(At(p.x, p.y - 6.0f)[run ? 0 : 1], colour[run ? 0 : 1], 4) << where << " inside the band";
            const Rgb off = At(p.x, p.y - 16.0f);
            EXPECT_EQ(off[0] + off[1], 0) << where << " above the band";
            // The row above holds no floor of the range.
            const Rgb above = At(p.x, p.y - 60.0f);
            EXPECT_EQ(above[0] + above[1], 0) << where << " one row up";
        }
        EXPECT_TRUE(sawRun) << "the far end of the corridor lies beyond the walk budget";
    }

    // move_right: the cursor steps to the next reachable tile and the walk replans there.
    const iVector2 next = goal + iVector2(1, 0);
    ASSERT_TRUE(world.pathTree->Contains(next));
    Step({"move_right"});
    EXPECT_EQ(world.tacticsCursor.candidateTile, next);
    Step();
    ASSERT_FALSE(walk_->path.points.empty());
    EXPECT_EQ(iVector2(walk_->path.points.front().node->tileX, walk_->path.points.front().node->tileY), next);
    Draw();
    {
        SCOPED_TRACE("after the key step");
        CheckMarker(next);
        CheckStrip();
    }
}

} // namespace tactics_overlay_path_draw_test
} // namespace qrn::gltest
