#pragma once
// What the UI dump adds after the tree of a screen shown after a mission, for tests that follow the
// screens from the outside: the loot row's items, the summary's star rows and its lower part, the
// experience screen's crew rows and the prompts of each screen's indicator bar.
#include <string>
#include <vector>

namespace qrn {

class IndicatorBar;
class MenuItem;

// One "<kind>prompt <action> <label>[ disabled]" line per shown entry of the bar.
std::vector<std::string> DumpBarPrompts(const IndicatorBar* bar, const std::string& kind);

// The lines for the screen shown under that kind's name ("loot", "mission_summary", "experience"):
// - loot: one "lootitem <i> <entry name> <opened|closed>[ examined][ focused] at=<x>,<y>" line per item
//   of the row in row order, x and y its screen rectangle's corner in design units, then its prompts;
// - mission_summary: one "summaryrow <row> <icon labels>" line per row whose panel shows ("objectives",
//   "master_loot", "casualties", "total"; the icons' animation labels in icon order joined by
//   commas, "-" for none), the lower part's tree under "mission_summary_sub", its stars as one
//   "summarystars <labels>" line while they show, and the lower part's prompts;
// - experience: the crew rows' tree under "experience_sub" and its prompts;
// - any other screen: nothing.
std::vector<std::string> DumpAfterMissionScreen(const MenuItem& screen, const std::string& kind);

} // namespace qrn
