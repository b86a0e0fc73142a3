#pragma once
// The loaders of definition groups 2 (menus) and 3 (the game). The states post them to the worker
// every time one is built; the record's flags make each group load once per run, and a group that
// something else has already read is not read again. A load that fails leaves its flag clear.

namespace qrn {

class GameServices;

void LoadMenuDefinitions(GameServices& services);
// Group 3, then the animation machines and the item registry, then the loot table report.
void LoadGameDefinitions(GameServices& services);

} // namespace qrn
