/*
 * Turns the live state of a screen shown after a mission into plain text lines.
 * DumpAfterMissionScreen picks the helper that fits the screen, and each helper gathers its own
 * lines and then appends blocks from DumpUiTree or DumpBarPrompts, so the line order is fixed by
 * the order of these calls. Everything is read through const references and pointers. Parts that
 * are null are left out or shown as "-".
 */
#include "Game/Hud/Menus/AfterMissionDump.h"

#include <cmath>
#include <memory>

#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/UiDump.h"
#include "Game/Battle/LootList.h"
#include "Game/Hud/Menus/ExperienceMenu.h"
#include "Game/Hud/Menus/ExperienceMenuSub.h"
#include "Game/Hud/Menus/LootMenu.h"
#include "Game/Hud/Menus/LootMenuItem.h"
#include "Game/Hud/Menus/MissionInfoIcon.h"
#include "Game/Hud/Menus/MissionSummaryMenu.h"
#include "Game/Hud/Menus/MissionSummaryMenuSub.h"

namespace qrn {
namespace {

// Takes the block by value so that its strings can be moved, not copied, to the end of the list.
void Append(std::vector<std::string>& lines, std::vector<std::string> more)
{
    lines.insert(lines.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

std::string Labels(const std::vector<std::shared_ptr<MissionInfoIcon>>& icons)
{
    std::string text;
    // Null icons leave no gap between the commas: "a", null, "b" gives "a,b".
    for (const std::shared_ptr<MissionInfoIcon>& icon : icons)
        if (icon != nullptr)
            text += (text.empty() ? "" : ",") + icon->GetLabel();
    return text.empty() ? std::string("-") : text;
}

std::vector<std::string> DumpLoot(const LootMenu& menu)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < menu.ItemCount(); ++i) {
        // The printed number is the index in the row, so a null item at 1 leaves lines numbered 0
        // and 2.
        const LootMenuItem* item = menu.ItemAt(i);
        if (item == nullptr)
            continue;
        const fpRect& r = item->screenRect;
        // An item without an entry prints "-" as its name, which keeps the number of fields
        // steady. The corner is rounded to whole units, halves away from zero, so 10.5 prints as
        // 11.
        lines.push_back("lootitem " + std::to_string(i) + " " + (item->entry != nullptr ? item->entry->name : "-") +
                        (item->opened ? " opened" : " closed") + (item->examined ? " examined" : "") +
                        (item->focusedInRow ? " focused" : "") + " at=" + std::to_string(std::lround(r.x)) + "," +
                        std::to_string(std::lround(r.y)));
    }
    Append(lines, DumpBarPrompts(menu.bar, "loot"));
    return lines;
}

std::vector<std::string> DumpSummary(const MissionSummaryMenu& menu)
{
    // Indexed by row, so the names must keep the order of the menu's rows. A row added without a
    // name here would leave a null pointer to be read below.
    static constexpr const char* kRowNames[MissionSummaryMenu::RowCount] = {"objectives", "master_loot", "casualties",
                                                                            "total"};
    std::vector<std::string> lines;
    for (size_t row = 0; row < MissionSummaryMenu::RowCount; ++row) {
        const MissionSummaryMenu::IconRow& icons = menu.rows[row];
        if (icons.panel != nullptr && !icons.panel->hidden)
            lines.push_back(std::string("summaryrow ") + kRowNames[row] + " " + Labels(icons.icons));
    }
    if (const MissionSummaryMenuSub* sub = menu.sub.get()) {
        Append(lines, DumpUiTree(*sub, "mission_summary_sub"));
        // Only the star line depends on this panel; the prompts after it are listed either way.
        if (sub->missionPanel != nullptr && !sub->missionPanel->hidden)
            lines.push_back("summarystars " + Labels(sub->stars));
        Append(lines, DumpBarPrompts(sub->bar, "mission_summary"));
    }
    return lines;
}

std::vector<std::string> DumpExperience(const ExperienceMenu& menu)
{
    std::vector<std::string> lines;
    if (const ExperienceMenuSub* sub = menu.sub.get()) {
        Append(lines, DumpUiTree(*sub, "experience_sub"));
        Append(lines, DumpBarPrompts(sub->bar, "experience"));
    }
    return lines;
}

} // namespace

std::vector<std::string> DumpBarPrompts(const IndicatorBar* bar, const std::string& kind)
{
    std::vector<std::string> lines;
    if (bar == nullptr || bar->hidden)
        return lines;
    // Hidden and omitted entries are dropped, while a disabled one stays listed with its suffix.
    for (const IndicatorBarEntry& entry : bar->entries)
        if (!entry.hidden && !entry.omitted)
            lines.push_back(kind + "prompt " + entry.actionName + " " + IndicatorBar::EntryLabel(entry) +
                            (entry.disabled ? " disabled" : ""));
    return lines;
}

// The kind and the actual type must both match. A known kind with a screen of another class falls
// through to the empty result.
std::vector<std::string> DumpAfterMissionScreen(const MenuItem& screen, const std::string& kind)
{
    if (kind == "loot")
        if (const auto* loot = dynamic_cast<const LootMenu*>(&screen))
            return DumpLoot(*loot);
    if (kind == "mission_summary")
        if (const auto* summary = dynamic_cast<const MissionSummaryMenu*>(&screen))
            return DumpSummary(*summary);
    if (kind == "experience")
        if (const auto* experience = dynamic_cast<const ExperienceMenu*>(&screen))
            return DumpExperience(*experience);
    return {};
}

} // namespace qrn
