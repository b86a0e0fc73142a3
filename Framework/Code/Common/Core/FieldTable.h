#pragma once

// The one reader of definition fields. A row names where a member's text sits in a definition
// element (the text of a child, an attribute of a child, or an attribute of the element itself) and
// the member converts it by the one rule of its type. A member whose text is absent keeps its value,
// so templates and overrides stay partial. Single reads (ReadField) and required reads
// (RequiredField) follow the same rules as rows.
//
//   const FieldRow<Pointer> kFields[] = {
//       Field<&Pointer::Arrow>("Arrow"),                  // the child's text
//       Field<&Pointer::BounceAmount>("Arrow", "Bounce"), // an attribute of the child
//       Field<&Pointer::Kind>(nullptr, "Kind"),           // an attribute of the element
//       List<&Pointer::Targets>("Targets", "Target"),     // <Targets Inherit=".."><Target>..</Target></Targets>
//   };
//   ReadFields(element, *this, kFields);

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/StringRef.h"
#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

using Int4 = std::array<int32_t, 4>;

// The conversion failure of whole-integer pieces.
class BadCast : public std::bad_cast
{
public:
    const char* what() const noexcept override { return "bad cast"; }
};

// Optional sign, then one or more decimal digits, nothing else; BadCast otherwise.
int32_t ParseWholeInteger(std::string_view text);
// Every separator ends a piece, so adjacent ones make an empty piece, which fails. Appends.
void AppendIntegerList(std::string_view text, std::string_view separators, std::vector<int32_t>& list);
// Replaces the list with one whole integer or several separated by ';'.
void ReadIntegerList(const char* text, std::vector<int32_t>& list);

// False only when the element carries an Inherit attribute that reads false.
bool InheritsList(const pugi::xml_node& listElement);

// Text of child (or of its attribute); child null means the element itself. Null when absent;
// a present child without text gives "".
const char* FindFieldText(const pugi::xml_node& element, const char* child, const char* attribute);

// The conversion of a present text, one rule per type.
void ConvertFieldText(const char* text, int32_t& value);                 // ParseInt
void ConvertFieldText(const char* text, float& value);                   // ParseFloat
void ConvertFieldText(const char* text, bool& value);                    // ParseBool
void ConvertFieldText(const char* text, mapped_const_string_ref& value); // interned
void ConvertFieldText(const char* text, const_string_ref& value);        // interned
void ConvertFieldText(const char* text, std::string& value);
void ConvertFieldText(const char* text, const char*& value); // points into the document
void ConvertFieldText(const char* text, fpVector2& value);   // two numbers, the number-separator rule
void ConvertFieldText(const char* text, iVector2& value);
void ConvertFieldText(const char* text, fpRect& value); // x, y, width, height
void ConvertFieldText(const char* text, Int4& value);
void ConvertFieldText(const char* text, Color4& value);      // red, green, blue, alpha
void ConvertFieldText(const char* text, PackedColor& value); // four integers kept to their low 8 bits
void ConvertFieldText(const char* text, Color3& value);      // three numbers and nothing after; else black

// A word vocabulary takes a whole word (anything else gives the value 0); a flag set ORs the words of
// a ';' or '|' list.
template <Vocabulary E>
void ConvertFieldText(const char* text, E& value)
{
    if constexpr (FlagVocabulary<E>)
        value = ParseFlagWords<E>(text);
    else
        value = ParseWord<E>(text);
}

// What a row does with unknown words of a vocabulary.
enum class UnknownWord : uint8_t
{
    Zero,      // the value 0
    Otherwise, // the row's Otherwise value
    Keep,      // the member keeps its value
};

struct FieldRule
{
    bool Required = false;      // an absent child or attribute throws "Missing node: " / "Missing attribute: "
    bool OneWord = false;       // attribute value trimmed; blank, or more than one word, reads as ""
    bool NonEmpty = false;      // owned strings: the value of the child's first node, kept when empty
    bool IgnoreInherit = false; // lists: appended whatever the list's Inherit says
    UnknownWord Unknown = UnknownWord::Zero;
    int64_t Otherwise = 0;
};

