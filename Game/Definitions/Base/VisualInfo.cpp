/*
 * Loads visual records from XML and carries VisualInfo through a binary archive and back. The XML
 * readers work through field tables and lay their values over the record they are given, while
 * texture decks are gathered by hand in three levels: deck, set, replacement. The archive form
 * holds bare values with no field names, so Write and the archive Read must name the same fields
 * in the same order and widths. A change to one of them needs the same change in the other.
 */
#include "Game/Definitions/Base/VisualInfo.h"

#include "Framework/Code/Common/Core/Archive.h"

#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/Parse.h"

namespace qrn {
namespace {

// The float nearest 2 pi, widened: rotations convert exactly as single-precision data did.
constexpr double kRadiansPerDegree = 6.2831854820251465 / 360.0;

// One number for both axes; a second number is ignored.
fpVector2 UniformScale(const char* text)
{
    const float scale = ParseFloat(text);
    return fpVector2{scale, scale};
}

// The file gives degrees.
float RadiansFromDegrees(const char* text)
{
    // The product is formed in double and narrowed once at the end, so 180 degrees becomes about
    // 3.1415927.
    const double degrees = ParseFloat(text);
    return static_cast<float>(degrees * kRadiansPerDegree);
}

// Scale goes through UniformScale, so a text of 1.5 gives 1.5 on both axes. Rotation has no
// converter here, unlike the Rot row of kTransformFields, so its number is stored as parsed.
const FieldRow<VisualInfo> kVisualFields[] = {
    Field<&VisualInfo::RigidCharacter>("RigidCharacter"),
    Field<&VisualInfo::Offset>("RigidCharacter", "Offset"),
    Field<&VisualInfo::Scale, UniformScale>("RigidCharacter", "Scale"),
    Field<&VisualInfo::Depth>("RigidCharacter", "Depth"),
    Field<&VisualInfo::Rotation>("RigidCharacter", "Rotation"),
    Field<&VisualInfo::RenderPriority>("RenderPriority"),
    Field<&VisualInfo::Animation>("Animation"),
    Field<&VisualInfo::SimpleAnimation>("SimpleAnimation"),
    Field<&VisualInfo::PlayOnce>("SimpleAnimation", "PlayOnce"),
    Field<&VisualInfo::HoverEffect>("HoverEffect"),
};

// A null child name means the attribute sits on the element itself. Both are marked required
// because a replacement needs a part to change and a texture to show on it.
const FieldRow<TextureReplacement> kReplacementFields[] = {
    Field<&TextureReplacement::Part>(nullptr, "Part").Required(),
    Field<&TextureReplacement::Texture>(nullptr, "Texture").Required(),
};

// Scale is read here without UniformScale, so this row and the one in kVisualFields do not treat
// the same text alike.
const FieldRow<TransformInfo> kTransformFields[] = {
    Field<&TransformInfo::Pos>(nullptr, "Pos"),
    Field<&TransformInfo::Scale>(nullptr, "Scale"),
    Field<&TransformInfo::Rotation, RadiansFromDegrees>(nullptr, "Rot"),
    Field<&TransformInfo::Depth>(nullptr, "Depth"),
};

// Counts direct children only, not deeper descendants. The callers use the result just to reserve
// space, so it affects allocation and never which elements are read.
size_t CountChildren(const pugi::xml_node& element, const char* name)
{
    size_t count = 0;
    for (pugi::xml_node child = element.child(name); child; child = child.next_sibling(name))
        ++count;
    return count;
}

void ReadTextureDeck(const pugi::xml_node& deckElement, std::vector<TextureDeck>& decks)
{
    // Clearing drops all decks gathered so far, both those the record arrived with and those added
    // by an earlier TextureDeck of the same element.
    if (!InheritsList(deckElement))
        decks.clear();
    // The reference stays valid because decks does not grow again before this function returns.
    // The set reference below is likewise used only until the next set is added.
    TextureDeck& deck = decks.emplace_back();
    deck.reserve(CountChildren(deckElement, "Set"));
    for (pugi::xml_node setElement = deckElement.child("Set"); setElement;
         setElement = setElement.next_sibling("Set")) {
        TextureReplacementSet& set = deck.emplace_back();
        set.reserve(CountChildren(setElement, "Replace"));
        for (pugi::xml_node replace = setElement.child("Replace"); replace; replace = replace.next_sibling("Replace")) {
            // A new object for each element keeps a part or texture from carrying over from the
            // previous replacement.
            TextureReplacement replacement;
            ReadFields(replace, replacement, kReplacementFields);
            set.push_back(replacement);
        }
    }
}

} // namespace

void VisualInfo::Read(const pugi::xml_node& element, VisualInfo& record)
{
    if (!element)
        return;
    ReadFields(element, record, kVisualFields);
    // Existing decks are counted too, since new ones may be appended: 2 present and 3 in the
    // element reserve room for 5. If ReadTextureDeck clears the list, the spare capacity is
    // harmless.
    record.TextureDecks.reserve(record.TextureDecks.size() + CountChildren(element, "TextureDeck"));
    for (pugi::xml_node deck = element.child("TextureDeck"); deck; deck = deck.next_sibling("TextureDeck")) {
        ReadTextureDeck(deck, record.TextureDecks);
    }
}

void TransformInfo::Read(const pugi::xml_node& element, TransformInfo& record)
{
    if (!element)
        return;
    ReadFields(element, record, kTransformFields);
}

void VisualInfo::Write(OutputArchive& archive) const
{
    // The leading 0 is the version number that the archive Read takes off first with ReadVersion.
    archive.WriteVarUInt(0);
    archive.WriteCString(RigidCharacter.c_str());
    archive.WriteRaw8(Offset);
    archive.WriteRaw8(Scale);
    archive.WriteRaw4(Depth);
    archive.WriteRaw4(Rotation);
    archive.WriteRaw4(RenderPriority);
    archive.WriteCString(Animation.c_str());
    archive.WriteCString(SimpleAnimation.c_str());
    archive.WriteBool(PlayOnce);
    archive.WriteBool(HoverEffect);
    // Each vector is preceded by its size, from the outside in. One deck with one set of two
    // replacements writes the counts 1, 1 and 2, followed by four strings, part before texture.
    archive.WriteVarUInt(static_cast<std::uint32_t>(TextureDecks.size()));
    for (const TextureDeck& deck : TextureDecks) {
        archive.WriteVarUInt(static_cast<std::uint32_t>(deck.size()));
        for (const TextureReplacementSet& set : deck) {
            archive.WriteVarUInt(static_cast<std::uint32_t>(set.size()));
            for (const TextureReplacement& replacement : set) {
                archive.WriteCString(replacement.Part.c_str());
                archive.WriteCString(replacement.Texture.c_str());
            }
        }
    }
}

// Takes the values in exactly the order Write put them. Unlike the XML reader it merges nothing:
// the fields and the deck list are replaced by what the archive holds.
void VisualInfo::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    RigidCharacter = archive.ReadInternedString();
    archive.ReadRaw8(Offset);
    archive.ReadRaw8(Scale);
    archive.ReadRaw4(Depth);
    archive.ReadRaw4(Rotation);
    archive.ReadRaw4(RenderPriority);
    Animation = archive.ReadInternedString();
    SimpleAnimation = archive.ReadInternedString();
    PlayOnce = archive.ReadBool();
    HoverEffect = archive.ReadBool();
    // Each count is checked against the bytes left before its vector is sized: an empty deck or
    // set is one byte, a replacement two.
    const std::uint32_t decks = archive.ReadVarUInt();
    archive.CheckCount(decks, 1);
    // Sizing the vector first lets the loop fill the decks in place, and assign also discards the
    // decks the record held before. The two inner levels work the same way.
    TextureDecks.assign(decks, TextureDeck());
    for (TextureDeck& deck : TextureDecks) {
        const std::uint32_t sets = archive.ReadVarUInt();
        archive.CheckCount(sets, 1);
        deck.assign(sets, TextureReplacementSet());
        for (TextureReplacementSet& set : deck) {
            const std::uint32_t replacements = archive.ReadVarUInt();
            // A replacement is two strings of at least one byte each, so 10 remaining bytes can
            // hold at most 5 of them.
            archive.CheckCount(replacements, 2);
            set.assign(replacements, TextureReplacement());
            for (TextureReplacement& replacement : set) {
                replacement.Part = archive.ReadInternedString();
                replacement.Texture = archive.ReadInternedString();
            }
        }
    }
}

} // namespace qrn
