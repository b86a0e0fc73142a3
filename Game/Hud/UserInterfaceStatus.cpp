// The UserInterface's operations on the status panel: the show request and the objectives the
// mission code reports.
#include "Game/Hud/StatusUI.h"
#include "Game/Hud/UserInterface.h"

namespace qrn {

void UserInterface::KeepStatusShown()
{
    if (statusUI != nullptr)
        statusUI->showRequested = true;
}

void UserInterface::FinishObjective(const std::string& objective)
{
    if (statusUI != nullptr)
        statusUI->FinishObjective(objective);
}

void UserInterface::FinishAllObjectives()
{
    if (statusUI != nullptr)
        statusUI->FinishAllObjectives();
}

void UserInterface::SpawnObjectiveEffect(const std::string& effect, const std::string& objective)
{
    if (statusUI != nullptr)
        statusUI->SpawnObjectiveEffect(effect, objective);
}

} // namespace qrn
