#include "Game/Persistence/Leaderboards.h"

#include <pugixml.hpp>

#include <cstring>
#include <exception>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/Files/XmlFileInput.h"

namespace qrn {

namespace {

int32_t ParseSort(const char* text)
{
    if (std::strcmp(text, "Ascending") == 0)
        return 1;
    if (std::strcmp(text, "Descending") == 0)
        return 2;
    return 0;
}

int32_t ParseDisplay(const char* text)
{
    if (std::strcmp(text, "Numeric") == 0)
        return 1;
    if (std::strcmp(text, "Seconds") == 0)
        return 2;
    if (std::strcmp(text, "Milliseconds") == 0)
        return 3;
    return 0;
}

}  // namespace

std::unordered_map<std::string, LeaderboardDefinition>& LeaderboardTable()
{
    static std::unordered_map<std::string, LeaderboardDefinition> table(11);
    return table;
}

Event<const std::string&>& LeaderboardAdded()
{
    static Event<const std::string&> event;
    return event;
}

void LoadLeaderboardDefinitions()
{
    try {
        Xml::FileDocument document("Definitions/leaderboards.xml", FileHandler::ContentRoot);
        for (pugi::xml_node node = document.Root().first_child(); node; node = node.next_sibling()) {
            if (node.type() != pugi::node_element)
                continue;
            const std::string name = XmlReadAttributeString(node, "Name");
            LeaderboardDefinition& definition = LeaderboardTable()[name];
            definition.Name = name;
            definition.Sort = ParseSort(XmlReadAttributeTextOr(node, "Sort", "Ascending"));
            definition.Display = ParseDisplay(XmlReadAttributeTextOr(node, "Display", "Numeric"));
            definition.AdditionalFieldCount = XmlReadAttributeInt(node, "AdditionalFieldCount", 0);
            LeaderboardAdded().Raise(name);
        }
    } catch (const std::exception& error) {
        ThrowAssertReleaseError(std::string("Could not load leaderboards definition, ") + error.what());
    }
}

}  // namespace qrn
