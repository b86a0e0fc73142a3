#pragma once
// The loadout menu's layouts as test boxes, added to a "Menus/game_menus" set: "loadout" (the rows'
// area 1000 x 700 at (100, 100), the prompt bar 80 high at the bottom), "loadout_row" (1000 x 120
// with its five 100 x 100 slot buttons 200 apart), the button's three kinds and marks, and
// "menu_inventory"; and a bare "Menus/info"
// whose four panels have no children, for the information area the menu builds; and the wait for
// the buttons' background loads.
#include <chrono>
#include <string>
#include <thread>

#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Game/Hud/Menus/InfoPanel.h"

#include "tests/Support/LayoutSprites.h"
#include "tests/Support/TextureContent.h"

namespace qrn::test {

inline void AddLoadoutLayouts(LayoutSprites& menus)
{
    menus.AddBox("loadout_area", 1000.0f, 700.0f);
    menus.AddBox("loadout_bar", 1920.0f, 80.0f);
    menus.AddBox("loadout_slot", 100.0f, 100.0f);
    menus.AddBox("loadout", 1920.0f, 1080.0f,
                 {{"scrollarea_loadout", "loadout_area", fpVector2(100.0f, 100.0f)},
                  {"indicatorbar_bot", "loadout_bar", fpVector2(0.0f, 1000.0f)}});
    menus.AddBox("loadout_row", 1000.0f, 120.0f,
                 {{"loadoutbutton_crew", "loadout_slot", fpVector2(0.0f, 10.0f)},
                  {"loadoutbutton_weapon", "loadout_slot", fpVector2(200.0f, 10.0f)},
                  {"loadoutbutton_utility1", "loadout_slot", fpVector2(400.0f, 10.0f)},
                  {"loadoutbutton_utility2", "loadout_slot", fpVector2(600.0f, 10.0f)},
                  {"loadoutbutton_hat", "loadout_slot", fpVector2(800.0f, 10.0f)}});
    menus.AddBox("loadout_button", 100.0f, 100.0f);
    menus.AddBox("loadout_button_default", 100.0f, 100.0f);
    menus.AddBox("loadout_button_portrait", 100.0f, 100.0f);
    // The inventory: its grid 1000 x 600 at (100, 200), the status strip with its info label and
    // the prompt bar.
    menus.AddBox("inventory_area", 1000.0f, 600.0f);
    menus.AddBox("inventory_status", 1920.0f, 80.0f, {{"label_info", "loadout_area", fpVector2(0.0f, 0.0f)}});
    menus.AddBox("menu_inventory", 1920.0f, 1080.0f,
                 {{"inventoryscrollarea_inventory", "inventory_area", fpVector2(100.0f, 200.0f)},
                  {"statusbar_top", "inventory_status", fpVector2(0.0f, 0.0f)},
                  {"indicatorbar_bot", "loadout_bar", fpVector2(0.0f, 1000.0f)}});
    menus.AddBox("inventory_new_item", 20.0f, 20.0f);
    menus.AddBox("loadout_button_frozen", 100.0f, 100.0f);
    menus.AddBox("loadout_button_frozen_selected", 100.0f, 100.0f);
}

inline void WriteBareInfoLayouts(const std::string& dir)
{
    LayoutSprites info;
    for (const char* panel : {"info_misc", "info_utility", "info_weapon", "info_crew"})
        info.AddBox(panel, 800.0f, 600.0f);
    info.AddBox("attribute_item", 60.0f, 20.0f);
    info.WriteSet(dir, kInfoLayoutSet);
}

// The loadout and inventory layouts in "Menus/game_menus", the bare info panels, and a string
// table of the test's own.
inline void WriteLoadoutMenuContent(const std::string& dir, const char* stringFile, const char* strings)
{
    LayoutSprites menus;
    AddLoadoutLayouts(menus);
    menus.WriteSet(dir, "Menus/game_menus");
    WriteBareInfoLayouts(dir);
    WriteContentFile(dir, stringFile, strings);
}

// Waits up to ten seconds for the icon loads the buttons started, then runs their completions: a
// load still running would reach the texture handler after the test's content is gone.
inline void FinishBackgroundLoads()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (GetWorkerQueue() != nullptr && GetWorkerQueue()->IsBusy() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    MainThreadQueue::Pump();
}

} // namespace qrn::test
