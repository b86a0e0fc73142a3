#include "Game/Front/GameDefinitionsLoad.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Front/GameServices.h"

namespace qrn {

namespace {

constexpr int kMenuDefinitionGroup = 2;
constexpr int kGameDefinitionGroup = 3;

GameServices& LiveServices()
{
    GameServices* services = GameServices::GetCurrent();
    QRN_ASSERT(services != nullptr, "definitions loaded before the game's start-up");
    return *services;
}

} // namespace

void LoadMenuDefinitions(GameServices& services)
{
    if (services.menuDefinitionsLoaded)
        return;
    DefinitionLoader::LoadRegistered(kMenuDefinitionGroup);
    services.menuDefinitionsLoaded = true;
}

void LoadGameDefinitions(GameServices& services)
{
    if (services.gameDefinitionsLoaded)
        return;
    DefinitionLoader::LoadRegistered(kGameDefinitionGroup);
    BuildAnimationMachines();
    BuildItemRegistry();
    services.gameDefinitionsLoaded = true;
    ReportLootTables();
}

void LoadMenuDefinitions()
{
    LoadMenuDefinitions(LiveServices());
}

void LoadGameDefinitions()
{
    LoadGameDefinitions(LiveServices());
}

} // namespace qrn
