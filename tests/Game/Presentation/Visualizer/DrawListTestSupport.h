#pragma once
// A headless renderer over a World whose ships, objects, effects and trails a test adds by hand:
// real tile maps, units with rigid characters from a content folder, effects of definitions in the
// global tables. Nothing reaches OpenGL.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Base/TrailDefinition.h"
#include "Game/Definitions/Battle/HullDefinition.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Effect.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Game/Physics/CharacterTestSupport.h"
#include "tests/Game/World/WorldTestSupport.h"
#include "tests/Support/XmlText.h"

namespace qrn::test {

// The view every draw-list test looks through: 1280 x 720 at the origin.
inline constexpr fpRect kDrawListView{0.0f, 0.0f, 1280.0f, 720.0f};

class DrawListWorld : public CharacterContentFixture
{
public:
    DrawListWorld() : world(&session)
    {
        saved_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
        world.rigidCharacters = std::make_shared<RigidCharacterSimulator>(assets.get(), world);
        VisualizerServices services;
        services.textures = &textures;
        services.assets = assets.get();
        services.screenArea = [] { return kDrawListView; };
        services.generateHull = [](TileMap&, HullVisual&, TextureHandler&, Random&) { return false; };
        visualizer = std::make_unique<Visualizer>(services, world);
        visualizer->camera.visibleRect = kDrawListView;
        visualizer->cullRect = {-64.0f, -36.0f, 1408.0f, 792.0f};
        visualizer->beamTexture.rect = {0.0f, 0.0f, 16.0f, 20.0f};
        ReadParticleDefinition();
    }
    ~DrawListWorld()
    {
        visualizer.reset();
        world.rigidCharacters.reset();
        for (const auto& object : objects)
            world.registry.Unregister(*object);
        for (const auto& map : maps)
            world.registry.Unregister(*map);
        SetGlobalRandom(saved_);
    }
    DrawListWorld(const DrawListWorld&) = delete;
    DrawListWorld& operator=(const DrawListWorld&) = delete;

    // A ship of `layers` layers of width x height cells (nullopt: a layer without tiles); the
    // active layer's cells are `cell`, every room of index 0 has the environment. Registered in the
    // World and given a visual of its layers.
    TileMapVisual& AddShip(fpVector2 origin, std::int32_t width, std::int32_t height, std::uint32_t cell,
                           std::int32_t active = 0, std::int32_t layers = 1, bool hull = false)
    {
        std::unique_ptr<TileMap> map = MakeMap(
            width, height, [cell](int, int) { return cell; }, origin);
        for (std::int32_t i = 1; i < layers; ++i) {
            auto layer = std::make_shared<TileMapLayer>();
            layer->SetCells(map->Layers[0]->TileSet, width, height);
            map->Layers.push_back(std::move(layer));
        }
        // Back layers further back, front layers nearer.
        for (std::int32_t i = 0; i < layers; ++i)
            map->Layers[static_cast<std::size_t>(i)]->Depth = static_cast<float>(active - i) * 100.0f;
        map->ForegroundIndex = active;
        // Entities over the map stand in its own frame.
        map->ReferencePosition = origin;
        map->boundsSize = {static_cast<float>(width) * 120.0f, static_cast<float>(height) * 60.0f};
        if (hull)
            map->Hull = &hullDefinition;
        map->id = world.TakeEntityId();
        world.registry.Register(*map);

        auto visual = std::make_unique<TileMapVisual>();
        visual->tileMap = map.get();
        for (std::int32_t i = 0; i < layers; ++i) {
            TileLayerVisual& layer = visual->layers.emplace_back();
            layer.tileMap = map.get();
            layer.visual = visual.get();
            layer.layerIndex = i;
            layer.active = i == active;
        }
        TileMapVisual& made = *visual;
        visualizer->tileMapVisuals[map->id.value] = std::move(visual);
        maps.push_back(std::move(map));
        return made;
    }

