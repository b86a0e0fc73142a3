#pragma once

#include <unordered_map>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

using EffectByMaterialMap = std::unordered_map<mapped_const_string_ref, mapped_const_string_ref, StringRefsHash>;

// What a surface is made of, and the effects it shows when walked on, hit or bounced off.
class MaterialDefinition : public DefinitionBase_AutoDecl<MaterialDefinition>
{
public:
    MaterialDefinition();

    bool StopsProjectiles = true;
    mapped_const_string_ref DestroyedEffect;
    mapped_const_string_ref WalkEffect;
    mapped_const_string_ref WalkSound;
    mapped_const_string_ref LandEffect;
    EffectByMaterialMap HitEffects;    // damage material type to effect
    EffectByMaterialMap BounceEffects; // damage material type to effect

    void Read(pugi::xml_node element) override;

    // "" when the material has no effect for that damage material.
    mapped_const_string_ref GetHitEffect(const char* damageMaterialType) const;
    mapped_const_string_ref GetBounceEffect(const char* damageMaterialType) const;
};

QRN_DECLARE_DEFINITION_TABLE(MaterialDefinition);

} // namespace qrn
