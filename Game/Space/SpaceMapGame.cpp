#include "Game/Space/SpaceMapGame.h"

#include <vector>

#include "Game/Battle/GameContext.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Rules/QuestAvailability.h"
#include "Game/Space/SpaceMapSection.h"
#include "Game/Space/SpaceSimulator.h"
#include "Game/Space/SpaceWorld.h"

namespace qrn {

SpaceMapGame::SpaceMapGame(GameContext& context, GameSession& session)
    : session_(&session), world_(std::make_shared<SpaceWorld>(&session))
{
    simulator_ = std::make_unique<SpaceSimulator>(*world_, &status_, SpaceSimulatorServices{context.assets, nullptr});
}

SpaceMapGame::~SpaceMapGame()
{
    simulator_.reset();
    world_->Clear();
}

void SpaceMapGame::Save(OutputArchive& archive) const
{
    SpaceMapSection::Save(archive, *world_);
}

void SpaceMapGame::Load(InputArchive& archive)
{
    SpaceMapSection::Load(archive, *world_);
    simulator_->ResetView();
}

void SpaceMapGame::EnterCurrentTerritory()
{
    if (session_->persistent)
        simulator_->EnterTerritory(session_->persistent->CurrentTerritory, session_->persistent->CurrentNode);
}

fpVector2 SpaceMapGame::GetPlayerShipPosition() const
{
    return world_->playerShip != nullptr ? world_->playerShip->position : fpVector2();
}

fpRect SpaceMapGame::GetCameraVisibleRect() const
{
    return world_->camera.visibleRect;
}

bool SpaceMapGame::HasQuestGiverAtCurrentNode() const
{
    if (!session_->persistent)
        return false;
    const SpaceMapNode* node = session_->spaceMap.FindNodeById(session_->persistent->CurrentNode);
    if (node == nullptr || node->encounter.empty())
        return false;
    for (const QuestStatePtr& quest : GetAvailableQuests(session_->persistent->Quests)) {
        const QuestDefinition* definition = quest != nullptr ? QuestDefinition::Find(quest->Name.str()) : nullptr;
        if (definition != nullptr && definition->Encounter.str() == node->encounter)
            return true;
    }
    return false;
}

std::string SpaceMapGame::GetStartCutscene() const
{
    const TerritoryDefinition* territory =
        session_->persistent ? TerritoryDefinition::Find(session_->persistent->CurrentTerritory) : nullptr;
    return territory != nullptr ? territory->StartCutscene.str() : std::string();
}

bool SpaceMapGame::HandleInput(UserInput& input)
{
    if (!session_->mapOpen)
        return false;
    simulator_->HandleMapInput(input);
    return true;
}

void SpaceMapGame::Update(float dt)
{
    simulator_->Update(dt);
}

} // namespace qrn