    // A game object (kind 0) or unit (kind 1) at the position whose visual is visible, with a
    // rigid character when `withCharacter`.
    GameObject& AddObject(std::int32_t kind, fpVector2 position, std::int32_t renderPriority, bool withCharacter = true,
                          std::shared_ptr<ActorDefinition> unitDefinition = nullptr)
    {
        std::unique_ptr<GameObject> object;
        if (kind == 1) {
            if (!unitDefinition)
                unitDefinition = std::make_shared<ActorDefinition>();
            object = std::make_unique<Actor>(unitDefinition);
        } else {
            object = std::make_unique<GameObject>(0, std::make_shared<GameObjectDefinition>());
        }
        object->id = world.TakeEntityId();
        object->SetPosition(position);
        object->boundsSize = {40.0f, 80.0f};
        object->hitPoints = 10;
        object->GetVisualOverride().RenderPriority = renderPriority;
        world.registry.Register(*object);
        if (withCharacter) {
            CharacterEntry* entry = world.rigidCharacters->CreateEntry(object->id, CharacterName());
            EXPECT_NE(entry, nullptr);
        }
        auto visual = std::make_unique<GameObjectVisual>();
        visual->object = object.get();
        visual->visible = true;
        visualizer->objectVisuals[object->id.value] = std::move(visual);
        objects.push_back(std::move(object));
        return *objects.back();
    }

    // An effect at the position with one part per entry of the definition, each part placed there.
    Effect& AddEffect(const std::vector<EffectParticle>& entries, fpVector2 position, float depth = 0.0f)
    {
        auto definition = std::make_shared<EffectDefinition>();
        definition->ParticleEffects = entries;
        auto effect = std::make_unique<Effect>(definition);
        effect->id = world.TakeEntityId();
        effect->SetPosition(position);
        effect->depth = depth;
        auto visual = std::make_unique<EffectVisual>();
        visual->effect = effect.get();
        visual->position = position;
        visual->bounds = {-20.0f, -20.0f, 40.0f, 40.0f};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            auto part = std::make_shared<ParticleEffect>(particleDefinition, nullptr, nullptr,
                                                         std::make_shared<ParticleCommon>());
            part->SetPosition(position);
            visual->slots.push_back(std::move(part));
        }
        visualizer->effectVisuals[effect->id.value] = std::move(visual);
        effects.push_back(std::move(effect));
        return *effects.back();
    }

    // The trail's definition lives as long as the fixture.
    VisualTrail& AddTrail(bool light, std::int32_t renderPriority, BlendMode blend, std::size_t points = 2)
    {
        auto& definition = trailDefinitions.emplace_back(std::make_unique<TrailDefinition>());
        definition->IsLight = light;
        definition->RenderPriority = renderPriority;
        definition->BlendMode = blend;
        auto trail = std::make_shared<VisualTrail>();
        trail->definition = definition.get();
        trail->points.resize(points);
        visualizer->trails.push_back(trail);
        return *trail;
    }

    std::vector<DrawItem> Build()
    {
        visualizer->BuildDrawList();
        return visualizer->drawList;
    }

    // The items of a kind, in list order.
    static std::vector<DrawItem> OfKind(const std::vector<DrawItem>& items, DrawItemKind kind)
    {
        std::vector<DrawItem> out;
        for (const DrawItem& item : items) {
            if (item.kind == kind)
                out.push_back(item);
        }
        return out;
    }

    // Where the item stands in the list; -1 when it is not there.
    static int IndexOf(const std::vector<DrawItem>& items, const void* reference, DrawItemKind kind)
    {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].reference == reference && items[i].kind == kind)
                return static_cast<int>(i);
        }
        return -1;
    }

    TextureHandler textures;
    GameSession session;
    World world;
    std::unique_ptr<Visualizer> visualizer;
    HullDefinition hullDefinition;
    ParticleEffectDefinition particleDefinition;
    std::vector<std::unique_ptr<TileMap>> maps;
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<std::unique_ptr<Effect>> effects;
    std::vector<std::unique_ptr<TrailDefinition>> trailDefinitions;

private:
    // One bone and one quad, 1 second of rest pose; written once.
    std::string CharacterName()
    {
        if (characterName_.empty()) {
            CharacterSketch sketch;
            const std::uint32_t root = sketch.AddBone("Root", 0);
            sketch.AddQuad("Body", root);
            sketch.AddAnimation("Idle", 1.0f);
            characterName_ = WriteCharacter(sketch.Build(), "drawlist_unit");
        }
        return characterName_;
    }

    // A part that never emits by itself.
    void ReadParticleDefinition()
    {
        XmlText xml("<ParticleEffect><Declaration>Emitter</Declaration><Parameters>"
                    "<Parameter><Name>EmitterSpawnDelay</Name><Value>100</Value></Parameter>"
                    "</Parameters></ParticleEffect>");
        ParticleReadContext context;
        particleDefinition.Read(xml.Root(), context);
    }

    Random random_{2024, 77};
    Random* saved_ = nullptr;
    std::string characterName_;
};

} // namespace qrn::test
