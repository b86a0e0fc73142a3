// The battle overlay's zone markers, aim gizmo and construction from the loaded "UI/ui" set, and
// the sequence queue's evacuation lookups.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Battle/Sequence.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Graph.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/World/WorldTestSupport.h"
#include "tests/Support/SpriteSetRecords.h"
#include "tests/Support/TextureContent.h"

namespace qrn {
namespace tactics_overlay_markers_test {

// Frame rate of both sprite sets written in these tests. The timing checks rest on it: at 10, a
// frame lasts 0.1 s and the four-frame gizmo intro lasts 0.4 s, so changing it means reworking the
// step counts in the gizmo test.
constexpr std::uint32_t kFramesPerSecond = 10;

// Builds a queue entry with just the key and the done flag set, which are the two things the
// evacuation cases vary.
std::shared_ptr<Sequence> Step(const std::string& key, bool done)
{
    auto step = std::make_shared<Sequence>();
    step->key = key;
    step->done = done;
    return step;
}

// The "UI/ui" set the overlay builds from: the markers, a gizmo whose "intro" child plays four
// frames, zone slots and unit icons whose picture is the 8 x 8 white atlas square.
void WriteUISet(const std::string& contentDir, bool withGizmo)
{
    SpriteSet set;
    set.framesPerSecond = kFramesPerSecond;
    // The last argument names the atlas region. It has to match the "white" entry written to
    // atlas.txt below, which gives the picture its 8 x 8 size.
    test::AddSpriteDefinition(set, "white_picture", {}, 1, "white");
    test::AddSpriteDefinition(set, "dot");
    // Nine of these names belong to the overlay's marker kinds. The tenth,
    // "path_marker_running_main", ends up as the no-shoot icon.
    for (const char* name : {"path_marker_forbidden_main", "path_marker_main", "path_marker_run", "path_cover_main",
                             "path_cover_run", "path_interaction_main", "path_interaction_run", "path_melee_main",
                             "path_melee_run", "path_marker_running_main"}) {
        SpriteDefinition& marker =
            test::AddSpriteDefinition(set, name, {test::SpriteChild("icon", "white_picture", 0, 3)}, 4);
        marker.labelRecords = {{0, "active"}};
    }
    for (const char* name : {"evaczone_slot", "triggerzone_slot"})
        test::AddSpriteDefinition(set, name, {test::SpriteChild("slot", "white_picture", 0, 3)}, 4);
    for (const char* name : {"evaczone_bot", "triggerzone_bot"}) {
        SpriteDefinition& bot =
            test::AddSpriteDefinition(set, name, {test::SpriteChild("icon", "white_picture", 0, 3)}, 4);
        // Each record is a start frame and a name, so "active" begins at frame 0 and "inactive" at
        // frame 2 of the four. The zone tests read an icon's lit state back from its frame through
        // these labels.
        bot.labelRecords = {{0, "active"}, {2, "inactive"}};
    }
    // Leaving this block out drops the gizmo and its two child timelines while the markers, slots
    // and icons stay, which is the set the missing-gizmo test needs.
    if (withGizmo) {
        // Each state's child has a timeline of its own: four frames, so the intro takes 0.4 s.
        for (const char* name : {"gizmo_intro", "gizmo_loop"})
            test::AddSpriteDefinition(set, name, {test::SpriteChild("ring", "dot", 0, 3)}, 4);
        // Each child covers a single frame of the gizmo, and the labels sit on the same frames.
        // Moving to a label therefore also picks the visible child: "hover" is frame 3, where the
        // "hover" child is the one shown. The last three states share one looping definition.
        SpriteDefinition& gizmo = test::AddSpriteDefinition(
            set, "aim_gizmo",
            {test::SpriteChild("intro", "gizmo_intro", 0, 0), test::SpriteChild("idle", "gizmo_loop", 1, 1),
             test::SpriteChild("active", "gizmo_loop", 2, 2), test::SpriteChild("hover", "gizmo_loop", 3, 3)},
            4);
        gizmo.labelRecords = {{0, "intro"}, {1, "idle"}, {2, "active"}, {3, "hover"}};
    }
    const std::vector<std::uint8_t> bytes = WriteSpriteSetData(set, "UI/ui");
    // The path is fixed, so a second call, or a test writing its own set, replaces the earlier
    // file. That has to happen before the set is loaded, because the asset handler keeps what it
    // has loaded.
    test::WriteContentFile(contentDir, "UI/ui/spriteset.dat", std::string(bytes.begin(), bytes.end()));
    test::WriteContentFile(contentDir, "UI/ui/atlas.lst", "atlases:\natlas.png\n");
    // 8 * 8 pixels of four bytes each is 256 bytes, all 255: an opaque white square.
    const std::vector<std::uint8_t> pixels(8 * 8 * 4, 255);
    const std::vector<std::uint8_t> png = EncodePngImage(pixels.data(), 8, 8, {});
    test::WriteContentFile(contentDir, "UI/ui/atlas.png", std::string(png.begin(), png.end()));
    test::WriteContentFile(contentDir, "UI/ui/atlas.txt", "white = 0 0 8 8\n");
}

// Holds a one-map world, a content directory with a "UI/ui" set on disk and at most one overlay. A
// test usually calls LoadUISet(), then MakeOverlay(), adds owners, zones and crew, and drives the
// overlay's update methods directly with chosen time steps, reading the results from its members.
class TacticsOverlayMarkersTest : public ::testing::Test
{
protected:
    // The set is written here but not loaded, so a test can still replace it on disk or build an
    // overlay without it.
    TacticsOverlayMarkersTest()
    {
        AssetHandler::RegisterAssetType<SpriteManager>("SpriteSet");
        test::WriteTextureContent(env_.ContentDir());
        WriteUISet(env_.ContentDir(), true);
        FileHandler::Initialize(env_.ContentDir());
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        session_.SetGameState(GameState::Tactics);
        // Ten by five cells, every one seen, a solid floor in the last row.
        map_ = test::MakeMap(10, 5, [](int, int row) { return cell::kRevealed | (row == 4 ? 1u : 0u); });
        // The map draws its id from the same source as the objects, so the two cannot collide in
        // the registry.
        map_->id = world_.TakeEntityId();
        world_.registry.Register(*map_);
    }
    ~TacticsOverlayMarkersTest() override
    {
        // Teardown runs from user to used. The overlay holds a plain pointer to the world and
        // listens to its event, so it goes first. Objects and map leave the registry while they
        // still exist, and the assets go before the file handler is shut down.
        overlay_.reset();
        for (const std::unique_ptr<GameObject>& object : objects_)
            world_.registry.Unregister(*object);
        world_.registry.Unregister(*map_);
        assets_.reset();
        FileHandler::Shutdown();
    }

