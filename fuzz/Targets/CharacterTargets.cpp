// Character files (".irc"): the game's reader; what loads must hold together, and must write, read
// and write again to the same bytes.
#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Effects/IrcTextureResolver.h"
#include "Framework/Code/Common/Effects/IrcWriter.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "fuzz/Targets/FuzzEnvironment.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {

namespace {

// The exception is not one that FuzzCharacter catches, so a broken table leaves the target as an
// error and is not counted as Refused.
void Require(bool holds, const char* what)
{
    if (!holds)
        throw std::logic_error(std::string("a loaded character breaks its own tables: ") + what);
}

// What every reader of a loaded definition relies on.
void CheckTables(const RigidCharacterDefinition& d)
{
    const std::size_t bones = d.bones.size();
    Require(bones > 0, "no bones");
    // Bone 0 is the root and its parent is not checked. Bone 3 may name 0, 1 or 2, which rules out
    // cycles and lets one forward pass handle parents before children.
    for (std::size_t b = 1; b < bones; ++b)
        Require(d.bones[b].parent < b, "a parent not before its bone");
    for (const auto& quad : d.quads) {
        Require(quad.bone < bones && quad.texture < d.textures.size(), "a quad's bone or texture");
        // The size is cast to a signed type, so a negative shape index passes. With two shapes,
        // -1, 0 and 1 hold and 2 fails.
        Require(quad.shape < static_cast<std::int32_t>(d.shapes.size()), "a quad's shape");
    }
    for (const auto& empty : d.empties)
        Require(empty.bone < bones, "an empty's bone");
    for (const auto& shape : d.shapes)
        Require(shape.bone < bones, "a shape's bone");
    for (std::size_t k = 0; k < d.boneKeys.size(); ++k) {
        const BoneKey key = d.boneKeys[k];
        Require(key.translation < d.translations.size() && key.matrix < d.matrices.size(), "a bone key");
    }
    for (const auto& set : d.visibilitySets)
        Require(set.size() == d.quads.size() + d.empties.size(), "a visibility set's size");
    // A frame uses one key per bone, in a run from firstBoneKey. With 4 bones and 12 keys, a start
    // of 8 just fits and 9 fails.
    for (const auto& frame : d.frames)
        Require(frame.firstBoneKey + bones <= d.boneKeys.size() && frame.visibilitySet < d.visibilitySets.size(),
                "a frame's keys or set");
    // Widening firstFrame before the addition keeps a large sum from wrapping in the field's own
    // type and passing as small.
    for (const auto& animation : d.animations)
        Require(std::size_t{animation.firstFrame} + animation.frameCount <= d.frames.size(), "an animation's frames");
}

std::vector<std::uint8_t> WriteBack(const RigidCharacterDefinition& d)
{
    std::vector<std::string> textures;
    // The names depend only on the index, such as t0.png and t1.png, so equal texture counts give
    // equal names in both writes.
    for (std::size_t i = 0; i < d.textures.size(); ++i)
        textures.push_back("t" + std::to_string(i) + ".png");
    return IrcWriter::Write(DescribeCharacter(d, textures));
}

} // namespace

FuzzOutcome FuzzCharacter(const std::uint8_t* data, std::size_t size)
{
    const SharedBytes input = ExactCopy(data, size);
    RigidCharacterDefinition definition;
    NullIrcTextureResolver resolver;
    try {
        definition.Read("Characters/fuzz.irc", input.get(), size, resolver);
    } catch (const RigidCharacterDefinitionException&) {
        // A throw from Read must leave no half-filled definition behind.
        if (definition.GetState() != AssetMissing || !definition.bones.empty())
            throw std::logic_error("a refused character is not left failed and empty");
        return FuzzOutcome::Refused;
    }
    // Read can also fail without throwing, which is still a refusal, provided that no frames or
    // quads remain.
    if (definition.GetState() != AssetLoaded) {
        if (!definition.frames.empty() || !definition.quads.empty())
            throw std::logic_error("a failed character keeps tables");
        return FuzzOutcome::Refused;
    }
    // The indexes are checked before WriteBack, so a bad one is reported by table.
    CheckTables(definition);
    std::vector<std::uint8_t> written;
    try {
        written = WriteBack(definition);
    } catch (const AssertReleaseError&) {
        // More distinct key transforms than the packed layout indexes: the file cannot be rewritten.
        return FuzzOutcome::Accepted;
    }
    RigidCharacterDefinition again;
    // This read and the second WriteBack stand outside the try blocks: an exception on the
    // target's own output is an error, not a refusal.
    again.Read("Characters/fuzz.irc", written.data(), written.size(), resolver);
    if (again.GetState() != AssetLoaded)
        throw std::logic_error("a written character does not load");
    // The comparison is with the first rewrite, not with the input, whose texture names WriteBack
    // has replaced.
    if (WriteBack(again) != written)
        throw std::logic_error("a written character does not read back to the same bytes");
    return FuzzOutcome::Accepted;
}

} // namespace qrn::fuzz
