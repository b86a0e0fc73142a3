#include "Game/Physics/RigidCharacterSimulator.h"

#include "Game/World/World.h"

namespace qrn {

RigidCharacterSimulator::RigidCharacterSimulator(AssetHandler* assets, World& world, RigidCharacterHooks hooks)
    : assets_(assets), effects_(std::make_unique<IngameEffects>(assets)), world_(&world), hooks_(std::move(hooks))
{
}

RigidCharacterSimulator::~RigidCharacterSimulator()
{
    ignoredKind_.clear();
    ignored_.clear();
    entries_.clear();
    effects_.reset();
}

} // namespace qrn
