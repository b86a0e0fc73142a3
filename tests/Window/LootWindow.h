#pragma once
// The loot menu after a mission in the program's window, read from the dump's "lootitem" lines, and
// a fixture that opens and looks at every find until the menu offers to go on.
#include "tests/Window/SpaceMapWindow.h"

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace qrn::test {

// "lootitem <i> <name> <opened|closed>[ examined][ focused] at=<x>,<y>".
struct LootItem
{
    std::string name;
    bool opened = false;
    bool examined = false;
    bool focused = false;
};

inline std::vector<LootItem> LootItemsOf(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^lootitem \d+ (\S+) (opened|closed)((?: [a-z]+)*) at=-?\d+,-?\d+$)");
    std::vector<LootItem> items;
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            items.push_back({m[1], m[2] == "opened", m[3].str().find(" examined") != std::string::npos,
                             m[3].str().find(" focused") != std::string::npos});
    }
    return items;
}

class LootWindowFixture : public SpaceMapWindowFixture
{
protected:
    // Opens the focused find while it is closed and moves to the next one not looked at, until the
    // menu's prompt is "Continue"; the menu lets no one leave before. A press taken twice on a slow
    // frame may already have gone on: then the menu is gone and nothing is left to do here.
    void OpenAndExamineEveryFind(const std::string& window, std::string& seen)
    {
        const std::string proceed = "lootprompt menu_accept " + English("continue");
        // The finds come into the dump once the menu has slid in.
        ASSERT_TRUE(WaitForDump([](const auto& lines) { return !LootItemsOf(lines).empty(); }, 20s, seen)) << seen;
        for (int step = 0; step < 20 && HasLine(LastDump(), "menu loot") && !HasLine(LastDump(), proceed); ++step) {
            const std::vector<LootItem> items = LootItemsOf(LastDump());
            if (items.empty()) {
                WaitForDump([](const auto& lines) { return !LootItemsOf(lines).empty(); }, 5s, seen);
                continue;
            }
            const auto focused =
                std::find_if(items.begin(), items.end(), [](const LootItem& item) { return item.focused; });
            const auto unseen =
                std::find_if(items.begin(), items.end(), [](const LootItem& item) { return !item.examined; });
            const std::vector<std::string> before = LinesStarting(LastDump(), "lootitem ");
            const auto moved = [&before](const auto& lines) {
                return LinesStarting(lines, "lootitem ") != before || !HasLine(lines, "menu loot");
            };
            if (focused != items.end() && !focused->opened) {
                ASSERT_TRUE(PressUntil(window, "Return", moved, seen)) << seen;
            } else if (unseen != items.end()) {
                ASSERT_TRUE(PressUntil(window, unseen > focused ? "Right" : "Left", moved, seen)) << seen;
            } else {
                WaitForDumpLine("^" + proceed + "$", 5s, seen);
            }
        }
        if (!HasLine(LastDump(), "menu loot"))
            return;
        ASSERT_TRUE(WaitForDumpLine("^" + proceed + "$", 20s, seen)) << seen;
        for (const LootItem& item : LootItemsOf(LastDump()))
            EXPECT_TRUE(item.opened && item.examined) << item.name << ": " << seen;
    }
};

} // namespace qrn::test
