/*
 * Reads the look and the placement of an object from XML. VisualInfo::Read handles the character,
 * animation and texture decks, and TransformInfo::Read the position, scale, rotation and depth.
 * Both work on a record that may already hold values, so an absent element or attribute keeps
 * them, and texture decks are added to the existing ones unless Inherit is false.
 */
#include "Game/Definitions/VisualInfo.h"

#include "Game/Definitions/XmlReaders.h"

namespace qrn {
namespace {

// Used to size the vectors before filling them.
size_t CountChildren(const pugi::xml_node& element, const char* name) {
  size_t count = 0;
  for (pugi::xml_node child = element.child(name); child; child = child.next_sibling(name)) ++count;
  return count;
}

void ReadTextureDeck(const pugi::xml_node& deckElement, std::vector<TextureDeck>& decks) {
  // A false Inherit drops all decks so far, including those read earlier from the same element: if
  // the third of three decks sets it, one deck remains.
  if (!XmlReadAttributeBool(deckElement, "Inherit", true)) decks.clear();
  TextureDeck& deck = decks.emplace_back();
  deck.reserve(CountChildren(deckElement, "Set"));
  for (pugi::xml_node setElement = deckElement.child("Set"); setElement;
       setElement = setElement.next_sibling("Set")) {
    TextureSet& set = deck.emplace_back();
    set.reserve(CountChildren(setElement, "Replace"));
    for (pugi::xml_node replace = setElement.child("Replace"); replace;
         replace = replace.next_sibling("Replace")) {
      TextureReplacement replacement;
      replacement.Part = mapped_const_string_ref::Intern(XmlReadAttributeText(replace, "Part"));
      replacement.Texture = mapped_const_string_ref::Intern(XmlReadAttributeText(replace, "Texture"));
      set.push_back(replacement);
    }
  }
}

}  // namespace

void VisualInfo::Read(const pugi::xml_node& element, VisualInfo& record) {
  if (!element) return;
  const pugi::xml_node rigid = element.child("RigidCharacter");
  // Offset, Scale, Depth and Rotation are attributes of RigidCharacter, so they cannot be changed
  // without giving that element.
  if (rigid) {
    record.RigidCharacter = mapped_const_string_ref::Intern(rigid.child_value());
    ReadAttributeVector2(rigid, "Offset", record.Offset);
    if (rigid.attribute("Scale")) {
      // One number for both axes; a second number is ignored.
      const float scale = XmlReadAttributeFloat(rigid, "Scale", record.Scale.x);
      record.Scale = fpVector2{scale, scale};
    }
    ReadAttributeFloat(rigid, "Depth", record.Depth);
    ReadAttributeFloat(rigid, "Rotation", record.Rotation);
  }
  ReadChildInt(element, "RenderPriority", record.RenderPriority);
  ReadChildName(element, "Animation", record.Animation);
  const pugi::xml_node simple = element.child("SimpleAnimation");
  if (simple) {
    record.SimpleAnimation = mapped_const_string_ref::Intern(simple.child_value());
    ReadAttributeBool(simple, "PlayOnce", record.PlayOnce);
  }
  ReadChildBool(element, "HoverEffect", record.HoverEffect);
  // Room for the decks already held plus the new ones.
  record.TextureDecks.reserve(record.TextureDecks.size() + CountChildren(element, "TextureDeck"));
  for (pugi::xml_node deck = element.child("TextureDeck"); deck; deck = deck.next_sibling("TextureDeck")) {
    ReadTextureDeck(deck, record.TextureDecks);
  }
}

void TransformInfo::Read(const pugi::xml_node& element, TransformInfo& record) {
  if (!element) return;
  ReadAttributeVector2(element, "Pos", record.Pos);
  ReadAttributeVector2(element, "Scale", record.Scale);
  if (element.attribute("Rot")) {
    const double degrees = XmlReadAttributeFloat(element, "Rot", 0.0f);
    // Degrees become radians by a factor of two pi over 360, so 90 is stored as about 1.5708.
    record.Rotation = static_cast<float>(degrees * (6.2831854820251465 / 360.0));
  }
  ReadAttributeFloat(element, "Depth", record.Depth);
}

}  // namespace qrn
