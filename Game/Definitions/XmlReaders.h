#pragma once
// Read helpers of the game's definition readers. Optional readers keep the
// caller's value when the child or attribute is absent, so templates and
// overrides may be partial; required ones throw the "Missing ..." errors.
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Xml.h"

namespace qrn {

struct Color4;
struct fpVector2;

// Required attribute as a float; "Missing attribute: <path>/@<name>" when absent.
float XmlReadAttributeFloatRequired(const pugi::xml_node& element, const char* name);
// Required attribute read with the integer rule.
int32_t XmlReadAttributeIntRequired(const pugi::xml_node& element, const char* name);
// Text of a child (its first text or CDATA node); empty when either is absent.
const char* XmlChildText(const pugi::xml_node& element, const char* name);
// An attribute as one word: the default when absent; empty when blank or when
// it holds more than one word.
std::string XmlReadAttributeWord(const pugi::xml_node& element, const char* name,
                                 const std::string& defaultValue);

// The readers below change the field only when the child or attribute exists.

// Interned text of a child ("" when it has no text).
void ReadChildName(const pugi::xml_node& element, const char* child, mapped_const_string_ref& field);
// Interned value of an attribute.
void ReadAttributeName(const pugi::xml_node& element, const char* attribute,
                       mapped_const_string_ref& field);
// Value of the child's first child node, when it has one with a value.
void ReadChildString(const pugi::xml_node& element, const char* child, std::string& field);
void ReadChildFloat(const pugi::xml_node& element, const char* child, float& field);
void ReadChildInt(const pugi::xml_node& element, const char* child, int32_t& field);
void ReadChildBool(const pugi::xml_node& element, const char* child, bool& field);
void ReadAttributeFloat(const pugi::xml_node& element, const char* attribute, float& field);
void ReadAttributeInt(const pugi::xml_node& element, const char* attribute, int32_t& field);
void ReadAttributeBool(const pugi::xml_node& element, const char* attribute, bool& field);
// Four numbers split by the number-separator rule (red, green, blue, alpha).
void ReadChildColor4(const pugi::xml_node& element, const char* child, Color4& field);
void ReadAttributeColor4(const pugi::xml_node& element, const char* attribute, Color4& field);
// Two numbers split by the number-separator rule.
void ReadAttributeVector2(const pugi::xml_node& element, const char* attribute, fpVector2& field);

}  // namespace qrn
