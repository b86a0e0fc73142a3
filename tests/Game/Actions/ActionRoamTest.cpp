#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Actions/ActionRoam.h"
#include "Game/Actions/RoamActionPort.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Door.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {

namespace roam_test {

using test::ClearTable;
using test::Define;

using TileKey = std::pair<std::int32_t, std::int32_t>;

TileKey Key(const iVector2& tile)
{
    return {tile.x, tile.y};
}

fpVector2 TileCentre(const iVector2& tile)
{
    return {tile.x * kTileWidthUnits + kTileWidthUnits / 2, tile.y * kTileHeightUnits + kTileHeightUnits / 2};
}

// A scripted battle: paths go along the start's row, then along the goal's column, and exist only
// to goals given a cost; steering moves the unit one tile at once.
class ScriptedRoamPort : public RoamActionPort
{
public:
    bool IsMinimapOpen() const override { return minimapOpen; }
    bool MinimapHoldsPointer() const override { return minimapHolds; }
    void SpawnEffect(const std::string& name, const fpVector2& position) override
    {
        effects.emplace_back(name, position);
    }

    bool HasNodeAt(const iVector2& tile) const override { return nodes.contains(Key(tile)); }
    std::optional<iVector2> FindStandableTile(const iVector2& tile) override
    {
        const auto found = standable.find(Key(tile));
        if (found != standable.end())
            return iVector2(found->second.first, found->second.second);
        return nodes.contains(Key(tile)) ? std::optional<iVector2>(tile) : std::nullopt;
    }
    void FindPath(Actor&, const iVector2& start, const iVector2& goal, MovePath& out) override
    {
        out.Clear();
        ++plans;
        const auto cost = costs.find(Key(goal));
        if (cost == costs.end())
            return;
        std::vector<iVector2> tiles{start};
        iVector2 at = start;
        while (at.x != goal.x) {
            at.x += at.x < goal.x ? 1 : -1;
            tiles.push_back(at);
        }
        while (at.y != goal.y) {
            at.y += at.y < goal.y ? 1 : -1;
            tiles.push_back(at);
        }
        // Links from the goal back to the start.
        for (std::size_t i = tiles.size() - 1; i > 0; --i) {
            GraphNode& from = NodeAt(tiles[i - 1]);
            GraphNode& to = NodeAt(tiles[i]);
            Link link;
            link.from = &from;
            link.to = &to;
            from.links.push_back(link);
            out.links.push_back({&from, static_cast<std::int32_t>(from.links.size() - 1)});
            out.points.push_back({&to, 0, 0});
        }
        out.cost = cost->second;
    }

    Entity::ID FindInteractableAtTile(Actor&, const iVector2& tile) override
    {
        const auto found = interactables.find(Key(tile));
        return found != interactables.end() ? found->second : Entity::ID();
    }
    bool CanActivateDoor(Entity::ID door) const override { return !blockedDoors.contains(door.value); }
    void ActivateDoor(Entity::ID door) override { activated.push_back(door); }
    bool SelectActivation(Actor&, mapped_const_string_ref actionName, Entity::ID target) override
    {
        selections.emplace_back(actionName.str(), target);
        return selectionSucceeds;
    }

    void ClearUnitPath(Actor&) override { ++clearedPaths; }
    void RefreshBlockingAnimation(Actor&) override { ++refreshes; }
    void SteerActor(Actor& unit, std::int32_t dx, std::int32_t dy) override
    {
        steers.emplace_back(dx, dy);
        const iVector2 to{unit.locomotion.node->tileX + dx, unit.locomotion.node->tileY + dy};
        unit.locomotion.node = &NodeAt(to);
        unit.SetPosition(TileCentre(to));
    }
    void OpenDoorsInRect(Actor&, const fpRect& rect) override { doorRects.push_back(rect); }
    void ReleaseCameraHold() override { ++cameraReleases; }
    void EndCameraOverride() override { ++overrideEnds; }

    void AddFloor(std::int32_t y, std::int32_t x0, std::int32_t x1)
    {
        for (std::int32_t x = x0; x <= x1; ++x)
            nodes.insert({x, y});
    }
    GraphNode& NodeAt(const iVector2& tile)
    {
        for (GraphNode& node : graphNodes_) {
            if (node.tileX == tile.x && node.tileY == tile.y)
                return node;
        }
        GraphNode& node = graphNodes_.emplace_back();
        node.tileX = tile.x;
        node.tileY = tile.y;
        return node;
    }