    // Goes through the asset handler so that the set is cached by the time an overlay looks for
    // it. A failed ASSERT here returns from this helper alone; the calling test carries on.
    void LoadUISet() { ASSERT_NE(assets_->Get<SpriteManager>(mapped_const_string_ref::Intern("UI/ui")), nullptr); }

    // A second call destroys the previous overlay once the new one is built, so references from
    // the earlier call must not be used afterwards.
    TacticsOverlay& MakeOverlay()
    {
        overlay_ = std::make_unique<TacticsOverlay>(&world_, nullptr, assets_.get());
        return *overlay_;
    }

    // The zone owner: an object whose foot stands on the tile.
    GameObject& AddOwner(const iVector2& tile)
    {
        auto object = std::make_unique<GameObject>(0, std::make_shared<GameObjectDefinition>());
        object->id = world_.TakeEntityId();
        // Tiles are 120 wide and 60 high. The foot is put at the middle of the column and one unit
        // above the tile's lower edge: tile {5, 3} gives (660, 239). An offset of 60 instead of 59
        // would land on the edge of row 4.
        object->SetPosition({static_cast<float>(tile.x) * 120.0f + 60.0f, static_cast<float>(tile.y) * 60.0f + 59.0f});
        world_.registry.Register(*object);
        EXPECT_EQ(object->GetTilePosition(), tile);
        // Objects are held by pointer, so the returned reference stays valid while later calls
        // grow the list.
        objects_.push_back(std::move(object));
        return *objects_.back();
    }

