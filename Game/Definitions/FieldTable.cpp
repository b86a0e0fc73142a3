/*
 * Turns XML text into typed definition members. FindFieldText locates the text, and the
 * ConvertFieldText overload chosen by the member's type converts it, which lets one field table
 * serve many types. Keyword, flag and integer-list parsers cover values with their own syntax.
 * Unknown keywords fall back quietly, while a malformed integer-list piece throws BadCast.
 */
#include "Game/Definitions/FieldTable.h"

#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Parse.h"

namespace qrn {

namespace {

bool IsSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// Whole integer: optional sign, then one or more decimal digits, nothing else.
int32_t ConvertWholeInteger(const char* begin, const char* end)
{
    const char* p = begin;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end)
        throw BadCast();
    int64_t value = 0;
    for (; p != end; ++p) {
        if (*p < '0' || *p > '9')
            throw BadCast();
        value = value * 10 + (*p - '0');
        // Checking after every digit keeps the 64-bit value from overflowing on long input. The
        // limit is one above INT32_MAX so that -2147483648 gets through; the positive 2147483648
        // is rejected after the sign is applied.
        if (value > int64_t(INT32_MAX) + 1)
            throw BadCast();
    }
    value = negative ? -value : value;
    if (value > INT32_MAX)
        throw BadCast();
    return int32_t(value);
}

} // namespace

int32_t ParseKeyword(const char* text, std::span<const KeywordValue> words, int32_t fallback)
{
    for (const KeywordValue& word : words)
        if (!std::strcmp(text, word.Word))
            return word.Value;
    return fallback;
}

int32_t ParseFlagWords(const char* text, std::span<const KeywordValue> words)
{
    int32_t flags = 0;
    const char* p = text;
    for (;;) {
        const char* end = p + std::strcspn(p, ";|");
        const char* first = p;
        const char* last = end;
        while (first < last && IsSpaceOrTab(*first))
            ++first;
        while (last > first && IsSpaceOrTab(last[-1]))
            --last;
        // Equal length is required, so "cover" cannot match the start of "cover_soft". An empty or
        // unknown piece adds no bits: with actor 1 and ladder 8, "actor; ladder|foo" gives 9.
        const size_t length = size_t(last - first);
        for (const KeywordValue& word : words) {
            if (std::strlen(word.Word) == length && !std::memcmp(word.Word, first, length)) {
                flags |= word.Value;
                break;
            }
        }
        if (*end == '\0')
            return flags;
        p = end + 1;
    }
}

void ReadIntegerList(const char* text, std::vector<int32_t>& list)
{
    // Cleared before parsing, so a bad piece leaves the list holding just the values read before
    // it.
    list.clear();
    const char* p = text;
    for (;;) {
        const char* end = std::strchr(p, ';');
        if (!end)
            end = p + std::strlen(p);
        // Every ';' starts another piece, so "5;" and "" both throw on an empty piece, and "1; 2"
        // throws on the space.
        list.push_back(ConvertWholeInteger(p, end));
        if (*end == '\0')
            return;
        p = end + 1;
    }
}

bool InheritsList(const pugi::xml_node& listElement)
{
    pugi::xml_attribute inherit = listElement.attribute("Inherit");
    return !inherit || ParseBool(inherit.value());
}

void XmlReadNameList(const pugi::xml_node& element, const char* list, const char* item,
                     std::vector<mapped_const_string_ref>& names)
{
    pugi::xml_node listElement = element.child(list);
    if (!listElement)
        return;
    if (!InheritsList(listElement))
        names.clear();
    // Counted first so that the names can be reserved in one step; duplicates are kept, after any
    // inherited names.
    size_t count = 0;
    for (pugi::xml_node entry : listElement.children(item)) {
        (void)entry;
        ++count;
    }
    names.reserve(names.size() + count);
    for (pugi::xml_node entry : listElement.children(item))
        names.push_back(mapped_const_string_ref::Intern(entry.child_value()));
}

// Null means the source is absent and the member should stay as it is. An attribute that is
// present but empty gives "", which callers still convert.
const char* FindFieldText(const pugi::xml_node& element, const char* child, const char* attribute)
{
    pugi::xml_node source = child ? element.child(child) : element;
    if (!source)
        return nullptr;
    if (!attribute)
        return source.child_value();
    pugi::xml_attribute value = source.attribute(attribute);
    return value ? value.value() : nullptr;
}

void ConvertFieldText(const char* text, int32_t& value, KeywordParser keyword)
{
    // This is the one overload that uses the keyword parser; the others ignore it, so setting one
    // on a field of another type has no effect.
    value = keyword ? keyword(text) : ParseInt(text);
}

void ConvertFieldText(const char* text, float& value, KeywordParser)
{
    while (IsParseSpace(*text))
        ++text;
    value = float(ParseDouble(text));
}

void ConvertFieldText(const char* text, bool& value, KeywordParser)
{
    value = ParseBool(text);
}

void ConvertFieldText(const char* text, mapped_const_string_ref& value, KeywordParser)
{
    value = mapped_const_string_ref::Intern(text);
}

void ConvertFieldText(const char* text, fpVector2& value, KeywordParser)
{
    value = ParseVector2(text);
}

void ConvertFieldText(const char* text, iVector2& value, KeywordParser)
{
    value = ParseIVector2(text);
}

void ConvertFieldText(const char* text, fpRect& value, KeywordParser)
{
    value = ParseRect(text);
}

void ConvertFieldText(const char* text, Int4& value, KeywordParser)
{
    value = ParseInt4(text);
}

void ConvertFieldText(const char* text, Color4& value, KeywordParser)
{
    value = ParseFloat4(text);
}

} // namespace qrn