template <class T>
struct FieldRow
{
    using Reader = void (*)(const pugi::xml_node& element, const FieldRow& row, T& object);

    const char* Child = nullptr;     // child of the element; null: the element itself
    const char* Attribute = nullptr; // attribute of that child; null: its text
    const char* Item = nullptr;      // lists and maps: the entry elements
    const char* Key = nullptr;       // maps: the attribute holding an entry's key
    Reader Read = nullptr;
    FieldRule Rule{};

    constexpr FieldRow Required() const
    {
        return With([](FieldRule& rule) { rule.Required = true; });
    }
    constexpr FieldRow OneWord() const
    {
        return With([](FieldRule& rule) { rule.OneWord = true; });
    }
    constexpr FieldRow NonEmpty() const
    {
        return With([](FieldRule& rule) { rule.NonEmpty = true; });
    }
    constexpr FieldRow IgnoreInherit() const
    {
        return With([](FieldRule& rule) { rule.IgnoreInherit = true; });
    }
    constexpr FieldRow KeepUnknown() const
    {
        return With([](FieldRule& rule) { rule.Unknown = UnknownWord::Keep; });
    }
    template <Vocabulary E>
    constexpr FieldRow Otherwise(E value) const
    {
        FieldRow row = *this;
        row.Rule.Unknown = UnknownWord::Otherwise;
        row.Rule.Otherwise = int64_t(ToNumber(value));
        return row;
    }

private:
    template <class F>
    constexpr FieldRow With(F change) const
    {
        FieldRow row = *this;
        change(row.Rule);
        return row;
    }
};