    // A crew member standing at the tile (through its graph node).
    Actor& AddCrew(const iVector2& tile)
    {
        auto actor = std::make_unique<Actor>(std::make_shared<ActorDefinition>());
        actor->id = world_.TakeEntityId();
        // The actor keeps a raw pointer to its node. Owning the node through a pointer keeps that
        // address fixed when the list grows.
        auto& node = nodes_.emplace_back(std::make_unique<GraphNode>());
        node->tileX = tile.x;
        node->tileY = tile.y;
        actor->locomotion.node = node.get();
        world_.registry.Register(*actor);
        // The order of calls is the order of the crew list, which the zone tests later index and
        // rearrange.
        world_.crewIds.push_back(static_cast<std::int32_t>(actor->id.value));
        // Taken before the move, since the pointer is null afterwards and the list gives back a
        // GameObject rather than an Actor.
        Actor& added = *actor;
        objects_.push_back(std::move(actor));
        return added;
    }

    TileMapZone& AddZone(const GameObject& owner, ZoneType type, const std::vector<iVector2>& tiles)
    {
        TileMapZone& zone = map_->Zones.emplace_back();
        zone.Type = type;
        zone.Route = tiles;
        // This id ties the zone to its owner. The overlay's marker sets are looked up under the
        // same value.
        zone.EntityId = static_cast<std::int32_t>(owner.id.value);
        return zone;
    }

    // A turn order of one entry with the index on it makes this actor the one whose turn it is,
    // the unit the gizmo follows.
    void MakeActive(const Actor& actor)
    {
        world_.turnOrder = {static_cast<std::int32_t>(actor.id.value)};
        world_.turnIndex = 0;
    }