    bool minimapOpen = false;
    bool minimapHolds = false;
    bool selectionSucceeds = true;
    std::set<TileKey> nodes;
    std::map<TileKey, TileKey> standable;
    std::map<TileKey, float> costs;
    std::map<TileKey, Entity::ID> interactables;
    std::set<std::uint32_t> blockedDoors;
    std::vector<std::pair<std::string, fpVector2>> effects;
    std::vector<Entity::ID> activated;
    std::vector<std::pair<std::string, Entity::ID>> selections;
    std::vector<std::pair<std::int32_t, std::int32_t>> steers;
    std::vector<fpRect> doorRects;
    int plans = 0;
    int cameraReleases = 0;
    int overrideEnds = 0;
    int clearedPaths = 0;
    int refreshes = 0;

private:
    std::deque<GraphNode> graphNodes_;
};

class RoamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearTable<ActionDefinition>();
        ClearTable<MenuDefinition>();
        menu = &Define<MenuDefinition>("default");
        menu->RoamingMouseControl = true;
        menu->TapPingEffect = true;
        menu->RoamingHoldMouseToMove = true;
        roamDefinition = &Define<ActionDefinition>("roam");
        roamDefinition->Class = mapped_const_string_ref::Intern("Roam");
        activateDefinition = &Define<ActionDefinition>("activate");
        activateDefinition->Class = mapped_const_string_ref::Intern("Activate");
        activateDefinition->InputAction = mapped_const_string_ref::Intern("activate");
        session.gameState = GameState::Roaming;
        unitDefinition = std::make_shared<ActorDefinition>();
        unitDefinition->Name = mapped_const_string_ref::Intern("captain");
        // A room two floors high: floors on rows 1 and 4.
        map = &AddMap(8, 6);
        port.AddFloor(1, 0, 7);
        port.AddFloor(4, 0, 7);
        world.camera.visibleRect = {0.0f, 0.0f, 960.0f, 360.0f};
    }
    void TearDown() override
    {
        ClearTable<ActionDefinition>();
        ClearTable<MenuDefinition>();
    }

    TileMap& AddMap(std::int32_t width, std::int32_t height)
    {
        auto made = test::MakeMap(width, height, [](int, int) { return 0u; });
        made->id = world.TakeEntityId();
        world.registry.Register(*made);
        TileMap& added = *made;
        owned.push_back(std::move(made));
        return added;
    }
    void SetCell(const iVector2& tile, std::uint32_t word) { map->GetActiveLayer().CellAt(tile.x, tile.y) = word; }

    template <class T>
    T& Add(std::unique_ptr<T> entity, const iVector2& tile)
    {
        entity->id = world.TakeEntityId();
        entity->pivot = {0.5f, 0.5f};
        entity->SetPosition(TileCentre(tile));
        world.registry.Register(*entity);
        T& added = *entity;
        owned.push_back(std::move(entity));
        return added;
    }
    Actor& AddUnit(const iVector2& tile)
    {
        Actor& unit = Add(std::make_unique<Actor>(unitDefinition), tile);
        unit.faction = mapped_const_string_ref::Intern(world.playerFactionName.c_str());
        unit.locomotion.node = &port.NodeAt(tile);
        unit.actions.push_back(ActionPtr(new Action(Shared(activateDefinition))));
        return unit;
    }
    // An object of the kind the unit may use on the tile.
    template <class T = GameObject>
    T& AddUsable(SmartObjectType type, const iVector2& tile)
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->SpecialType = type;
        T* object = nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            object = &Add(std::make_unique<GameObject>(0, definition), tile);
        else
            object = &Add(std::make_unique<T>(definition), tile);
        port.interactables[Key(tile)] = object->id;
        return *object;
    }
    static std::shared_ptr<const ActionDefinition> Shared(const ActionDefinition* definition)
    {
        return std::shared_ptr<const ActionDefinition>(std::shared_ptr<const ActionDefinition>(), definition);
    }
    ActionStep MakeStep(Actor& unit)
    {
        ActionStep step;
        step.world = &world;
        step.unit = &unit;
        step.roam = &port;
        return step;
    }
    // One frame of input as the driver hands it over; the first one counts as the first after
    // selection.
    void Input(ActionRoam& roam, Actor& unit)
    {
        ActionStep step = MakeStep(unit);
        EXPECT_FALSE(roam.HandleInput(input, step));
        roam.driverConfirmed = true;
        input.tapped = false;
        input.pointerPressed = false;
        input.pointerReleased = false;
    }
    void Click(ActionRoam& roam, Actor& unit, const fpVector2& point)
    {
        input.pointerX = point.x;
        input.pointerY = point.y;
        input.tapped = true;
        Input(roam, unit);
    }
    void Update(ActionRoam& roam, Actor& unit, float dt = 0.1f)
    {
        ActionStep step = MakeStep(unit);
        roam.UpdateSelected(dt, step);
    }
    // Frames of input and update until the path is walked (at most `limit`).
    void WalkOut(ActionRoam& roam, Actor& unit, int limit = 12)
    {
        for (int frame = 0; frame < limit && !roam.path.IsEmpty(); ++frame) {
            Input(roam, unit);
            Update(roam, unit);
        }
        Input(roam, unit);
    }
    static iVector2 Destination(const ActionRoam& roam)
    {
        const GraphNode* node = roam.path.points.front().node;
        return {node->tileX, node->tileY};
    }

    GameSession session;
    World world{&session};
    std::vector<std::unique_ptr<Entity>> owned;
    ScriptedRoamPort port;
    UserInput input;
    MenuDefinition* menu = nullptr;
    ActionDefinition* roamDefinition = nullptr;
    ActionDefinition* activateDefinition = nullptr;
    std::shared_ptr<ActorDefinition> unitDefinition;
    TileMap* map = nullptr;
};

