// Doors open, close, lock and unlock here until the interaction rules take this over.
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/Door.h"

namespace qrn {

void TileMapSimulator::SetDoorActive(Door& door, bool open, bool locked)
{
    if (door.interaction.Active == open && door.interaction.Enabled == !locked)
        return;
    door.interaction.Active = open;
    door.interaction.Enabled = !locked;
    SetDoorBlocking(door);
    UpdateObjectLinks(door);
}

} // namespace qrn
