/*
 * Writes a small set of briefing layouts and strings into a content directory and builds a test
 * fixture on top of them. While the fixture's members are built, its content object is given a
 * function that writes both; the constructor then registers the widget types and fills the
 * definition tables. The session gets its campaign last, after the quest and mission are defined.
 * The tables are shared by the whole test program, so the fixture empties them before filling them
 * and again when it is destroyed. Tests open their own menus and move them through time with
 * Frames.
 */
#pragma once
// The briefing's layouts as test boxes, shaped like the game's: "Menus/game_menus" with the
// briefing ("menu_mission_description": header, description, prompt bar), its bubble form
// ("menu_mission_description_dynamic": the bubble "panel_mission_menu" 400 wide with its frame
// (400 x 500), description (300 high), mark panel (60 high) and divider; the bar beside it), the
// title strip and the three marks, each a frame per label "frozen", "intro", "idle", "outro";
// "UI/ui" with the empty "ui_space_status". English strings for every key the briefing shows.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {

// The small boxes at the top are building blocks: the layouts after them place them as children by
// box name, each under the child name the menu looks for and at an offset from its parent.
inline void WriteBriefingLayouts(const std::string& dir)
{
    LayoutSprites menus;
    menus.AddBox("line", 400.0f, 40.0f);
    menus.AddBox("text", 300.0f, 300.0f);
    menus.AddBox("row", 300.0f, 60.0f);
    menus.AddBox("bar", 1920.0f, 80.0f);
    menus.AddBox("frame_box", 400.0f, 500.0f);
    menus.AddBox("mark", 40.0f, 40.0f);
    menus.AddBox("menu_mission_description", 1920.0f, 1080.0f,
                 {{"label_header", "line", fpVector2(100.0f, 100.0f)},
                  {"label_description", "text", fpVector2(100.0f, 160.0f)},
                  {"panel_icons", "row", fpVector2(100.0f, 500.0f)},
                  {"indicatorbar_bot", "bar", fpVector2(0.0f, 1000.0f)}});
    SpriteDefinition& bubble = menus.AddBox("bubble", 400.0f, 600.0f,
                                            {{"frame_border", "frame_box", fpVector2(0.0f, 0.0f)},
                                             {"label_header", "line", fpVector2(0.0f, 0.0f)},
                                             {"label_description", "text", fpVector2(0.0f, 50.0f)},
                                             {"panel_lower_divider", "line", fpVector2(0.0f, 360.0f)},
                                             {"panel_icons", "row", fpVector2(0.0f, 400.0f)}},
                                            6);
    // Each label runs up to the next one, so the six frames split into two for each of the three
    // animations.
    bubble.labelRecords = {{0, "intro"}, {2, "idle"}, {4, "outro"}};
    menus.AddBox("menu_mission_description_dynamic", 1920.0f, 1080.0f,
                 {{"panel_mission_menu", "bubble", fpVector2(0.0f, 0.0f)},
                  {"indicatorbar_bot", "bar", fpVector2(0.0f, 1000.0f)}});
    // The title strip has only a header and the marks, with no description and no prompt bar.
    menus.AddBox(
        "menu_mission_header", 1920.0f, 1080.0f,
        {{"label_header", "line", fpVector2(700.0f, 20.0f)}, {"panel_icons", "row", fpVector2(700.0f, 70.0f)}});
    // The marks share one shape and differ only in name.
    for (const char* name : {"mission_stars", "summary_crew", "summary_chest"}) {
        std::vector<LayoutChild> faces;
        for (uint32_t frame = 0; frame < 4; ++frame) {
            LayoutChild face{"face", "mark"};
            // Equal first and last frames show each face on a single frame, so each of the four
            // labels below has exactly one face to show.
            face.firstFrame = frame;
            face.lastFrame = frame;
            faces.push_back(face);
        }
        menus.AddBox(name, 40.0f, 40.0f, faces, 4).labelRecords = {
            {0, "frozen"}, {1, "intro"}, {2, "idle"}, {3, "outro"}};
    }
    // Writes out what has been added so far, so it has to follow the last box of the set.
    menus.WriteSet(dir, "Menus/game_menus");

    // A separate collection, because this box belongs to another set of sprites.
    LayoutSprites ui;
    ui.AddBox("ui_space_status", 1920.0f, 1080.0f);
    ui.WriteSet(dir, "UI/ui");
}

