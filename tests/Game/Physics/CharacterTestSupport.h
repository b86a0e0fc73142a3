#pragma once
// Fixture pieces the character motion and hit-shape tests share: a World with a character simulator
// over a temporary content folder, characters sketched in code and written there as character files,
// units and definitions added to their tables.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Support/CharacterContent.h"
#include "tests/Support/CharacterSketch.h"

namespace qrn::test {

// The legs of a unit, right then left: each a hip 90 above the origin, a knee bent 5 forward
// (40 below the hip) and an ankle 10 above the origin. The left leg stands 20 further right.
inline void AddLegs(CharacterSketch& sketch, std::uint32_t root)
{
    const char* sides[2] = {"R", "L"};
    for (int i = 0; i < 2; ++i) {
        const float x = 20.0f * static_cast<float>(i);
        const std::string side = sides[i];
        const std::uint32_t hip = sketch.AddBone("Thigh." + side, root, At(x, -90.0f));
        const std::uint32_t knee = sketch.AddBone("Shin." + side, hip, At(5.0f, 40.0f));
        sketch.AddBone("Foot." + side, knee, At(-5.0f, 40.0f));
    }
}

// A content folder, the file layer and an asset cache over it, that character files are written to
// and read from by name.
class CharacterContentFixture
{
public:
    CharacterContentFixture()
    {
        AssetHandler::RegisterAssetType<RigidCharacterDefinition>("Character");
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        WriteTextureContent(env_.ContentDir());
        // The in-game effects' particle file; these characters carry no effects.
        WriteContentFile(env_.ContentDir(), IngameEffects::kParticleFile, "<ParticleEffects></ParticleEffects>");
        FileHandler::Initialize(env_.ContentDir());
        assets = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
    }
    ~CharacterContentFixture()
    {
        assets.reset();
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
    }

    // Writes "Characters/<name>.irc" and lets the file layer see it; returns the character's name.
    std::string WriteCharacter(const IrcDescription& description, const std::string& name)
    {
        const std::string path = "Characters/" + name;
        WriteCharacterFile(env_.ContentDir(), path + ".irc", description);
        Rescan();
        return path;
    }
    void WritePicture(const std::string& path, std::uint32_t width, std::uint32_t height)
    {
        const std::uint8_t white[4] = {255, 255, 255, 255};
        WriteFlatPicture(env_.ContentDir(), path, width, height, white);
        Rescan();
    }
    void Rescan()
    {
        FileHandler::Shutdown();
        FileHandler::Initialize(env_.ContentDir());
    }
    std::string ContentDir() const { return env_.ContentDir(); }

    TempEnvironment env_;
    std::unique_ptr<AssetHandler> assets;
};

// A World with a character simulator and a seeded global generator; units stand on nodes the test
// builds.
class CharacterFixture : public ::testing::Test, public CharacterContentFixture
{
protected:
    CharacterFixture() : world(&session)
    {
        saved = GetGlobalRandom();
        SetGlobalRandom(&random);
        // Grey-out reads the default constants on every character update.
        if (!TableOf<Constants>().Contains("default"))
            Define<Constants>("default");
    }
    ~CharacterFixture() override
    {
        simulator.reset();
        SetGlobalRandom(saved);
    }

    void MakeSimulator(RigidCharacterHooks hooks = {})
    {
        simulator = std::make_unique<RigidCharacterSimulator>(assets.get(), world, std::move(hooks));
    }

    Actor& AddUnit(std::shared_ptr<ActorDefinition> definition = nullptr)
    {
        if (!definition)
            definition = std::make_shared<ActorDefinition>();
        auto unit = std::make_unique<Actor>(definition);
        unit->id = world.TakeEntityId();
        world.registry.Register(*unit);
        units.push_back(std::move(unit));
        return *units.back();
    }

    // The entry of a unit whose character is the description, posed at the position.
    CharacterEntry& AddUnitCharacter(Actor& unit, const IrcDescription& description, const fpVector2& position,
                                     const std::string& name = "unit")
    {
        CharacterEntry* entry = simulator->CreateEntry(unit.id, WriteCharacter(description, name));
        EXPECT_NE(entry, nullptr) << name;
        entry->unit.emplace();
        entry->character->position = position;
        entry->character->Update(0.0f);
        return *entry;
    }

    // A character of the simulator's effects, not bound to an entity.
    std::shared_ptr<RigidCharacter> SpawnCharacter(const IrcDescription& description, const std::string& name)
    {
        std::shared_ptr<RigidCharacter> character =
            simulator->GetEffects()->Spawn(WriteCharacter(description, name) + ".irc");
        EXPECT_NE(character, nullptr) << name;
        return character;
    }

    static GraphNode Node(std::int32_t x, std::int32_t y, std::int32_t flags)
    {
        GraphNode node;
        node.tileX = x;
        node.tileY = y;
        node.localX = x;
        node.localY = y;
        node.flags = flags;
        return node;
    }

    GameSession session;
    World world;
    std::unique_ptr<RigidCharacterSimulator> simulator;
    std::vector<std::unique_ptr<Actor>> units;
    Random random{2024, 77};
    Random* saved = nullptr;
};

inline void ExpectNear(const fpVector2& actual, const fpVector2& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

} // namespace qrn::test