TEST_F(RoamTest, AClickPlansAWalkThatIsSteeredLinkByLinkWithDoorsOpenedAhead)
{
    Actor& unit = AddUnit({1, 4});
    port.costs[{4, 4}] = 3.0f;
    ActionRoam roam(Shared(roamDefinition));
    const fpVector2 point{4 * kTileWidthUnits + 10.0f, 4 * kTileHeightUnits + 20.0f};
    Click(roam, unit, point);
    ASSERT_EQ(port.effects.size(), 1u);
    EXPECT_EQ(port.effects[0].first, "mouse_click_roam");
    EXPECT_EQ(port.effects[0].second, point);
    ASSERT_FALSE(roam.path.IsEmpty());
    EXPECT_EQ(Destination(roam), iVector2(4, 4));

    WalkOut(roam, unit);
    EXPECT_TRUE(roam.path.IsEmpty());
    const std::vector<std::pair<std::int32_t, std::int32_t>> right(3, {1, 0});
    EXPECT_EQ(port.steers, right);
    EXPECT_EQ(unit.GetTilePosition(), iVector2(4, 4));
    EXPECT_TRUE(unit.moved);
    // Doors are looked for 300 units ahead of the unit's centre, in a rectangle 1 unit high.
    ASSERT_EQ(port.doorRects.size(), 3u);
    const fpVector2 centre = TileCentre({2, 4});
    EXPECT_EQ(port.doorRects[0], fpRect(centre.x, centre.y, ActionRoam::kDoorReachUnits, 1.0f));
}

TEST_F(RoamTest, SteeringInputBeatsAPlannedClickPath)
{
    Actor& unit = AddUnit({3, 4});
    port.costs[{6, 4}] = 3.0f;
    ActionRoam roam(Shared(roamDefinition));
    Click(roam, unit, TileCentre({6, 4}));
    ASSERT_FALSE(roam.path.IsEmpty());

    world.roamSteering = {-1, 0};
    Input(roam, unit);
    EXPECT_TRUE(roam.path.IsEmpty());
    EXPECT_EQ(roam.moveX, -1);
    Update(roam, unit);
    ASSERT_EQ(port.steers.size(), 1u);
    EXPECT_EQ(port.steers[0], std::make_pair(-1, 0));
    // Leftwards the rectangle reaches back from the centre (the scripted step has moved the unit).
    const fpVector2 centre = TileCentre({2, 4});
    EXPECT_EQ(port.doorRects.back(),
              fpRect(centre.x - ActionRoam::kDoorReachUnits, centre.y, ActionRoam::kDoorReachUnits, 1.0f));

    // With the keys let go nothing is left to walk.
    world.roamSteering = {0, 0};
    Input(roam, unit);
    Update(roam, unit);
    EXPECT_EQ(port.steers.size(), 1u);
}

