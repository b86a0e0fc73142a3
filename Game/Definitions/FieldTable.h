#pragma once

// Table-driven reading of definition fields: each entry names where a value sits in the
// definition element (a child's text or an attribute of a child) and which member receives it.
// Absent children and attributes leave the member unchanged, so templates and overrides stay partial.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <typeinfo>
#include <variant>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"

namespace pugi {
class xml_node;
}

namespace qrn {

using Int4 = std::array<int32_t, 4>;

// Turns a keyword or flag-set text into its value.
using KeywordParser = int32_t (*)(const char* text);

struct KeywordValue
{
    const char* Word;
    int32_t Value;
};

// Whole, case-sensitive match; anything else gives the fallback.
int32_t ParseKeyword(const char* text, std::span<const KeywordValue> words, int32_t fallback = 0);
// Words separated by ';' or '|', spaces and tabs around them dropped, values ORed.
int32_t ParseFlagWords(const char* text, std::span<const KeywordValue> words);

// The conversion failure of whole-integer list pieces.
class BadCast : public std::bad_cast
{
public:
    const char* what() const noexcept override { return "bad cast"; }
};

// Replaces the list with one integer or several separated by ';'; every piece must be a whole integer.
void ReadIntegerList(const char* text, std::vector<int32_t>& list);

// False only when the element carries an Inherit attribute that reads false.
bool InheritsList(const pugi::xml_node& listElement);

// The name list <List Inherit=".."><Item>name</Item>...</List>: a false Inherit empties the
// names first, then every item's text is interned and appended.
void XmlReadNameList(const pugi::xml_node& element, const char* list, const char* item,
                     std::vector<mapped_const_string_ref>& names);

// Text of child (or of its attribute); child null means the element itself. Null when absent;
// a present child without text gives "".
const char* FindFieldText(const pugi::xml_node& element, const char* child, const char* attribute);

void ConvertFieldText(const char* text, int32_t& value, KeywordParser keyword);
void ConvertFieldText(const char* text, float& value, KeywordParser keyword);
void ConvertFieldText(const char* text, bool& value, KeywordParser keyword);
void ConvertFieldText(const char* text, mapped_const_string_ref& value, KeywordParser keyword);
void ConvertFieldText(const char* text, fpVector2& value, KeywordParser keyword);
void ConvertFieldText(const char* text, iVector2& value, KeywordParser keyword);
void ConvertFieldText(const char* text, fpRect& value, KeywordParser keyword);
void ConvertFieldText(const char* text, Int4& value, KeywordParser keyword);
void ConvertFieldText(const char* text, Color4& value, KeywordParser keyword);

template <class T>
struct DefinitionField
{
    using Member = std::variant<int32_t T::*, float T::*, bool T::*, mapped_const_string_ref T::*, fpVector2 T::*,
                                iVector2 T::*, fpRect T::*, Int4 T::*, Color4 T::*>;

    const char* Child;     // child of the definition element; null: the element itself
    const char* Attribute; // attribute of that child; null: the child's text
    Member Target;
    KeywordParser Keyword = nullptr; // int members: a vocabulary instead of a number
};

// Reads one value into `value` when its source is present; returns whether it was.
template <class V>
bool ReadField(const pugi::xml_node& element, const char* child, const char* attribute, V& value,
               KeywordParser keyword = nullptr)
{
    const char* text = FindFieldText(element, child, attribute);
    if (!text)
        return false;
    ConvertFieldText(text, value, keyword);
    return true;
}

template <class T, class Target>
void ReadFields(const pugi::xml_node& element, Target& target, std::span<const DefinitionField<T>> fields)
{
    T& object = target;
    for (const DefinitionField<T>& field : fields) {
        const char* text = FindFieldText(element, field.Child, field.Attribute);
        if (!text)
            continue;
        std::visit([&](auto member) { ConvertFieldText(text, object.*member, field.Keyword); }, field.Target);
    }
}

} // namespace qrn
