/*
 * Sets up a whole battle in the constructor, so that a benchmark can start stepping it at once.
 * The session is put into tactics at the default difficulty, the world receives the tilesets, and
 * the simulator is created and initialised on that world. Its entity simulator then populates a
 * level from the named patch and processes the pending entities before the constructor returns.
 */
#pragma once
// A running battle in tactics on one patch of the sample bundle, with the shared random generator
// pointed at its own for the battle's life.
#include <memory>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"
#include "Game/World/World.h"

namespace qrn::bench {

struct SampleBattle
{
    SampleBattle(const TilesetTable& tilesets, const char* patchset, const char* patch)
    {
        // Installed before the simulator exists, so populating the level can draw from this
        // generator, whose fixed seed repeats from run to run.
        SetGlobalRandom(&random);
        session.persistent = std::make_shared<Persistent>();
        session.persistent->Summary.DifficultyName = Constants::GetDefault().DefaultDifficulty.str();
        session.gameState = GameState::Tactics;
        world.tilesets = tilesets;
        simulator = std::make_unique<Simulator>(world);
        simulator->Init();
        world.rigidCharacters = std::make_shared<RigidCharacterSimulator>(nullptr, world);

        LevelGenerationSettings settings;
        settings.SpecificPatchset = mapped_const_string_ref::Intern(patchset);
        settings.SpecificPatch = mapped_const_string_ref::Intern(patch);
        PopulationContext context(&world.objectives, nullptr);
        level = simulator->GetEntitySimulator().PopulateLevel(context, settings, 0.0f, true);
        simulator->GetEntitySimulator().ProcessPendingEntities();
    }
    ~SampleBattle()
    {
        // The simulator goes while the world and the generator are still there.
        simulator.reset();
        SetGlobalRandom(nullptr);
    }
    SampleBattle(const SampleBattle&) = delete;
    SampleBattle& operator=(const SampleBattle&) = delete;

    Random random{5, 6};
    GameSession session;
    // Keeps the session's address, so the session must be declared first.
    World world{&session};
    std::unique_ptr<Simulator> simulator;
    TileMap* level = nullptr;
};

} // namespace qrn::bench