// The keys take the camera back from the user once per steering, not every step, and not while the
// minimap holds the view.
TEST_F(RoamTest, SteeringReleasesTheCameraOnceUnlessTheMinimapIsOpen)
{
    Actor& unit = AddUnit({3, 4});
    ActionRoam roam(Shared(roamDefinition));
    world.roamSteering = {1, 0};
    Input(roam, unit);
    Input(roam, unit);
    EXPECT_EQ(port.cameraReleases, 1);
    world.roamSteering = {0, 0};
    Input(roam, unit);
    world.roamSteering = {0, 1};
    Input(roam, unit);
    EXPECT_EQ(port.cameraReleases, 2);

    port.minimapOpen = true;
    ActionRoam other(Shared(roamDefinition));
    Input(other, unit);
    EXPECT_EQ(port.cameraReleases, 2);
}

// A script's camera move that does not return keeps the camera: steering walks the unit but
// releases no camera hold.
TEST_F(RoamTest, WhileTheWorldKeepsTheCameraSteeringReleasesNothing)
{
    Actor& unit = AddUnit({3, 4});
    ActionRoam roam(Shared(roamDefinition));
    world.keepCamera = true;
    world.roamSteering = {1, 0};
    Input(roam, unit);
    Input(roam, unit);
    world.roamSteering = {0, 0};
    Input(roam, unit);
    world.roamSteering = {0, 1};
    Input(roam, unit);
    EXPECT_EQ(port.cameraReleases, 0);
}

TEST_F(RoamTest, APressedPointerMovesOnlyAfterHalfASecondAndBeyondTheDeadZone)
{
    struct Case
    {
        const char* name;
        float heldSeconds;
        fpVector2 offset; // from the view's centre, world units
        bool cameraHeld;
        std::pair<std::int32_t, std::int32_t> expected;
    };
    const std::vector<Case> cases{
        {"too early", 0.4f, {300.0f, 0.0f}, false, {0, 0}},
        {"right only", 0.6f, {300.0f, 50.0f}, false, {1, 0}},
        {"up and left", 0.6f, {-150.0f, -250.0f}, false, {-1, -1}},
        {"on the dead zone's edge", 0.6f, {100.0f, -100.0f}, false, {0, 0}},
        {"camera held by the cursor", 0.6f, {300.0f, 0.0f}, true, {0, 0}},
    };
    const fpRect& seen = world.camera.visibleRect;
    const fpVector2 centre{seen.x + seen.width / 2, seen.y + seen.height / 2};
    for (const Case& c : cases) {
        Actor& unit = AddUnit({3, 4});
        port.steers.clear();
        world.cameraState.userControl = false;
        ActionRoam roam(Shared(roamDefinition));
        input.pointerX = centre.x + c.offset.x;
        input.pointerY = centre.y + c.offset.y;
        input.pointerDown = true;
        input.pointerPressed = true;
        Input(roam, unit);
        for (float held = 0.0f; held < c.heldSeconds - 0.001f; held += 0.1f)
            Update(roam, unit, 0.1f);
        EXPECT_TRUE(port.steers.empty()) << c.name;
        world.cameraState.userControl = c.cameraHeld;
        Input(roam, unit);
        EXPECT_EQ(std::make_pair(roam.moveX, roam.moveY), c.expected) << c.name;
        input.pointerDown = false;
    }
}

TEST_F(RoamTest, LettingThePointerGoStopsTheHoldToMove)
{
    Actor& unit = AddUnit({3, 4});
    ActionRoam roam(Shared(roamDefinition));
    input.pointerX = 900.0f;
    input.pointerY = 180.0f;
    input.pointerDown = true;
    input.pointerPressed = true;
    Input(roam, unit);
    for (int frame = 0; frame < 6; ++frame)
        Update(roam, unit, 0.1f);
    input.pointerDown = false;
    input.pointerReleased = true;
    Input(roam, unit);
    EXPECT_FALSE(roam.holding);
    EXPECT_EQ(roam.moveX, 0);
}

