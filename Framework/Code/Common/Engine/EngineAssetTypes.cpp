/*
 * Ties the asset type names to the classes behind them through AssetHandler's static registration.
 * The two often differ: "ParticleSet" stands for ParticleDefinitionTable, "Character" for
 * RigidCharacterDefinition and "SpriteSet" for SpriteManager.
 */
#include "Framework/Code/Common/Engine/EngineAssetTypes.h"

#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/AssetSet.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Services/AssetHandler.h"

namespace qrn {

void RegisterEngineAssetTypes()
{
    AssetHandler::RegisterAssetType<AssetSet>("AssetSet");
    AssetHandler::RegisterAssetType<FontInternal>("Font");
    AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
    AssetHandler::RegisterAssetType<RigidCharacterDefinition>("Character");
    AssetHandler::RegisterAssetType<SpriteManager>("SpriteSet");
}

} // namespace qrn
