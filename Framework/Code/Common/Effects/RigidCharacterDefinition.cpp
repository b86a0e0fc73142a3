#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"

#include <algorithm>

namespace qrn {

namespace {

template <class T>
std::int32_t IndexByName(const std::vector<T>& list, const std::string& name)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == name)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

} // namespace

RigidCharacterDefinition::RigidCharacterDefinition() = default;
RigidCharacterDefinition::~RigidCharacterDefinition() = default;

void RigidCharacterDefinition::Clear()
{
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
    visibilitySetIndex_.clear();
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

template <class BitAt>
std::uint32_t RigidCharacterDefinition::FindOrAddSet(std::size_t count, const BitAt& bitAt)
{
    // FNV-1a over the bits packed 64 to a word, and the count.
    std::uint64_t hash = 14695981039346656037ull ^ count;
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i) {
        word |= static_cast<std::uint64_t>(bitAt(i)) << (i & 63u);
        if ((i & 63u) == 63u || i + 1 == count) {
            hash = (hash ^ word) * 1099511628211ull;
            word = 0;
        }
    }
    const auto sameAs = [&](const VisibilitySet& set) {
        if (set.size() != count)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            if (set[i] != bitAt(i))
                return false;
        return true;
    };
    const auto append = [&] {
        VisibilitySet& set = visibilitySets.emplace_back(count);
        // Mostly clear: only the set bits are written.
        for (std::size_t i = 0; i < count; ++i)
            if (bitAt(i))
                set[i] = true;
        return static_cast<std::uint32_t>(visibilitySets.size() - 1);
    };
    const std::uint32_t* first = visibilitySetIndex_.find_value(hash);
    if (first == nullptr) {
        const std::uint32_t index = append();
        visibilitySetIndex_.insert(hash, index);
        return index;
    }
    if (sameAs(visibilitySets[*first]))
        return *first;
    for (std::size_t i = 0; i < visibilitySets.size(); ++i)
        if (sameAs(visibilitySets[i]))
            return static_cast<std::uint32_t>(i);
    return append();
}

std::uint32_t RigidCharacterDefinition::FindOrAddVisibilitySet(const VisibilitySet& bits)
{
    return FindOrAddSet(bits.size(), [&](std::size_t i) { return static_cast<bool>(bits[i]); });
}

std::uint32_t RigidCharacterDefinition::FindOrAddVisibilitySet(const std::uint8_t* hiddenBytes, std::size_t count)
{
    return FindOrAddSet(count, [hiddenBytes](std::size_t i) { return hiddenBytes[i] != 0; });
}

fpMatrix43 RigidCharacterDefinition::GetKeyTransform(const BoneKey& key) const
{
    fpMatrix43 transform;
    const std::array<float, 9>& axes = matrices[key.matrix];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            transform.m[row][column] = axes[static_cast<std::size_t>(row * 3 + column)];
    const fpVector3& t = translations[key.translation];
    transform.t[0] = t.x;
    transform.t[1] = t.y;
    transform.t[2] = t.z;
    return transform;
}

std::uint32_t RigidCharacterDefinition::Find(const NameIndex& index, std::string_view name)
{
    const std::uint32_t* found = index.find_value(name);
    return found == nullptr ? kNotFound : *found;
}

std::int32_t RigidCharacterDefinition::AddBone(const std::string& name, std::int32_t parent, const BoneTransform& rest)
{
    bones_.push_back({name, parent, rest});
    return static_cast<std::int32_t>(bones_.size() - 1);
}

std::int32_t RigidCharacterDefinition::AddPart(const CharacterPart& part)
{
    parts_.push_back(part);
    return static_cast<std::int32_t>(parts_.size() - 1);
}

std::int32_t RigidCharacterDefinition::AddHitShape(const std::string& name, const HitShape& shape)
{
    hitShapes_.push_back(shape);
    hitShapeNames_.push_back(name);
    return static_cast<std::int32_t>(hitShapes_.size() - 1);
}

void RigidCharacterDefinition::AddAnimation(const CharacterAnimation& animation)
{
    animations_.push_back(animation);
    std::stable_sort(animations_.back().markers.begin(), animations_.back().markers.end(),
                     [](const AnimationMarker& a, const AnimationMarker& b) { return a.time < b.time; });
}

std::int32_t RigidCharacterDefinition::FindBone(const std::string& name) const
{
    return IndexByName(bones_, name);
}

std::int32_t RigidCharacterDefinition::FindPart(const std::string& name) const
{
    return IndexByName(parts_, name);
}

std::int32_t RigidCharacterDefinition::FindHitShape(const std::string& name) const
{
    const auto it = std::find(hitShapeNames_.begin(), hitShapeNames_.end(), name);
    return it == hitShapeNames_.end() ? -1 : static_cast<std::int32_t>(it - hitShapeNames_.begin());
}

const CharacterAnimation* RigidCharacterDefinition::FindAnimation(const std::string& name) const
{
    const std::int32_t index = IndexByName(animations_, name);
    return index < 0 ? nullptr : &animations_[static_cast<std::size_t>(index)];
}

std::vector<BoneTransform> RigidCharacterDefinition::GetFirstFrame(const CharacterAnimation& animation) const
{
    std::vector<BoneTransform> frame(bones_.size());
    for (std::size_t i = 0; i < bones_.size(); ++i)
        frame[i] = i < animation.firstFrame.size() ? animation.firstFrame[i] : bones_[i].rest;
    return frame;
}

} // namespace qrn
