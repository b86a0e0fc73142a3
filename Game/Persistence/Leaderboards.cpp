/*
 * Reads board definitions from an XML file into one table keyed by board name and announces each
 * by an event. The table and the event are function-local statics, built on first use and shared
 * by all callers. The event carries only the name, so a listener goes to the table for the rest.
 */
#include "Game/Persistence/Leaderboards.h"

#include <pugixml.hpp>

#include <exception>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/Hash.h"
#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/Files/XmlFileInput.h"

namespace qrn {

namespace {

const FieldRow<LeaderboardDefinition> kFields[] = {
    Field<&LeaderboardDefinition::Name>(nullptr, "Name").Required(),
    Field<&LeaderboardDefinition::Sort>(nullptr, "Sort"),
    Field<&LeaderboardDefinition::Display>(nullptr, "Display"),
    Field<&LeaderboardDefinition::AdditionalFieldCount>(nullptr, "AdditionalFieldCount"),
};

// A board that names no sort or display sorts ascending and shows plain numbers.
LeaderboardDefinition ReadLeaderboard(const pugi::xml_node& node)
{
    // The struct itself starts with None for both, so the defaults have to be set before
    // ReadFields overwrites what the node names.
    LeaderboardDefinition definition;
    definition.Sort = LeaderboardSort::Ascending;
    definition.Display = LeaderboardDisplay::Numeric;
    ReadFields(node, definition, kFields);
    return definition;
}

} // namespace

std::unordered_map<std::string, LeaderboardDefinition>& LeaderboardTable()
{
    static std::unordered_map<std::string, LeaderboardDefinition> table(kInitialHashBuckets);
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
            // Comments between the elements are nodes too and hold no board.
            if (node.type() != pugi::node_element)
                continue;
            const LeaderboardDefinition definition = ReadLeaderboard(node);
            // Stored before the event is raised, so a listener can already look the name up. A
            // repeated name replaces the earlier board and raises the event again.
            LeaderboardTable()[definition.Name] = definition;
            LeaderboardAdded().Raise(definition.Name);
        }
    } catch (const std::exception& error) {
        // Boards read before the failure stay in the table.
        ThrowAssertReleaseError(std::string("Could not load leaderboards definition, ") + error.what());
    }
}

} // namespace qrn
