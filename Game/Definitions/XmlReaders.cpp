/*
 * Turns child elements and attributes into typed values for the definition readers. The functions
 * that take a field by reference either test that the node exists or pass the current value as the
 * default, so absent data changes nothing. The required readers go through XmlGetAttributeRequired
 * instead. SkipSpace and ParseFloatText are the local text helpers.
 */
#include "Game/Definitions/XmlReaders.h"

#include <cctype>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Parse.h"

namespace qrn {
namespace {

// The cast matters because std::isspace is undefined for negative char values. The walk stops at
// the terminator, so blank text yields a pointer to it.
const char* SkipSpace(const char* text) {
  while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text))) ++text;
  return text;
}

float ParseFloatText(const char* text) {
  const char* cursor = SkipSpace(text);
  return static_cast<float>(ParseDouble(cursor));
}

}  // namespace

float XmlReadAttributeFloatRequired(const pugi::xml_node& element, const char* name) {
  return ParseFloatText(XmlGetAttributeRequired(element, name).value());
}

int32_t XmlReadAttributeIntRequired(const pugi::xml_node& element, const char* name) {
  return ParseInt(XmlGetAttributeRequired(element, name).value());
}

const char* XmlChildText(const pugi::xml_node& element, const char* name) {
  return XmlReadChildText(element, name, "");
}

std::string XmlReadAttributeWord(const pugi::xml_node& element, const char* name,
                                 const std::string& defaultValue) {
  const pugi::xml_attribute attribute = element.attribute(name);
  if (!attribute) return defaultValue;
  const char* begin = SkipSpace(attribute.value());
  const char* end = begin;
  while (*end != '\0' && !std::isspace(static_cast<unsigned char>(*end))) ++end;
  // Blank text or a second word gives an empty string: ' fire ' returns 'fire', but 'fire ball'
  // leaves 'ball' after the first word and is refused.
  if (begin == end || *SkipSpace(end) != '\0') return std::string();
  return std::string(begin, end);
}

void ReadChildName(const pugi::xml_node& element, const char* child, mapped_const_string_ref& field) {
  const pugi::xml_node node = element.child(child);
  // A present but empty child sets the empty name, unlike ReadChildString, which keeps the old
  // value.
  if (node) field = mapped_const_string_ref::Intern(node.child_value());
}

void ReadAttributeName(const pugi::xml_node& element, const char* attribute,
                       mapped_const_string_ref& field) {
  const pugi::xml_attribute node = element.attribute(attribute);
  if (node) field = mapped_const_string_ref::Intern(node.value());
}

void ReadChildString(const pugi::xml_node& element, const char* child, std::string& field) {
  // Calling first_child on a missing element's null node gives another null node, so no separate
  // test is needed.
  const pugi::xml_node first = element.child(child).first_child();
  if (first && first.value() != nullptr && first.value()[0] != '\0') field = first.value();
}

void ReadChildFloat(const pugi::xml_node& element, const char* child, float& field) {
  // The current value is the default, so an absent child writes the field back to itself.
  field = XmlReadChildFloat(element, child, field);
}

void ReadChildInt(const pugi::xml_node& element, const char* child, int32_t& field) {
  const pugi::xml_node node = element.child(child);
  // ParseInt runs even on an empty element, so an empty child does not count as absent.
  if (node) field = ParseInt(node.child_value());
}

void ReadChildBool(const pugi::xml_node& element, const char* child, bool& field) {
  const pugi::xml_node node = element.child(child);
  if (node) field = ParseBool(node.child_value());
}

void ReadAttributeFloat(const pugi::xml_node& element, const char* attribute, float& field) {
  field = XmlReadAttributeFloat(element, attribute, field);
}

void ReadAttributeInt(const pugi::xml_node& element, const char* attribute, int32_t& field) {
  field = XmlReadAttributeInt(element, attribute, field);
}

void ReadAttributeBool(const pugi::xml_node& element, const char* attribute, bool& field) {
  field = XmlReadAttributeBool(element, attribute, field);
}

void ReadChildColor4(const pugi::xml_node& element, const char* child, Color4& field) {
  const pugi::xml_node node = element.child(child);
  if (node) field = ParseFloat4(node.child_value());
}

void ReadAttributeColor4(const pugi::xml_node& element, const char* attribute, Color4& field) {
  const pugi::xml_attribute node = element.attribute(attribute);
  if (node) field = ParseFloat4(node.value());
}

void ReadAttributeVector2(const pugi::xml_node& element, const char* attribute, fpVector2& field) {
  const pugi::xml_attribute node = element.attribute(attribute);
  // The attribute is tested first, since ParseVector2 is given no default to fall back on.
  if (node) field = ParseVector2(node.value());
}

}  // namespace qrn
