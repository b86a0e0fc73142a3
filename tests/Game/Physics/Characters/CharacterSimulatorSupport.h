/*
 * Runs the character simulator with hooks that a test controls through plain fields, so dialogue
 * state and textures need no real game around them. The fixture writes the box's files and builds
 * the simulator; a test then adds entities, gives them characters through the simulator and moves
 * time on with Step. The fixture owns the entities while the World's registry only refers to them,
 * which fixes the order of teardown.
 */
#pragma once
// A World with a character simulator over it, characters sketched in code and written as character
// files into its content folder, and helpers that add entities to the World's registry.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/GameObject.h"
#include "Game/World/World.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Physics/CharacterTestSupport.h"

namespace qrn::test {

inline mapped_const_string_ref Name(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

// A box on its one bone: "Body" (picture 40 x 20) and "Lid" (4 x 4), with animations "Idle" (1 s),
// "Wave" (0.5 s) and "Loop" (100 s).
inline IrcDescription BoxCharacter()
{
    CharacterSketch sketch;
    const std::uint32_t root = sketch.AddBone("Root", 0);
    sketch.AddQuad("Body", root);
    sketch.AddQuad("Lid", root);
    // The first element spells out std::pair so that the type of the whole list can be deduced;
    // the others follow it.
    for (const auto& [name, length] : {std::pair{"Idle", 1.0f}, {"Wave", 0.5f}, {"Loop", 100.0f}})
        sketch.AddAnimation(name, length);
    return sketch.Build();
}

// The name objects give the box.
inline constexpr const char* kBox = "Characters/box";

// The content base is built before this constructor runs and destroyed after the destructor, so
// the files and the asset cache outlast the simulator.
class CharacterSimulatorTest : public ::testing::Test, public CharacterContentFixture
{
protected:
    CharacterSimulatorTest() : world(&session)
    {
        ClearTable<Constants>();
        LoadElements<Constants>(Element<Constants>("default", ""));
        world.camera.visibleRect = {0.0f, 0.0f, 800.0f, 600.0f};
        world.factionOrder = {"cowbots", "pirates"};
        RigidCharacterHooks hooks;
        // The hooks read the fixture's fields at each call, so a test may change them after the
        // simulator is built.
        hooks.isDialogueOpen = [this] { return dialogueOpen; };
        hooks.activeConversationSpeaker = [this] { return conversationSpeaker; };
        hooks.fetchTexture = [this](const std::string& path) {
            fetched.push_back(path);
            Texture texture;
            texture.name = mapped_const_string_ref::InternString(path);
            // A path containing "missing" gives a named texture without a physical one, the case
            // of a failed load.
            if (path.find("missing") == std::string::npos)
                texture.physical = std::make_shared<PhysicalTexture>();
            return texture;
        };
        WritePicture("Characters/Body.png", 40, 20);
        WritePicture("Characters/Lid.png", 4, 4);
        WriteCharacter(BoxCharacter(), "box");
        simulator = std::make_unique<RigidCharacterSimulator>(assets.get(), world, hooks);
    }

    ~CharacterSimulatorTest() override
    {
        // The simulator refers to the World, so it goes first. The entities must then leave the
        // registry before owned destroys them.
        simulator.reset();
        for (auto& entity : owned)
            world.registry.Unregister(*entity);
        ClearTable<Constants>();
    }

    static std::shared_ptr<GameObjectDefinition> ObjectDefinition(const char* name, const char* character = kBox)
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->Name = Name(name);
        definition->Visuals.RigidCharacter = Name(character);
        return definition;
    }

    template <class T>
    T& Add(std::unique_ptr<T> entity, const fpVector2& position, std::uint32_t id = 0)
    {
        // An id of 0 asks the World for the next free one; any other value is used as given.
        entity->id = id != 0 ? Entity::ID(id) : world.TakeEntityId();
        entity->SetPosition(position);
        world.registry.Register(*entity);
        // Taken before the move, which leaves entity null. The object itself does not move when
        // owned grows, so the reference stays good.
        T& added = *entity;
        owned.push_back(std::move(entity));
        return added;
    }

    GameObject& AddObject(std::shared_ptr<const GameObjectDefinition> definition, const fpVector2& position,
                          std::uint32_t id = 0)
    {
        return Add(std::make_unique<GameObject>(0, std::move(definition)), position, id);
    }

    void Step(float dt, int times = 1)
    {
        // Runs several frames of dt, not one long frame; children are updated after the main pass
        // of the same frame.
        for (int i = 0; i < times; ++i) {
            FrameTime frame;
            frame.dt = dt;
            simulator->Update(frame);
            simulator->UpdateChildren(frame);
        }
    }

    // Declared before world, which is constructed with its address.
    GameSession session;
    World world;
    std::unique_ptr<RigidCharacterSimulator> simulator;
    std::vector<std::unique_ptr<Entity>> owned;
    bool dialogueOpen = false;
    std::uint32_t conversationSpeaker = 0;
    std::vector<std::string> fetched;
};

} // namespace qrn::test
