#pragma once
// A renderer without GL or assets over a World of hand-made entities, stepped by the Game's update.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/Entity.h"
#include "Game/World/World.h"

namespace qrn::test {

class HeadlessVisualizer : public ::testing::Test
{
public:
    HeadlessVisualizer()
    {
        saved_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
        VisualizerServices services;
        services.screenArea = [this] { return screen; };
        visualizer = std::make_unique<Visualizer>(services, world);
        world.camera.visibleRect = fpRect(0.0f, 0.0f, 1280.0f, 720.0f);
    }
    ~HeadlessVisualizer() override
    {
        visualizer.reset();
        for (const std::unique_ptr<Entity>& entity : entities_)
            world.registry.Unregister(*entity);
        SetGlobalRandom(saved_);
    }

    void Step(float dt)
    {
        FrameTime timing;
        timing.dt = dt;
        visualizer->Update(timing);
    }

    // Registered with the World under the id, and announced to the renderer.
    template <class T>
    T& Add(std::unique_ptr<T> entity, std::uint32_t id)
    {
        T& ref = *entity;
        ref.id = Entity::ID(id);
        world.registry.Register(ref);
        world.onEntityRegistered.Raise(ref);
        entities_.push_back(std::move(entity));
        return ref;
    }

    fpRect screen{0.0f, 0.0f, 1280.0f, 720.0f};
    GameSession session;
    World world{&session};
    std::unique_ptr<Visualizer> visualizer;

private:
    Random random_;
    Random* saved_ = nullptr;
    // Outlive the renderer's records of them.
    std::vector<std::unique_ptr<Entity>> entities_;
};

} // namespace qrn::test
