/*
 * Empties a character's tables, finds or adds visibility sets and turns names into table indexes.
 */
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"

namespace qrn {

RigidCharacterDefinition::RigidCharacterDefinition() = default;
RigidCharacterDefinition::~RigidCharacterDefinition() = default;

void RigidCharacterDefinition::Clear()
{
    // ResetTables is separate because Read also calls it before filling the tables, when the state
    // has to stay AssetLoading rather than become AssetMissing.
    ResetTables();
    SetState(AssetMissing);
}

void RigidCharacterDefinition::ResetTables()
{
    translations.clear();
    matrices.clear();
    boneKeys.clear();
    frames.clear();
    visibilitySets.clear();
    quads.clear();
    bones.clear();
    empties.clear();
    animations.clear();
    shapes.clear();
    textures.clear();
    quadIndex.clear();
    boneIndex.clear();
    animationIndex.clear();
    shapeIndex.clear();
}

std::uint32_t RigidCharacterDefinition::FindOrAddVisibilitySet(const std::vector<bool>& bits)
{
    return visibilitySets.FindOrAdd(bits);
}

std::uint32_t RigidCharacterDefinition::FindOrAddVisibilitySet(const std::uint8_t* hiddenBytes, std::size_t count)
{
    return visibilitySets.FindOrAdd(hiddenBytes, count);
}

std::uint32_t RigidCharacterDefinition::Find(const NameIndex& index, std::string_view name)
{
    // Index 0 is a valid entry, so a missing name needs kNotFound; callers compare with it before
    // they index a table.
    const std::uint32_t* found = index.find_value(name);
    return found == nullptr ? kNotFound : *found;
}

} // namespace qrn
