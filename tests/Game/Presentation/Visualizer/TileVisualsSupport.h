#pragma once
// A headless renderer over a World of hand-built tile maps: tilesets read from text by the real
// reader, pictures in a temporary content folder served by a texture handler without GL, the
// seed settings declared, and the hull generator replaced by a recorder.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/FringeSet.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/World/WorldTestSupport.h"
#include "tests/Support/CharacterContent.h"
#include "tests/Support/TextureContent.h"

namespace qrn::test {

// A tileset text: the tiles as (name, file) pairs after the empty tile, so the n-th pair has index n.
inline std::string TilesetXml(const std::vector<std::pair<std::string, std::string>>& tiles,
                              const std::string& fringeSet = "")
{
    std::string text = "<Tileset>";
    if (!fringeSet.empty())
        text += "<FringeSet>" + fringeSet + "</FringeSet>";
    text += "<Tiles>";
    for (const auto& [name, file] : tiles)
        text += "<Tile Name=\"" + name + "\"" + (file.empty() ? "" : " File=\"" + file + "\"") + "/>";
    return text + "</Tiles></Tileset>";
}

// What the replaced hull generator was asked for.
struct HullCall
{
    std::uint32_t mapId = 0;
    // The generator's state when it was handed over.
    Random generator;
    bool global = false;
};

class TileVisualsFixture : public ::testing::Test
{
protected:
    TileVisualsFixture()
    {
        savedRandom_ = GetGlobalRandom();
        SetGlobalRandom(&globalRandom);
        AssetHandler::RegisterAssetType<FringeSet>("FringeSet");
        AssetHandler::RegisterAssetType<RigidCharacterDefinition>("Character");
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        // Pictures under "Packed/" and "Tiles/Packed/" come from atlases only, and the atlas map
        // lists none: such a name finds no texture.
        WriteTextureContent(environment.ContentDir(), "<TextureDefinitions><Rule Pattern=\"*\"/>"
                                                      "<Rule Pattern=\"Packed/*\" Atlas=\"1\"/>"
                                                      "<Rule Pattern=\"Tiles/Packed/*\" Atlas=\"1\"/>"
                                                      "</TextureDefinitions>");
        WriteContentFile(environment.ContentDir(), IngameEffects::kParticleFile, File(""));
        settings.Declare(kPlayerHullSeed, "", Variant(std::string()), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        settings.Declare(kEnemyHullSeed, "", Variant(std::string()), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        world = std::make_unique<World>(&session);
    }
    ~TileVisualsFixture() override
    {
        visualizer.reset();
        maps_.clear();
        world.reset();
        assets.reset();
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
        SetGlobalRandom(savedRandom_);
    }

    // The renderer, made once the content it reads is in place: the file layer and the texture
    // handler list the content's files when they start.
    Visualizer& Renderer()
    {
        if (!visualizer) {
            FileHandler::Initialize(environment.ContentDir());
            assets = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
            VisualizerServices services;
            services.textures = &GetTextureHandler(*assets);
            services.assets = assets.get();
            services.screenArea = [this] { return screenArea; };
            services.generateHull = [this](TileMap& map, HullVisual&, TextureHandler&, Random& random) {
                hullCalls.push_back({map.id.value, random, &random == &globalRandom});
                random.NextUInt(); // the real generator draws from it
                return true;
            };
            visualizer = std::make_unique<Visualizer>(services, *world);
        }
        return *visualizer;
    }

    // A picture of one colour in the content folder, "Tiles/<name>.png".
    void WriteTile(const std::string& name, std::uint32_t width = 120, std::uint32_t height = 60)
    {
        const std::uint8_t grey[4] = {128, 128, 128, 255};
        WriteFlatPicture(environment.ContentDir(), "Tiles/" + name + ".png", width, height, grey);
    }

    std::shared_ptr<Tileset> MakeTileset(const std::string& path,
                                         const std::vector<std::pair<std::string, std::string>>& tiles,
                                         const std::string& fringeSet = "")
    {
        return TilesetFromText(path, TilesetXml(tiles, fringeSet));
    }

    // A map whose layers are given as (tileset, width, height); the foreground is `foreground`.
    TileMap& AddMap(const std::vector<std::shared_ptr<Tileset>>& layerTilesets, std::int32_t width = 8,
                    std::int32_t height = 6, std::int32_t foreground = 0)
    {
        auto map = std::make_unique<TileMap>();
        map->id = world->TakeEntityId();
        for (const auto& tileset : layerTilesets) {
            auto layer = std::make_shared<TileMapLayer>();
            if (tileset)
                layer->SetCells(tileset, width, height);
            map->Layers.push_back(layer);
        }
        map->ForegroundIndex = foreground;
        map->boundsSize = {static_cast<float>(width) * 120.0f, static_cast<float>(height) * 60.0f};
        maps_.push_back(std::move(map));
        return *maps_.back();
    }

    TempEnvironment environment;
    Random globalRandom{1234u, 5678u};
    std::unique_ptr<AssetHandler> assets;
    SettingsHandler settings;
    GameSession session;
    std::unique_ptr<World> world;
    fpRect screenArea{0.0f, 0.0f, 1920.0f, 1080.0f};
    std::vector<HullCall> hullCalls;
    std::unique_ptr<Visualizer> visualizer;

private:
    std::vector<std::unique_ptr<TileMap>> maps_;
    Random* savedRandom_ = nullptr;
};

} // namespace qrn::test
