#pragma once
// The floating texts a battle spawned, read from the world: those registered and those waiting to
// join it, oldest first.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/World/World.h"
#include "Game/World/WorldText.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn::test {

struct ShownText
{
    std::string look;
    // The unit the text follows; none for a text at a point.
    Entity::ID unit;
    // The text, then a space and the argument when it has one.
    std::string text;
};

inline std::vector<ShownText> ShownTexts(const World& world)
{
    std::vector<const WorldText*> texts;
    for (const auto& [id, entity] : world.registry.View(EntityType::WorldText))
        texts.push_back(static_cast<const WorldText*>(entity));
    for (const Entity* entity : world.pendingAddQueue) {
        if (entity->type == EntityType::WorldText)
            texts.push_back(static_cast<const WorldText*>(entity));
    }
    std::sort(texts.begin(), texts.end(),
              [](const WorldText* a, const WorldText* b) { return a->id.value < b->id.value; });
    std::vector<ShownText> shown;
    for (const WorldText* text : texts)
        shown.push_back({text->GetDefinition().Name.str(), text->attachedId,
                         text->argument.empty() ? text->text : text->text + " " + text->argument});
    return shown;
}

// The texts of that look.
inline std::vector<std::string> ShownTexts(const World& world, const std::string& look)
{
    std::vector<std::string> texts;
    for (const ShownText& shown : ShownTexts(world)) {
        if (shown.look == look)
            texts.push_back(shown.text);
    }
    return texts;
}

// Looks of these names that follow their unit and never wait, for a test's life; the table is
// emptied after.
class TextLooks
{
public:
    TextLooks(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            WorldTextDefinition& look = Define<WorldTextDefinition>(name);
            look.AttachToEntity = true;
            look.SpawnDelay = -1.0f;
        }
    }
    ~TextLooks() { ClearTable<WorldTextDefinition>(); }
    TextLooks(const TextLooks&) = delete;
    TextLooks& operator=(const TextLooks&) = delete;
};

} // namespace qrn::test