TEST_F(RoamTest, ADoorBetweenFloorsIsWalkedToFromTheCheaperSideAndOpenedOnArrival)
{
    struct Case
    {
        const char* name;
        std::optional<float> upCost;
        std::optional<float> downCost;
        iVector2 expectedGoal;
    };
    const std::vector<Case> cases{
        {"the floor below is cheaper", 5.0f, 2.0f, {2, 4}},
        {"the floor above is cheaper", 1.0f, 4.0f, {2, 1}},
        {"only the floor above is reachable", 6.0f, std::nullopt, {2, 1}},
    };
    // The door in the floor at (2, 2): an open room above it, a ladder below it.
    SetCell({2, 1}, cell::kRevealed);
    SetCell({2, 3}, cell::kRevealed | cell::kLadder);
    port.standable[{2, 3}] = {2, 4};
    Door& door = AddUsable<Door>(SmartObjectType::Door, {2, 2});
    for (const Case& c : cases) {
        port.costs.clear();
        port.activated.clear();
        if (c.upCost)
            port.costs[{2, 1}] = *c.upCost;
        if (c.downCost)
            port.costs[{2, 4}] = *c.downCost;
        Actor& unit = AddUnit({0, 4});
        ActionRoam roam(Shared(roamDefinition));
        Click(roam, unit, TileCentre({2, 2}));
        EXPECT_TRUE(roam.pendingAction.empty()) << c.name;
        EXPECT_EQ(roam.pendingActivation, door.id) << c.name;
        ASSERT_FALSE(roam.path.IsEmpty()) << c.name;
        EXPECT_EQ(Destination(roam), c.expectedGoal) << c.name;
        EXPECT_TRUE(port.activated.empty()) << c.name;

        WalkOut(roam, unit);
        EXPECT_EQ(unit.GetTilePosition(), c.expectedGoal) << c.name;
        EXPECT_EQ(port.activated, std::vector<Entity::ID>{door.id}) << c.name;
        EXPECT_EQ(roam.pendingActivation, Entity::ID()) << c.name;
    }
}

TEST_F(RoamTest, ADoorThatCannotBeActivatedIsLeftAloneAndForgotten)
{
    SetCell({2, 1}, cell::kRevealed);
    SetCell({2, 3}, cell::kRevealed | cell::kLadder);
    port.standable[{2, 3}] = {2, 4};
    Door& door = AddUsable<Door>(SmartObjectType::Door, {2, 2});
    port.blockedDoors.insert(door.id.value);
    port.costs[{2, 4}] = 2.0f;
    Actor& unit = AddUnit({0, 4});
    ActionRoam roam(Shared(roamDefinition));
    Click(roam, unit, TileCentre({2, 2}));
    WalkOut(roam, unit);
    EXPECT_TRUE(port.activated.empty());
    EXPECT_EQ(roam.pendingActivation, Entity::ID());
}

TEST_F(RoamTest, ADoorOnOneFloorIsNotAPendingActivation)
{
    // No ladder beside the door: an ordinary walk to the tile.
    Door& door = AddUsable<Door>(SmartObjectType::Door, {5, 4});
    (void)door;
    port.costs[{5, 4}] = 3.0f;
    Actor& unit = AddUnit({2, 4});
    ActionRoam roam(Shared(roamDefinition));
    Click(roam, unit, TileCentre({5, 4}));
    EXPECT_EQ(roam.pendingActivation, Entity::ID());
    EXPECT_TRUE(roam.pendingAction.empty());
    ASSERT_FALSE(roam.path.IsEmpty());
    EXPECT_EQ(Destination(roam), iVector2(5, 4));
}

TEST_F(RoamTest, AShopOpensOnArrivalUnlessItMayOnlyOpenWhenNear)
{
    struct Case
    {
        const char* name;
        bool onlyWhenNear;
        iVector2 unitTile;
        bool opens;
    };
    const std::vector<Case> cases{
        {"walks there and opens it", false, {2, 4}, true},
        {"walks there without opening it", true, {2, 4}, false},
        {"opens it when already there", true, {5, 4}, true},
    };
    GameObject& shop = AddUsable(SmartObjectType::Shop, {5, 4});
    port.costs[{5, 4}] = 3.0f;
    for (const Case& c : cases) {
        menu->ShopMenuCanOpenOnlyWhenNear = c.onlyWhenNear;
        port.selections.clear();
        Actor& unit = AddUnit(c.unitTile);
        ActionRoam roam(Shared(roamDefinition));
        Click(roam, unit, TileCentre({5, 4}));
        // An object other than a unit opens only once nothing is left to walk.
        if (c.unitTile != iVector2(5, 4)) {
            EXPECT_TRUE(port.selections.empty()) << c.name;
        }
        WalkOut(roam, unit);
        EXPECT_EQ(unit.GetTilePosition(), iVector2(5, 4)) << c.name;
        if (c.opens) {
            ASSERT_EQ(port.selections.size(), 1u) << c.name;
            EXPECT_EQ(port.selections[0], std::make_pair(std::string("activate"), shop.id)) << c.name;
            EXPECT_TRUE(roam.pendingAction.empty()) << c.name;
        } else {
            EXPECT_TRUE(port.selections.empty()) << c.name;
        }
    }
}