    // Declaration order matters: the world is built from the session above it, and since members
    // are destroyed in reverse, the nodes outlive the actors pointing at them.
    TempEnvironment env_;
    std::unique_ptr<AssetHandler> assets_;
    GameSession session_;
    World world_{&session_};
    std::unique_ptr<TileMap> map_;
    std::vector<std::unique_ptr<GraphNode>> nodes_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::unique_ptr<TacticsOverlay> overlay_;
};

// Turns the current frame back into a label name. Both ends of a range count as inside, so a unit
// icon on frame 2 reads "inactive". A frame outside every range gives an empty string.
std::string LabelOf(const Sprite& sprite)
{
    for (const auto& [name, range] : sprite.definition->labelRanges)
        if (static_cast<std::int32_t>(sprite.frame) >= range.start &&
            static_cast<std::int32_t>(sprite.frame) <= range.end)
            return name;
    return {};
}

TEST_F(TacticsOverlayMarkersTest, ConstructionTakesEveryMarkerFromTheLoadedSetAndFollowsTheMoveRangeEvent)
{
    // Not loaded: nothing is made and nothing is loaded behind the asset sets' back.
    {
        TacticsOverlay& early = MakeOverlay();
        EXPECT_TRUE(early.markerSprites.empty());
        EXPECT_EQ(early.noShootIcon, nullptr);
        EXPECT_EQ(early.aimGizmo, nullptr);
        // Looks in the cache under the type and name pair without asking for the asset, since
        // asking could itself load it and spoil the check.
        EXPECT_FALSE(assets_->IsCached(AssetKey(typeid(SpriteManager), mapped_const_string_ref::Intern("UI/ui"))));
    }
    LoadUISet();
    TacticsOverlay& overlay = MakeOverlay();
    struct Case
    {
        MarkerKind kind;
        const char* name;
    };
    const Case cases[] = {
        {MarkerKind::Forbidden, "path_marker_forbidden_main"},
        {MarkerKind::Move, "path_marker_main"},
        {MarkerKind::MoveRun, "path_marker_run"},
        {MarkerKind::Cover, "path_cover_main"},
        {MarkerKind::CoverRun, "path_cover_run"},
        {MarkerKind::Interact, "path_interaction_main"},
        {MarkerKind::InteractRun, "path_interaction_run"},
        {MarkerKind::Melee, "path_melee_main"},
        {MarkerKind::MeleeRun, "path_melee_run"},
    };
    // The exact count matters as well as the lookups below: it shows that the running marker is
    // kept apart as the no-shoot icon and not added as a tenth kind.
    ASSERT_EQ(overlay.markerSprites.size(), std::size(cases));
    for (const Case& c : cases) {
        const SpritePtr& sprite = overlay.markerSprites.at(static_cast<std::int32_t>(c.kind));
        ASSERT_NE(sprite, nullptr) << c.name;
        EXPECT_EQ(sprite->GetName(), c.name);
        EXPECT_TRUE(sprite->playing) << c.name;
        // Markers loop from frame 0 for as long as they are shown, unlike the gizmo's intro, which
        // plays once.
        EXPECT_FALSE(sprite->playOnce) << c.name;
        EXPECT_EQ(sprite->frame, 0u) << c.name;
    }
    ASSERT_NE(overlay.noShootIcon, nullptr);
    EXPECT_EQ(overlay.noShootIcon->GetName(), "path_marker_running_main");
    EXPECT_TRUE(overlay.noShootIcon->playing);
    ASSERT_NE(overlay.aimGizmo, nullptr);
    EXPECT_EQ(overlay.aimGizmo->GetName(), "aim_gizmo");
    EXPECT_EQ(overlay.endMarker, nullptr);
    EXPECT_FALSE(overlay.disablePath);

    // The flag must start clear, or the check after the event would prove nothing.
    EXPECT_FALSE(overlay.rangeDirty);
    world_.onMoveRangeChanged.Raise();
    EXPECT_TRUE(overlay.rangeDirty);
    // Gone with the overlay: a later change reaches nobody.
    overlay_.reset();
    // There is nothing left to inspect here. The step passes if raising the event does not call
    // into the destroyed overlay.
    world_.onMoveRangeChanged.Raise();
}

TEST_F(TacticsOverlayMarkersTest, AMissingGizmoSpriteLeavesTheGizmoEmptyAndItsStepsSkipped)
{
    // Replaces the constructor's file before anything has loaded it; after LoadUISet() the rewrite
    // would come too late.
    WriteUISet(env_.ContentDir(), false);
    LoadUISet();
    TacticsOverlay& overlay = MakeOverlay();
    EXPECT_EQ(overlay.aimGizmo, nullptr);
    EXPECT_EQ(overlay.markerSprites.size(), 9u);
    Actor& unit = AddCrew({1, 3});
    MakeActive(unit);
    // With an active unit and the request raised, the missing sprite is the one remaining reason
    // for the gizmo not to show. The flag and the alpha must stay untouched rather than count up
    // for a sprite that is not there.
    world_.aimGizmoRequested = true;
    overlay.UpdateAimGizmo(0.1f);
    EXPECT_FALSE(overlay.gizmoShown);
    EXPECT_EQ(overlay.gizmoAlpha, 0.0f);
}

TEST_F(TacticsOverlayMarkersTest, AZoneShowsASlotPerTileAndARowOfIconsLitForTheCrewInside)
{
    LoadUISet();
    TacticsOverlay& overlay = MakeOverlay();
    const GameObject& owner = AddOwner({5, 3});
    AddZone(owner, ZoneType::Evacuation, {{2, 3}, {3, 3}, {4, 3}, {5, 3}});
    // The zone spans columns 2 to 5, so this member is inside and the two at columns 8 and 9 are
    // outside.
    AddCrew({3, 3});
    AddCrew({8, 3});
    AddCrew({9, 3});

    overlay.UpdateZoneMarkers(0.05f);
    ASSERT_EQ(overlay.zoneMarkers.size(), 1u);
    // The reference is kept across the later updates, which works because the overlay updates this
    // zone's entry in place while the zone remains.
    const ZoneMarkerSet& set = overlay.zoneMarkers.at(owner.id.value);
    ASSERT_EQ(set.slots.size(), 4u);
    for (std::size_t i = 0; i < set.slots.size(); ++i) {
        EXPECT_EQ(set.slots[i]->GetName(), "evaczone_slot");
        // A slot sits at the centre of its tile: the first, {2, 3}, is at (300, 210).
        EXPECT_EQ(set.slots[i]->position, fpVector2(static_cast<float>(2 + i) * 120.0f + 60.0f, 3 * 60.0f + 30.0f));
        EXPECT_EQ(set.slots[i]->color.a, 1.0f);
    }
    ASSERT_EQ(set.units.size(), 3u);
    const char* labels[] = {"active", "inactive", "inactive"};
    // The icon's picture is the 8 x 8 square: the row of three is centred on the owner's column.
    const float left = 5 * 120.0f + 60.0f - 3 * 8.0f / 2.0f;
    // 180 - (240 - 2.67) is about -57.33, which the overlay rounds up to -57. The height is
    // negative because the row floats well above the owner's tile.
    const float top = 3 * 60.0f - (240.0f - 8.0f / 3.0f);
    for (std::size_t i = 0; i < set.units.size(); ++i) {
        ASSERT_NE(set.units[i], nullptr);
        EXPECT_EQ(set.units[i]->GetName(), "evaczone_bot");
        EXPECT_EQ(LabelOf(*set.units[i]), labels[i]) << i;
        EXPECT_EQ(set.units[i]->position,
                  fpVector2(std::ceil(left + static_cast<float>(i) * 8.0f + 4.0f), std::ceil(top)))
            << i;
        EXPECT_EQ(set.units[i]->color.a, 1.0f);
    }

    // A second crew member steps in: the next icon lights up, nothing new is made.
    const Sprite* firstSlot = set.slots.front().get();
    AddCrew({4, 3});
    // The newcomer at {4, 3} takes second place and the member at {9, 3} leaves the list. It stays
    // three long, now inside, inside, outside, so no further icon is needed.
    world_.crewIds = {world_.crewIds[0], world_.crewIds[3], world_.crewIds[1]};
    overlay.UpdateZoneMarkers(0.05f);
    EXPECT_EQ(set.slots.front().get(), firstSlot);
    EXPECT_EQ(LabelOf(*set.units[1]), "active");
    EXPECT_EQ(LabelOf(*set.units[2]), "inactive");

    // Fewer listed than icons: the extra one is hidden.
    world_.crewIds.pop_back();
    overlay.UpdateZoneMarkers(0.05f);
    // The spare icon stays in the list with zero alpha instead of being removed.
    ASSERT_EQ(set.units.size(), 3u);
    EXPECT_EQ(set.units[2]->color.a, 0.0f);
    EXPECT_EQ(set.units[0]->color.a, 1.0f);
}

TEST_F(TacticsOverlayMarkersTest, TriggerZonesTakeTheirOwnSpritesAndGoneZonesAreDropped)
{
    LoadUISet();
    TacticsOverlay& overlay = MakeOverlay();
    const GameObject& evacOwner = AddOwner({1, 3});
    const GameObject& triggerOwner = AddOwner({7, 3});
    AddZone(evacOwner, ZoneType::Evacuation, {{1, 3}});
    AddZone(triggerOwner, ZoneType::ZoneObjective, {{7, 3}, {8, 3}});
    // One crew member gives one icon, and standing on {7, 3} puts it inside the trigger zone, so
    // that icon is lit.
    AddCrew({7, 3});

    overlay.UpdateZoneMarkers(0.05f);
    ASSERT_EQ(overlay.zoneMarkers.size(), 2u);
    const ZoneMarkerSet& trigger = overlay.zoneMarkers.at(triggerOwner.id.value);
    ASSERT_EQ(trigger.slots.size(), 2u);
    EXPECT_EQ(trigger.slots[0]->GetName(), "triggerzone_slot");
    ASSERT_EQ(trigger.units.size(), 1u);
    EXPECT_EQ(trigger.units[0]->GetName(), "triggerzone_bot");
    EXPECT_EQ(LabelOf(*trigger.units[0]), "active");

    // The evacuation zone goes; its markers go with the next update.
    map_->Zones.erase(map_->Zones.begin());
    overlay.UpdateZoneMarkers(0.05f);
    EXPECT_EQ(overlay.zoneMarkers.count(evacOwner.id.value), 0u);
    EXPECT_EQ(overlay.zoneMarkers.count(triggerOwner.id.value), 1u);

    // An owner on a tile the player has not seen shows nothing.
    map_->GetActiveLayer().CellAt(7, 3) = 0;
    overlay.UpdateZoneMarkers(0.05f);
    EXPECT_TRUE(overlay.zoneMarkers.empty());
}

TEST_F(TacticsOverlayMarkersTest, WhileTheDepartureLeadsTheQueueEveryZoneSpriteIsHiddenButKeepsAnimating)
{
    LoadUISet();
    TacticsOverlay& overlay = MakeOverlay();
    const GameObject& owner = AddOwner({5, 3});
    AddZone(owner, ZoneType::Evacuation, {{4, 3}, {5, 3}});
    AddCrew({5, 3});
    // The finished "wait" does not count, so the unfinished "evac" behind it leads the queue.
    world_.sequenceQueue = {Step("wait", true), Step("evac", false)};

    const float frame = 1.0f / static_cast<float>(kFramesPerSecond);
    // An update of zero time creates the markers without advancing them, giving a known starting
    // frame.
    overlay.UpdateZoneMarkers(0.0f);
    const ZoneMarkerSet& set = overlay.zoneMarkers.at(owner.id.value);
    const std::uint32_t slotFrame = set.slots[0]->frame;
    // One and a half frames, 0.15 s, moves the sprites on by exactly one frame and keeps clear of
    // rounding at a frame boundary.
    overlay.UpdateZoneMarkers(frame * 1.5f);
    for (const SpritePtr& slot : set.slots) {
        EXPECT_EQ(slot->color.a, 0.0f);
        // Hiding works through alpha alone. If hidden sprites were skipped in the update, their
        // frame would not have moved.
        EXPECT_EQ(slot->frame, slotFrame + 1);
    }
    ASSERT_EQ(set.units.size(), 1u);
    EXPECT_EQ(set.units[0]->color.a, 0.0f);

    // Behind another unfinished step the departure does not lead: shown again.
    world_.sequenceQueue.insert(world_.sequenceQueue.begin(), Step("wait", false));
    overlay.UpdateZoneMarkers(frame);
    for (const SpritePtr& slot : set.slots)
        EXPECT_EQ(slot->color.a, 1.0f);
    EXPECT_EQ(set.units[0]->color.a, 1.0f);
}

TEST_F(TacticsOverlayMarkersTest, AnIconMissingFromTheSetStillFillsItsPlaceSoTheListStopsGrowing)
{
    // Sets without unit icons: exactly one empty place per listed unit, made once.
    SpriteSet set;
    set.framesPerSecond = kFramesPerSecond;
    test::AddSpriteDefinition(set, "dot");
    test::AddSpriteDefinition(set, "evaczone_slot", {test::SpriteChild("slot", "dot", 0, 1)}, 2);
    const std::vector<std::uint8_t> bytes = WriteSpriteSetData(set, "UI/ui");
    // Overwrites the constructor's set with one that has the evacuation slot but no
    // "evaczone_bot". It must happen before LoadUISet().
    test::WriteContentFile(env_.ContentDir(), "UI/ui/spriteset.dat", std::string(bytes.begin(), bytes.end()));
    LoadUISet();
    TacticsOverlay& overlay = MakeOverlay();
    const GameObject& owner = AddOwner({5, 3});
    AddZone(owner, ZoneType::Evacuation, {{5, 3}});
    AddCrew({5, 3});
    AddCrew({6, 3});

    for (int step = 0; step < 3; ++step) {
        overlay.UpdateZoneMarkers(0.05f);
        const ZoneMarkerSet& markers = overlay.zoneMarkers.at(owner.id.value);
        // Two listed units give two null places after the first update and still two after the
        // third. Without the placeholders the list would stay shorter than the crew, and each
        // update would try to fill it again. Code walking the icons has to expect null.
        ASSERT_EQ(markers.units.size(), 2u) << step;
        EXPECT_EQ(markers.units[0], nullptr);
        EXPECT_EQ(markers.units[1], nullptr);
        EXPECT_EQ(markers.slots.size(), 1u);
    }
}

TEST_F(TacticsOverlayMarkersTest, TheGizmoFadesInOverASeventhOfASecondPlaysItsIntroOnceThenFollowsTheAimState)
{
    LoadUISet();
    TacticsOverlay& overlay = MakeOverlay();
    ASSERT_NE(overlay.aimGizmo, nullptr);
    Sprite& gizmo = *overlay.aimGizmo;
    Actor& unit = AddCrew({2, 3});
    MakeActive(unit);
    unit.aimPoint = fpVector2(300.0f, 120.0f);
    unit.aimGizmoScale = 1.5f;

    // Not asked for: nothing shows.
    overlay.UpdateAimGizmo(0.05f);
    EXPECT_FALSE(overlay.gizmoShown);
    EXPECT_EQ(overlay.gizmoAlpha, 0.0f);

    world_.aimGizmoRequested = true;
    // The fade runs at 7 per second, so this step changes the alpha by 0.1 and the expected values
    // can be counted in tenths.
    const float dt = 1.0f / 70.0f;
    overlay.UpdateAimGizmo(dt);
    EXPECT_TRUE(overlay.gizmoShown);
    EXPECT_EQ(LabelOf(gizmo), "intro");
    // Scale and position both come from the active unit.
    EXPECT_EQ(gizmo.scale, fpVector2(1.5f, 1.5f));
    EXPECT_NEAR(overlay.gizmoAlpha, 0.1f, 1e-6f);
    EXPECT_EQ(gizmo.position, fpVector2(300.0f, 120.0f));
    EXPECT_NEAR(gizmo.color.a, 0.1f, 1e-6f);
    for (int i = 1; i < 10; ++i)
        overlay.UpdateAimGizmo(dt);
    // Ten steps of 1/70 s: 1/7 s, fully in.
    EXPECT_NEAR(overlay.gizmoAlpha, 1.0f, 1e-5f);
    // The intro child (four frames at ten a second) has not finished after 1/7 s.
    EXPECT_EQ(LabelOf(gizmo), "intro");
    // With the ten steps before, this makes 35 steps or 0.5 s, past the intro's 0.4 s. The alpha
    // has long reached its limit and is held at exactly 1, hence the exact comparison.
    for (int i = 0; i < 25; ++i)
        overlay.UpdateAimGizmo(dt);
    EXPECT_EQ(overlay.gizmoAlpha, 1.0f);

    // The intro over, the state follows the unit and the World.
    struct Case
    {
        bool active;
        bool hover;
        const char* label;
    };
    // The fourth row sets both flags and expects "active", so aiming wins over hovering. The last
    // row checks that the gizmo returns to idle once both are cleared.
    const Case cases[] = {
        {false, false, "idle"}, {true, false, "active"}, {false, true, "hover"},
        {true, true, "active"}, {false, false, "idle"},
    };
    for (const Case& c : cases) {
        unit.aimActive = c.active;
        world_.aimHover = c.hover;
        overlay.UpdateAimGizmo(dt);
        EXPECT_EQ(LabelOf(gizmo), c.label) << c.active << c.hover;
        // Follows the unit's aim flag alone; hovering leaves it false.
        EXPECT_EQ(overlay.gizmoActive, c.active);
        const Sprite* child = gizmo.GetVisibleChild();
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(child->playing);
        // State children loop, in contrast to the intro child checked at the end.
        EXPECT_FALSE(child->playOnce);
    }

    // The flag drops: fades out at the same rate and stays where it was.
    world_.aimGizmoRequested = false;
    // The aim point is moved on purpose: a gizmo that kept following the unit while fading out
    // would jump to (900, 10).
    unit.aimPoint = fpVector2(900.0f, 10.0f);
    overlay.UpdateAimGizmo(dt);
    EXPECT_FALSE(overlay.gizmoShown);
    EXPECT_NEAR(overlay.gizmoAlpha, 0.9f, 1e-5f);
    EXPECT_EQ(gizmo.position, fpVector2(300.0f, 120.0f));
    // Nine more steps would bring 0.9 down to nothing; the surplus shows that the alpha stops at
    // exactly 0 and does not go negative.
    for (int i = 0; i < 20; ++i)
        overlay.UpdateAimGizmo(dt);
    EXPECT_EQ(overlay.gizmoAlpha, 0.0f);

    // Raised again: the intro plays again from its start.
    world_.aimGizmoRequested = true;
    overlay.UpdateAimGizmo(dt);
    EXPECT_EQ(LabelOf(gizmo), "intro");
    const Sprite* intro = gizmo.GetVisibleChild();
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->playOnce);
    // The intro ran to its end earlier, so an unfinished child shows that it was restarted and not
    // merely made visible again.
    EXPECT_FALSE(intro->finished);
}

// FindCurrentEvacStep() accepts the evacuation only as the first unfinished step, while
// FindEvacStep() takes the first unfinished one wherever it stands.
TEST(EvacStepLookupTest, TheCurrentStepMustLeadTheQueueWhileAnyUnfinishedOneIsFound)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, bool>> steps; // key, done
        int current;                                     // index found, -1 none
        int any;
    };
    // In "done steps skipped" the finished "evac" at index 1 is passed over and both lookups give
    // index 2. In "wait before evac" the unfinished wait blocks the current lookup, yet the other
    // still finds index 1. In "key exact", "evacuate" does not match, and being unfinished it also
    // keeps the real step from leading.
    const Case cases[] = {
        {"empty", {}, -1, -1},
        {"evac leads", {{"evac", false}, {"wait", false}}, 0, 0},
        {"done steps skipped", {{"wait", true}, {"evac", true}, {"evac", false}}, 2, 2},
        {"wait before evac", {{"wait", false}, {"evac", false}}, -1, 1},
        {"all done", {{"evac", true}, {"wait", true}}, -1, -1},
        {"no evac", {{"wait", false}, {"turn", false}}, -1, -1},
        {"key exact", {{"evacuate", false}, {"evac", false}}, -1, 1},
    };
    for (const Case& c : cases) {
        SequenceQueue queue;
        for (const auto& [key, done] : c.steps)
            queue.push_back(Step(key, done));
        const Sequence* current = FindCurrentEvacStep(queue);
        const Sequence* any = FindEvacStep(queue);
        // Compares addresses rather than keys, so a row holding two "evac" steps also proves which
        // of them was returned.
        EXPECT_EQ(current, c.current < 0 ? nullptr : queue[static_cast<std::size_t>(c.current)].get()) << c.what;
        EXPECT_EQ(any, c.any < 0 ? nullptr : queue[static_cast<std::size_t>(c.any)].get()) << c.what;
    }
}

} // namespace tactics_overlay_markers_test
} // namespace qrn