// "mission_1": a main mission with two crew places and one master chest.
inline EncounterDefinition& DefineBriefingMission()
{
    EncounterDefinition& mission = Define<EncounterDefinition>("mission_1");
    mission.MissionType = MissionType::Tolva;
    // The name and description are string keys, matched by the "mission_1_name" and
    // "mission_1_desc" lines of WriteBriefingStrings.
    mission.LocalizedNameId = mapped_const_string_ref::Intern("mission_1_name");
    mission.LocalizedDescId = mapped_const_string_ref::Intern("mission_1_desc");
    mission.SharedLocationName = mapped_const_string_ref::Intern("mission_1");
    mission.CharacterLimit = 2;
    mission.MasterLoot = {mapped_const_string_ref::Intern("master_chest")};
    // The definition stays in its table; the reference lets a test adjust it and holds only until
    // the table is emptied.
    return mission;
}

inline void WriteBriefingStrings(const std::string& dir)
{
    WriteContentFile(dir, "en.csv",
                     "unassigned\tNone\n"
                     "mission_1_name\tFirst Boarding\n"
                     "mission_1_desc\tTake the freighter.\n"
                     "bar_1_name\tThe Bar\n"
                     "bar_1_desc\tDrinks and trade.\n"
                     "post_name\tOld Post\n"
                     "post_desc\tA quiet post.\n"
                     "gate_name\tLocked Gate\n"
                     "gate_desc\tSealed.\n"
                     "encounter_desc_empty\tOpen space.\n"
                     "encounter_desc_challenge\tChallenge!\n"
                     "encounter_desc_required_reputation\tNeeds %1% reputation\n"
                     "menu_mission_description_header\tBriefing\n"
                     "menu_mission_description_accept_mission\tStart mission\n"
                     "menu_mission_description_accept_shop\tOpen shop\n"
                     "menu_mission_description_accept_unlock\tUnlock\n"
                     "menu_mission_description_accept_exit\tLeave\n");
}

// The layouts and strings above, the "default" menu definition, "mission_1" and a campaign on
// node 1; the tables it fills are emptied around each test.
class BriefingFixture : public ::testing::Test
{
protected:
    static constexpr float kStep = 0.05f;

    // Emptying comes before the definitions, or it would remove them again.
    BriefingFixture()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        ClearTables();
        menus_ = &Define<MenuDefinition>("default");
        DefineBriefingMission();
        Define<QuestDefinition>("any_quest");
        // The quest is already defined at this point, and a new campaign needs one to log.
        session_.persistent = std::make_shared<Persistent>();
        session_.persistent->CurrentNode = 1;
    }
    // Members of a derived fixture are destroyed before this runs, so menus held there are gone
    // when the tables are emptied.
    ~BriefingFixture() override { ClearTables(); }

    // Covers just the tables that this fixture fills; a test that defines other kinds has to clear
    // them itself.
    static void ClearTables()
    {
        TableOf<MenuDefinition>().Clear();
        TableOf<QuestDefinition>().Clear();
        TableOf<EncounterDefinition>().Clear();
    }

    // Whole steps of kStep.
    void Frames(MenuItem& menu, float seconds)
    {
        // A time between steps is rounded up: 0.12 s runs three steps. The small allowance keeps
        // rounding errors in the sum from adding a step to a time such as 0.15 s, and zero seconds
        // run none.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kStep) {
            clock_ += kStep;
            menu.Update(FrameParams{kStep, clock_, false});
        }
    }

    // Points into the definition table, so a test can change the "default" menu definition before
    // opening a menu.
    MenuDefinition* menus_ = nullptr;
    DesignViewScope view_;
    PromptContent content_{[](const std::string& dir) {
        WriteBriefingLayouts(dir);
        WriteBriefingStrings(dir);
    }};
    GameSession session_;
    double clock_ = 0.0;
};

} // namespace qrn::test
