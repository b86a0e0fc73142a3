/*
 * Loads the menu and game definition groups once per services record and builds the animation
 * machines and item registry from the game group.
 */
#include "Game/Front/GameDefinitionsLoad.h"

#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Front/GameServices.h"

namespace qrn {

namespace {

constexpr int kMenuDefinitionGroup = 2;
constexpr int kGameDefinitionGroup = 3;

} // namespace

void LoadMenuDefinitions(GameServices& services)
{
    if (services.menuDefinitionsLoaded)
        return;
    // A state without the record (a test harness's) may have read the group already.
    DefinitionLoader::LoadRegisteredOnce(kMenuDefinitionGroup);
    services.menuDefinitionsLoaded = true;
}

void LoadGameDefinitions(GameServices& services)
{
    if (services.gameDefinitionsLoaded)
        return;
    // May skip a group that was read before; the builders below still run, since the record's own
    // flag guards them.
    DefinitionLoader::LoadRegisteredOnce(kGameDefinitionGroup);
    BuildAnimationMachines();
    BuildItemRegistry();
    // Set only after both builders return, so an exception in either leaves the next call to try
    // again.
    services.gameDefinitionsLoaded = true;
    ReportLootTables();
}

} // namespace qrn
