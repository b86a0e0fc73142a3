/*
 * Feeds the startup screens into the state switch from one local table: each row pairs a state id
 * with its create function, and the loop registers the rows in order.
 */
#include "Game/Front/StartupStates.h"

#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Game/Front/GameStartup.h"
#include "Game/Front/Intro.h"
#include "Game/Front/Logos.h"

namespace qrn {

void RegisterStartupStateFactories()
{
    const struct
    {
        GameStateId id;
        StateFactory factory;
    } factories[] = {
        {GameStateId::GamepadInfo, &GamepadInfo::Create},
        {GameStateId::SaveInfo, &SaveInfo::Create},
        {GameStateId::Intro, &Intro::Create},
    };
    for (const auto& entry : factories)
        RegisterStateFactoryIfFree(StateIdOf(entry.id), entry.factory);
}

} // namespace qrn
