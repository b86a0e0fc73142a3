// A steady frame's draw list allocates nothing once its lists and scratch lists have grown. The
// whole test program counts its allocations, so it is a program of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "tests/Game/Presentation/Visualizer/DrawListTestSupport.h"
#include "tests/Support/AllocationCounter.h"

namespace qrn {
namespace {

class DrawListAllocationTest : public ::testing::Test, public test::DrawListWorld
{};

bool SameItems(const std::vector<DrawItem>& a, const std::vector<DrawItem>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].key != b[i].key || a[i].reference != b[i].reference ||
            a[i].sequence != b[i].sequence || a[i].environment != b[i].environment)
            return false;
    }
    return true;
}

TEST_F(DrawListAllocationTest, ASecondBuildOfTheSameWorldAllocatesNothing)
{
    using F = EffectParticleFlags;
    // Two ships, the player's with a decal and a prop on its active layer.
    TileMapVisual& player = AddShip({0.0f, 0.0f}, 6, 5, cell::kRevealed | 1u << 11, 1, 3, true);
    player.tileMap->Rooms.resize(2);
    player.tileMap->Rooms[1].EnvironmentIndex = 2;
    world.playerShipId = player.tileMap->id;
    AddShip({800.0f, 0.0f}, 4, 4, cell::kRevealed, 0, 1, true);
    TileLayerVisual& layer = player.layers[1];
    layer.decorations.resize(1);
    layer.decorations[0].bounds = {100.0f, 50.0f, 64.0f, 64.0f};
    test::CharacterSketch sketch;
    sketch.AddQuad("Crate", sketch.AddBone("Root", 0));
    sketch.AddAnimation("Idle", 1.0f);
    layer.props.resize(1);
    layer.props[0].effect =
        world.rigidCharacters->GetEffects()->Spawn(WriteCharacter(sketch.Build(), "crate") + ".irc");
    ASSERT_NE(layer.props[0].effect, nullptr);
    layer.props[0].bounds = {200.0f, 40.0f, 50.0f, 50.0f};
    b2AABB box;
    box.lowerBound.Set(0.5f, 0.3f);
    box.upperBound.Set(1.5f, 1.0f);
    layer.decorationTree = std::make_shared<b2DynamicTree>();
    layer.decorationTree->CreateProxy(box, reinterpret_cast<void*>(std::intptr_t{0}));
    layer.propTree = std::make_shared<b2DynamicTree>();
    layer.propTree->CreateProxy(box, reinterpret_cast<void*>(std::intptr_t{0}));

    // Units and objects with characters, one the active unit.
    for (int i = 0; i < 6; ++i)
        AddObject(i % 2, {100.0f + 100.0f * static_cast<float>(i), 150.0f}, i);
    world.turnOrder = {static_cast<std::int32_t>(objects[1]->id.value)};
    world.turnIndex = 0;
    // Effects seen and fogged, lit, lights and overlays.
    for (int i = 0; i < 4; ++i) {
        AddEffect({{{}, ParticleOrdering::InFront, F::IsLit | F::UseSmokeOverlay},
                   {{}, ParticleOrdering::InFront, F::IsLight},
                   {{}, ParticleOrdering::Behind, F::None}},
                  {100.0f + 300.0f * static_cast<float>(i), 100.0f});
    }
    AddTrail(true, 0, BlendMode::Additive);
    AddTrail(false, 20, BlendMode::Alpha);
    AddTrail(false, 20, BlendMode::Additive);
    visualizer->beams.resize(3);
    visualizer->beams[1].to = {500.0f, 500.0f};

    // The first build grows the lists: the counter sees it.
    EXPECT_GT(test::AllocationsOf([&] { visualizer->BuildDrawList(); }), 0);
    const std::vector<DrawItem> first = visualizer->drawList;
    ASSERT_GT(first.size(), 20u);
    ASSERT_FALSE(visualizer->lightParts.empty());
    ASSERT_FALSE(visualizer->lightTrails.empty());

    const long allocations = test::AllocationsOf([&] { visualizer->BuildDrawList(); });
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(SameItems(visualizer->drawList, first));
}

} // namespace
} // namespace qrn