TEST_F(RoamTest, AUnitIsTalkedToFromTwoLinksAwayAndARefusedSelectionIsTriedAgain)
{
    auto otherDefinition = std::make_shared<ActorDefinition>();
    Actor& other = Add(std::make_unique<Actor>(otherDefinition), {6, 4});
    port.interactables[{6, 4}] = other.id;
    port.costs[{6, 4}] = 5.0f;
    Actor& unit = AddUnit({1, 4});
    ActionRoam roam(Shared(roamDefinition));
    port.selectionSucceeds = false;
    Click(roam, unit, TileCentre({6, 4}));
    EXPECT_EQ(roam.pendingAction.str(), "activate");
    EXPECT_TRUE(port.selections.empty());
    for (int frame = 0; frame < 12 && port.selections.empty(); ++frame) {
        Update(roam, unit);
        Input(roam, unit);
    }
    // Asked first with two links of the five left to walk.
    EXPECT_EQ(roam.path.links.size(), 2u);
    ASSERT_EQ(port.selections.size(), 1u);
    EXPECT_EQ(port.selections[0].second, other.id);
    EXPECT_EQ(roam.pendingAction.str(), "activate");
    port.selectionSucceeds = true;
    Input(roam, unit);
    EXPECT_EQ(port.selections.size(), 2u);
    EXPECT_TRUE(roam.pendingAction.empty());
}

TEST_F(RoamTest, OnlyFreeRoamingAndBarEncountersAreRoamed)
{
    struct Case
    {
        const char* name;
        EncounterState phase;
        MissionType missionType;
        bool steers;
    };
    const std::vector<Case> cases{
        {"free", EncounterState::Free, MissionType::None, true},
        {"battle", EncounterState::Battle, MissionType::None, false},
        {"boarding", EncounterState::Boarding, MissionType::Tolva, false},
        {"bar", EncounterState::Battle, MissionType::Bar, true},
    };
    for (const Case& c : cases) {
        auto encounter = std::make_shared<EncounterDefinition>();
        encounter->MissionType = c.missionType;
        world.encounter = encounter;
        world.encounterPhase = c.phase;
        port.steers.clear();
        Actor& unit = AddUnit({3, 4});
        ActionRoam roam(Shared(roamDefinition));
        world.roamSteering = {1, 0};
        Input(roam, unit);
        Update(roam, unit);
        EXPECT_EQ(port.steers.size(), c.steers ? 1u : 0u) << c.name;
    }
}

TEST_F(RoamTest, AnInputFreezeDropsTheWalkAndWhatWaitsForIt)
{
    AddUsable(SmartObjectType::Shop, {5, 4});
    port.costs[{5, 4}] = 3.0f;
    Actor& unit = AddUnit({2, 4});
    ActionRoam roam(Shared(roamDefinition));
    Click(roam, unit, TileCentre({5, 4}));
    ASSERT_FALSE(roam.pendingAction.empty());
    world.inputFreezeMode = 1;
    Update(roam, unit);
    EXPECT_TRUE(roam.path.IsEmpty());
    EXPECT_TRUE(roam.pendingAction.empty());
    EXPECT_TRUE(port.steers.empty());
}

TEST_F(RoamTest, WithoutMouseControlOrWhileTheMinimapHoldsThePointerAClickPlansNothing)
{
    struct Case
    {
        const char* name;
        bool mouseControl;
        DeviceKind device;
        bool minimapHolds;
    };
    const std::vector<Case> cases{
        {"mouse control off", false, DeviceKind::MouseAndKeyboard, false},
        {"a gamepad", true, DeviceKind::GamepadGeneric, false},
        {"the minimap holds the pointer", true, DeviceKind::MouseAndKeyboard, true},
    };
    port.costs[{5, 4}] = 3.0f;
    for (const Case& c : cases) {
        menu->RoamingMouseControl = c.mouseControl;
        input.deviceKind = c.device;
        port.minimapHolds = c.minimapHolds;
        port.effects.clear();
        Actor& unit = AddUnit({2, 4});
        ActionRoam roam(Shared(roamDefinition));
        Click(roam, unit, TileCentre({5, 4}));
        EXPECT_TRUE(roam.path.IsEmpty()) << c.name;
        EXPECT_TRUE(port.effects.empty()) << c.name;
    }
}

} // namespace roam_test

} // namespace qrn
