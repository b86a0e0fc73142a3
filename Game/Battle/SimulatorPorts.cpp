/*
 * Anchors the port destructors out of line, so that each of these abstract classes has its vtable
 * emitted in this one translation unit.
 */
#include "Game/Battle/SimulatorPorts.h"

namespace qrn {

PhysicsPort::~PhysicsPort() = default;
TileMapPort::~TileMapPort() = default;
LocomotionPort::~LocomotionPort() = default;
RigidCharacterPort::~RigidCharacterPort() = default;
CombatPort::~CombatPort() = default;
ProjectilePort::~ProjectilePort() = default;
LootPort::~LootPort() = default;
ScriptPort::~ScriptPort() = default;
TacticsPort::~TacticsPort() = default;
ModifierPort::~ModifierPort() = default;

} // namespace qrn
