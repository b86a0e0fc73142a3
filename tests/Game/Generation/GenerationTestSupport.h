#pragma once
// Shared by the generation tests: room templates from text and a generator state to start from.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Battle/RoomTemplate.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn::test {

struct PortalText
{
    std::string Id;
    std::string Name;
    std::string Connect; // empty: attribute left out
};

// A room template element; rows as the template form draws them ('0' for an edge without portal).
inline std::string RoomTemplateText(const std::string& name, const std::vector<std::string>& rows,
                                    const std::vector<PortalText>& portals, std::int32_t priority = 0)
{
    std::string body = "<Priority>" + std::to_string(priority) + "</Priority><Form>";
    for (const std::string& row : rows)
        body += "<Row>" + row + "</Row>";
    body += "</Form><Portals>";
    for (const PortalText& portal : portals) {
        body += "<Portal Id=\"" + portal.Id + "\" Name=\"" + portal.Name + "\"";
        if (!portal.Connect.empty())
            body += " Connect=\"" + portal.Connect + "\"";
        body += "/>";
    }
    return Element<RoomTemplate>(name, body + "</Portals>");
}

// Replaces the room template table with the given elements.
inline void LoadRoomTemplates(const std::vector<std::string>& elements)
{
    ClearTable<RoomTemplate>();
    std::string text;
    for (const std::string& element : elements)
        text += element;
    LoadElements<RoomTemplate>(text);
}

inline std::vector<mapped_const_string_ref> Names(const std::vector<std::string>& names)
{
    std::vector<mapped_const_string_ref> out;
    for (const std::string& name : names)
        out.push_back(mapped_const_string_ref::InternString(name));
    return out;
}

// Settings that build one named patch.
inline LevelGenerationSettings SpecificPatch(const char* patchset, const char* patch)
{
    LevelGenerationSettings settings;
    settings.SpecificPatchset = mapped_const_string_ref::Intern(patchset);
    settings.SpecificPatch = mapped_const_string_ref::Intern(patch);
    return settings;
}

// The generator after count steps from start.
inline Random Advanced(Random start, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
        start.NextUInt();
    return start;
}

// Points the program's generator at a state of the test's own for the test's lifetime.
class GlobalRandomScope
{
public:
    explicit GlobalRandomScope(Random start) : random_(start), previous_(GetGlobalRandom())
    {
        SetGlobalRandom(&random_);
    }
    ~GlobalRandomScope() { SetGlobalRandom(previous_); }
    GlobalRandomScope(const GlobalRandomScope&) = delete;
    GlobalRandomScope& operator=(const GlobalRandomScope&) = delete;

    Random& Get() { return random_; }

private:
    Random random_;
    Random* previous_;
};

} // namespace qrn::test
