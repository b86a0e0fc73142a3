/*
 * Reads a surface material and answers which effect it shows for a given damage material. Read
 * fills the plain members from a field table, then builds one map for hits and one for bounces
 * with the same helper. The two getters share a single lookup that gives an empty reference when
 * there is no match.
 */
#include "Game/Definitions/Battle/MaterialDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/Hash.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(MaterialDefinition)

namespace {

using M = MaterialDefinition;

const FieldRow<M> kFields[] = {
    Field<&M::StopsProjectiles>("StopsProjectiles"),
    Field<&M::DestroyedEffect>("DestroyedEffect"),
    Field<&M::WalkEffect>("WalkEffect"),
    Field<&M::WalkSound>("WalkSound"),
    Field<&M::LandEffect>("LandEffect"),
};

// Both parts of an entry are required. Assigning through operator[] means a repeated
// DamageMaterialType replaces the earlier effect, so the last entry wins; keys the element doesn't
// mention keep what the map already held.
void ReadEffectMap(pugi::xml_node element, const char* child, EffectByMaterialMap& effects)
{
    for (pugi::xml_node entry : element.children(child)) {
        const auto effect = RequiredField<mapped_const_string_ref>(entry, nullptr, "Effect");
        effects[RequiredField<mapped_const_string_ref>(entry, nullptr, "DamageMaterialType")] = effect;
    }
}

mapped_const_string_ref FindEffect(const EffectByMaterialMap& effects, const char* damageMaterialType)
{
    // Keys are interned references, so the text is interned before the search. Using find rather
    // than operator[] keeps a miss from adding an entry.
    auto found = effects.find(mapped_const_string_ref::Intern(damageMaterialType));
    return found == effects.end() ? mapped_const_string_ref() : found->second;
}

} // namespace

MaterialDefinition::MaterialDefinition()
{
    HitEffects.rehash(kInitialHashBuckets);
    BounceEffects.rehash(kInitialHashBuckets);
}

void MaterialDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    ReadEffectMap(element, "HitEffect", HitEffects);
    ReadEffectMap(element, "BounceEffect", BounceEffects);
}

mapped_const_string_ref MaterialDefinition::GetHitEffect(const char* damageMaterialType) const
{
    return FindEffect(HitEffects, damageMaterialType);
}

mapped_const_string_ref MaterialDefinition::GetBounceEffect(const char* damageMaterialType) const
{
    return FindEffect(BounceEffects, damageMaterialType);
}

} // namespace qrn