namespace field_detail {

template <class M>
struct MemberOf;

template <class C, class V>
struct MemberOf<V C::*>
{
    using Class = C;
    using Value = V;
};

template <auto Member>
using ClassOf = typename MemberOf<decltype(Member)>::Class;
template <auto Member>
using ValueOf = typename MemberOf<decltype(Member)>::Value;

template <class V>
struct IsVector : std::false_type
{};
template <class V>
struct IsVector<std::vector<V>> : std::true_type
{};

// How the text of a source is found: the child's text, its first text node (absent without one),
// or the value of its first node (absent when empty).
enum class TextKind : uint8_t
{
    Text,
    TextNode,
    FirstNode,
};

const char* SourceText(const pugi::xml_node& element, const char* child, const char* attribute, const FieldRule& rule,
                       TextKind kind);

// The one word of a text (spaces around dropped); "" when it is blank or holds more words.
std::string_view OneWordOf(std::string_view text);

template <class V>
constexpr TextKind KindOf(const FieldRule& rule)
{
    if constexpr (std::is_same_v<V, const char*>)
        return TextKind::TextNode;
    else if constexpr (std::is_same_v<V, std::string>)
        return rule.NonEmpty ? TextKind::FirstNode : TextKind::Text;
    else
        return TextKind::Text;
}

// The content warning of a word the vocabulary does not hold, naming the field and what it reads as.
void WarnUnknownWord(const char* child, const char* attribute, std::string_view word, const char* readAs);

// The first piece of a flag list that is no word of the vocabulary; none when every piece is one.
template <FlagVocabulary E>
std::optional<std::string_view> FirstUnknownFlag(std::string_view text)
{
    for (;;) {
        const std::size_t end = text.find_first_of(";|");
        std::string_view piece = text.substr(0, end);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
            piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t'))
            piece.remove_suffix(1);
        if (!piece.empty() && !FindWord<E>(piece))
            return piece;
        if (end == std::string_view::npos)
            return std::nullopt;
        text.remove_prefix(end + 1);
    }
}

template <Vocabulary E>
void ConvertWord(std::string_view text, const FieldRule& rule, E& value, const char* child = nullptr,
                 const char* attribute = nullptr)
{
    if (rule.OneWord)
        text = OneWordOf(text);
    if constexpr (FlagVocabulary<E>) {
        value = ParseFlagWords<E>(text);
        if (const std::optional<std::string_view> unknown = FirstUnknownFlag<E>(text))
            WarnUnknownWord(child, attribute, *unknown, nullptr);
    } else if (const std::optional<E> word = FindWord<E>(text)) {
        value = *word;
    } else {
        if (rule.Unknown == UnknownWord::Zero)
            value = E{};
        else if (rule.Unknown == UnknownWord::Otherwise)
            value = static_cast<E>(rule.Otherwise);
        // A blank text is how content asks for the default; any other text is a fault.
        if (text.find_first_not_of(" \t\r\n") != std::string_view::npos)
            WarnUnknownWord(child, attribute, text, WordOf(value));
    }
}

template <class V>
bool ReadValue(const pugi::xml_node& element, const char* child, const char* attribute, const FieldRule& rule, V& value)
{
    const char* text = SourceText(element, child, attribute, rule, KindOf<V>(rule));
    if (!text)
        return false;
    if constexpr (Vocabulary<V>)
        ConvertWord(text, rule, value, child, attribute);
    else
        ConvertFieldText(text, value);
    return true;
}

template <auto Member, auto Parse>
void ReadMember(const pugi::xml_node& element, const FieldRow<ClassOf<Member>>& row, ClassOf<Member>& object)
{
    using V = ValueOf<Member>;
    if constexpr (std::is_same_v<decltype(Parse), std::nullptr_t>) {
        ReadValue(element, row.Child, row.Attribute, row.Rule, object.*Member);
    } else {
        const char* text = SourceText(element, row.Child, row.Attribute, row.Rule, KindOf<V>(row.Rule));
        if (!text)
            return;
        if (row.Rule.OneWord)
            object.*Member = Parse(std::string(OneWordOf(text)).c_str());
        else
            object.*Member = Parse(text);
    }
}

template <auto Member>
void ReadList(const pugi::xml_node& element, const FieldRow<ClassOf<Member>>& row, ClassOf<Member>& object)
{
    auto& list = object.*Member;
    const pugi::xml_node listElement = element.child(row.Child);
    if (!listElement)
        return;
    if (!row.Rule.IgnoreInherit && !InheritsList(listElement))
        list.clear();
    if constexpr (IsVector<ValueOf<Member>>::value) {
        size_t count = 0;
        for (const pugi::xml_node item : listElement.children(row.Item)) {
            (void)item;
            ++count;
        }
        list.reserve(list.size() + count);
    }
    for (const pugi::xml_node item : listElement.children(row.Item)) {
        typename ValueOf<Member>::value_type value{};
        ConvertFieldText(item.child_value(), value);
        if constexpr (IsVector<ValueOf<Member>>::value)
            list.push_back(std::move(value));
        else
            list.insert(std::move(value));
    }
}

template <auto Member>
void ReadIntegers(const pugi::xml_node& element, const FieldRow<ClassOf<Member>>& row, ClassOf<Member>& object)
{
    if (const pugi::xml_node child = element.child(row.Child))
        ReadIntegerList(child.child_value(), object.*Member);
}

template <auto Member>
void ReadMap(const pugi::xml_node& element, const FieldRow<ClassOf<Member>>& row, ClassOf<Member>& object)
{
    using Map = ValueOf<Member>;
    auto& map = object.*Member;
    const pugi::xml_node listElement = element.child(row.Child);
    if (!listElement)
        return;
    if (!InheritsList(listElement))
        map.clear();
    for (const pugi::xml_node entry : listElement.children(row.Item)) {
        const char* keyText = entry.attribute(row.Key).value();
        if (*keyText == '\0')
            continue;
        typename Map::key_type key{};
        ConvertFieldText(keyText, key);
        if constexpr (IsVector<typename Map::mapped_type>::value) {
            typename Map::mapped_type::value_type value{};
            ConvertFieldText(entry.child_value(), value);
            map[key].push_back(std::move(value));
        } else {
            typename Map::mapped_type value{};
            ConvertFieldText(entry.child_value(), value);
            map[key] = std::move(value);
        }
    }
}

template <auto Member>
void ReadFlagAttributes(const pugi::xml_node& element, const FieldRow<ClassOf<Member>>& row, ClassOf<Member>& object)
{
    using E = ValueOf<Member>;
    const pugi::xml_node source = row.Child ? element.child(row.Child) : element;
    for (const VocabularyWord<E>& word : VocabularyWords(E{})) {
        if (!word.Word)
            continue;
        bool on = false;
        if (ReadValue(source, nullptr, word.Word, FieldRule{}, on)) {
            if (on)
                object.*Member |= word.Value;
            else
                object.*Member &= ~word.Value;
        }
    }
}

} // namespace field_detail

