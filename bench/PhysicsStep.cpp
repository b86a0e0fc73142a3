// The battle's physics frame: 300 awake debris bodies in a ship of rooms, run through the simulator's
// pre-step and fixed step, against raw Box2D steps of an identical world with the same sub-steps.
// Goal: the simulator at most 1.5 times the raw steps.
#include <box2d/box2d.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Persistence/GameSession.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/World/CellWord.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/Tileset.h"
#include "Game/World/World.h"

namespace {

constexpr int kDebris = 300;
// A ship of 4 x 2 rooms, each 8 cells wide and 4 high inside, walls one cell thick.
constexpr int kRoomsX = 4;
constexpr int kRoomsY = 2;
constexpr int kRoomWidth = 9;
constexpr int kRoomHeight = 5;
constexpr int kWidth = kRoomsX * kRoomWidth + 1;
constexpr int kHeight = kRoomsY * kRoomHeight + 1;
// Gravity in metres per second squared.
constexpr float kGravity = 10.0f;

struct Ship
{
    qrn::GameSession session;
    qrn::World world{&session};
    std::unique_ptr<qrn::PhysicsSimulator> simulator;
    std::unique_ptr<qrn::TileMap> map = std::make_unique<qrn::TileMap>();
    std::vector<std::unique_ptr<qrn::PhysicalObject>> debris;

    Ship()
    {
        world.physics.Create();
        world.physics.world->SetGravity(b2Vec2(0.0f, kGravity));
        world.camera.visibleRect = {0.0f, 0.0f, kWidth * 120.0f, kHeight * 60.0f};
        simulator = std::make_unique<qrn::PhysicsSimulator>(world);
        auto tileset = std::make_shared<qrn::Tileset>();
        tileset->Tiles.resize(2);
        auto layer = std::make_shared<qrn::TileMapLayer>();
        layer->SetCells(tileset, kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (x % kRoomWidth == 0 || y % kRoomHeight == 0)
                    layer->CellAt(x, y) = 1u | qrn::cell::kSolid;
            }
        }
        map->Layers.push_back(layer);
        map->ForegroundIndex = 0;
        map->id = world.TakeEntityId();
        world.registry.Register(*map);
        simulator->CreateBody(*map);

        auto definition = std::make_shared<qrn::PhysicalObjectDefinition>();
        definition->Density = 1.0f;
        definition->Friction = 0.6f;
        definition->Restitution = 0.2f;
        definition->CollisionBox = {-10.0f, -5.0f, 20.0f, 10.0f};
        definition->CollideAgainst = qrn::CollisionType::Interior | qrn::CollisionType::Debris;
        for (int i = 0; i < kDebris; ++i) {
            const int room = i % (kRoomsX * kRoomsY);
            const int slot = i / (kRoomsX * kRoomsY);
            auto object = std::make_unique<qrn::PhysicalObject>(definition);
            object->id = world.TakeEntityId();
            object->SetPosition({(static_cast<float>(room % kRoomsX * kRoomWidth) + 1.5f) * 120.0f +
                                     static_cast<float>(slot % 8) * 100.0f,
                                 (static_cast<float>(room / kRoomsX * kRoomHeight) + 1.5f) * 60.0f +
                                     static_cast<float>(slot / 8) * 12.0f});
            object->angle = 0.1f * static_cast<float>(i);
            world.registry.Register(*object);
            simulator->CreateBody(*object);
            // Kept awake: the benchmark measures moving debris.
            object->body->SetSleepingAllowed(false);
            debris.push_back(std::move(object));
        }
    }
};

void BM_SimulatorFrame(benchmark::State& state)
{
    Ship ship;
    double time = 0.0;
    for (auto _ : state) {
        time += qrn::PhysicsSimulator::kFixedStep;
        ship.simulator->UpdateActiveEntities();
        ship.simulator->Step({qrn::PhysicsSimulator::kFixedStep, time, false});
        benchmark::DoNotOptimize(ship.world.activeEntityIds.data());
    }
    state.counters["active"] = static_cast<double>(ship.world.activeEntityIds.size());
}
BENCHMARK(BM_SimulatorFrame)->Unit(benchmark::kMicrosecond);

// The same world stepped by Box2D alone, one fixed step a frame as the simulator's frames run.
void BM_RawBox2DStep(benchmark::State& state)
{
    Ship ship;
    b2World& world = *ship.world.physics.world;
    for (auto _ : state) {
        world.Step(qrn::PhysicsSimulator::kFixedStep, qrn::PhysicsSimulator::kVelocityIterations,
                   qrn::PhysicsSimulator::kPositionIterations);
        benchmark::ClobberMemory();
    }
    state.counters["bodies"] = static_cast<double>(world.GetBodyCount());
}
BENCHMARK(BM_RawBox2DStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