// One member from the child's text, an attribute of the child, or (child null) an attribute of the
// element. Parse, when given, converts the text instead of the member type's rule.
template <auto Member, auto Parse = nullptr>
constexpr FieldRow<field_detail::ClassOf<Member>> Field(const char* child, const char* attribute = nullptr)
{
    return {child, attribute, nullptr, nullptr, &field_detail::ReadMember<Member, Parse>};
}

// <List Inherit=".."><Item>text</Item>...</List>: a false Inherit empties the vector (or set) first,
// then every item's text is converted and added in document order.
template <auto Member>
constexpr FieldRow<field_detail::ClassOf<Member>> List(const char* list, const char* item)
{
    return {list, nullptr, item, nullptr, &field_detail::ReadList<Member>};
}

// The child's text as whole integers separated by ';', replacing the vector.
template <auto Member>
constexpr FieldRow<field_detail::ClassOf<Member>> IntegerList(const char* child)
{
    return {child, nullptr, nullptr, nullptr, &field_detail::ReadIntegers<Member>};
}

// <Map Inherit=".."><Entry Key="k">text</Entry>...</Map>: a false Inherit empties the map first; an
// entry without key is skipped; the text replaces the key's value, or is appended to its vector.
template <auto Member>
constexpr FieldRow<field_detail::ClassOf<Member>> Map(const char* map, const char* entry, const char* key)
{
    return {map, nullptr, entry, key, &field_detail::ReadMap<Member>};
}

// Every word of the member's flag set is a bool attribute of the child (null: the element) that sets
// or clears its bits; absent attributes change nothing.
template <auto Member>
constexpr FieldRow<field_detail::ClassOf<Member>> FlagAttributes(const char* child = nullptr)
{
    return {child, nullptr, nullptr, nullptr, &field_detail::ReadFlagAttributes<Member>};
}

template <class T, class Target>
void ReadFields(const pugi::xml_node& element, Target& target, std::span<const FieldRow<T>> rows)
{
    T& object = target;
    for (const FieldRow<T>& row : rows)
        row.Read(element, row, object);
}

template <class T, class Target, size_t N>
void ReadFields(const pugi::xml_node& element, Target& target, const FieldRow<T> (&rows)[N])
{
    ReadFields<T>(element, target, std::span<const FieldRow<T>>(rows));
}

// Reads one value into `value` when its source is present; returns whether it was.
template <class V>
bool ReadField(const pugi::xml_node& element, const char* child, const char* attribute, V& value)
{
    return field_detail::ReadValue(element, child, attribute, FieldRule{}, value);
}

// The value of a source that must be present: "Missing node: " + path for an absent child,
// "Missing attribute: " + path for an absent attribute (std::runtime_error).
template <class V>
V RequiredField(const pugi::xml_node& element, const char* child, const char* attribute)
{
    FieldRule rule;
    rule.Required = true;
    V value{};
    field_detail::ReadValue(element, child, attribute, rule, value);
    return value;
}

} // namespace qrn
