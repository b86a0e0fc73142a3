/*
 * Finds the text of an XML field and converts it to a typed value. SourceText picks the string
 * from an attribute or from an element's content, and a null result means the field is absent;
 * FindFieldText calls it with a default rule. The ConvertFieldText overloads then parse, intern or
 * copy the string, chosen by the type of the output argument. Integer lists take a separate path
 * through ParseWholeInteger, which throws BadCast on a malformed piece.
 */
#include "Framework/Code/Common/Core/FieldTable.h"

#include "Framework/Code/Common/Core/ContentWarning.h"

#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Core/ParseSafe.h"
#include "Framework/Code/Common/Core/Xml.h"

namespace qrn {

namespace {

// First PCDATA or CDATA child; null when there is none.
pugi::xml_node TextNode(const pugi::xml_node& element)
{
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return child;
    }
    return pugi::xml_node();
}

} // namespace

// Accepts an optional sign and then digits to the end of the text, so "+7" gives 7 while " 7" and
// "7x" throw.
int32_t ParseWholeInteger(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        negative = text[i++] == '-';
    // Catches both empty text and a lone sign.
    if (i == text.size())
        throw BadCast();
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            throw BadCast();
        value = value * 10 + (text[i] - '0');
        // Allows one past INT32_MAX so that "-2147483648" can still be negated below. Checking
        // after each digit also keeps the 64-bit value from overflowing on long input.
        if (value > int64_t(INT32_MAX) + 1)
            throw BadCast();
    }
    value = negative ? -value : value;
    // Only an unsigned or '+' 2147483648 can still fail here.
    if (value > INT32_MAX)
        throw BadCast();
    return int32_t(value);
}

// Every piece must be a number, so "1;2;" throws on the empty piece after the last separator, as
// does empty text. Values appended before the throw stay in the list.
void AppendIntegerList(std::string_view text, std::string_view separators, std::vector<int32_t>& list)
{
    for (;;) {
        const size_t end = text.find_first_of(separators);
        list.push_back(ParseWholeInteger(text.substr(0, end)));
        if (end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

void ReadIntegerList(const char* text, std::vector<int32_t>& list)
{
    list.clear();
    AppendIntegerList(text, ";", list);
}

// A list element without the attribute inherits; only a value that parses as false turns it off.
bool InheritsList(const pugi::xml_node& listElement)
{
    pugi::xml_attribute inherit = listElement.attribute("Inherit");
    return !inherit || ParseBool(inherit.value());
}

const char* FindFieldText(const pugi::xml_node& element, const char* child, const char* attribute)
{
    return field_detail::SourceText(element, child, attribute, FieldRule{}, field_detail::TextKind::Text);
}

void ConvertFieldText(const char* text, int32_t& value)
{
    value = ParseInt(text);
}

void ConvertFieldText(const char* text, float& value)
{
    value = ParseFloat(text);
}

void ConvertFieldText(const char* text, bool& value)
{
    value = ParseBool(text);
}

void ConvertFieldText(const char* text, mapped_const_string_ref& value)
{
    value = mapped_const_string_ref::Intern(text);
}

void ConvertFieldText(const char* text, const_string_ref& value)
{
    value = mapped_const_string_ref::Intern(text);
}

void ConvertFieldText(const char* text, std::string& value)
{
    value = text;
}

void ConvertFieldText(const char* text, const char*& value)
{
    // Keeps the pointer without copying, so value is valid only as long as the buffer behind text.
    value = text;
}

void ConvertFieldText(const char* text, fpVector2& value)
{
    value = ParseVector2(text);
}

void ConvertFieldText(const char* text, iVector2& value)
{
    value = ParseIVector2(text);
}

void ConvertFieldText(const char* text, fpRect& value)
{
    value = ParseRect(text);
}

void ConvertFieldText(const char* text, Int4& value)
{
    value = ParseInt4(text);
}

void ConvertFieldText(const char* text, Color4& value)
{
    value = ParseFloat4(text);
}

void ConvertFieldText(const char* text, PackedColor& value)
{
    value = ParseColorBytes(text);
}

void ConvertFieldText(const char* text, Color3& value)
{
    value = ParseSafe::Parse(const_string_range(text), Color3{0.0f, 0.0f, 0.0f});
}

namespace field_detail {

const char* SourceText(const pugi::xml_node& element, const char* child, const char* attribute, const FieldRule& rule,
                       TextKind kind)
{
    pugi::xml_node source = element;
    if (child)
        source = rule.Required ? XmlGetChildRequired(element, child) : element.child(child);
    if (!source)
        return nullptr;
    if (attribute) {
        const pugi::xml_attribute value =
            rule.Required ? XmlGetAttributeRequired(source, attribute) : source.attribute(attribute);
        return value ? value.value() : nullptr;
    }
    // The kinds differ in what counts as absent. Text gives "" when there is no text. TextNode
    // gives null then, unless the rule is Required, but accepts an empty CDATA. FirstNode looks at
    // the first child alone, so for <a><b/>5</a> it finds nothing where TextNode finds "5".
    switch (kind) {
    case TextKind::Text:
        return source.child_value();
    case TextKind::TextNode: {
        const pugi::xml_node text = TextNode(source);
        return text ? text.value() : rule.Required ? "" : nullptr;
    }
    case TextKind::FirstNode: {
        const char* value = source.first_child().value();
        return *value ? value : rule.Required ? "" : nullptr;
    }
    }
    return nullptr;
}

void WarnUnknownWord(const char* child, const char* attribute, std::string_view word, const char* readAs)
{
    std::string field;
    if (child != nullptr)
        field = child;
    // Child "Size" with attribute "Unit" is reported as "Size.Unit"; an attribute alone gets no
    // dot.
    if (attribute != nullptr)
        field += field.empty() ? attribute : std::string(".") + attribute;
    std::string line = field + " '" + std::string(word) + "' is no known word";
    if (readAs == nullptr)
        line += " and adds nothing";
    else if (*readAs != '\0')
        line += std::string(", read as '") + readAs + "'";
    WarnContent(line);
}

// Trims the text to its single word: " Linear " gives "Linear", while blank text and "a b" both
// give an empty view. The result points into text and must not outlive it.
std::string_view OneWordOf(std::string_view text)
{
    const auto isSpace = [](char c) { return IsParseSpace(c); };
    size_t begin = 0;
    while (begin < text.size() && isSpace(text[begin]))
        ++begin;
    size_t end = begin;
    while (end < text.size() && !isSpace(text[end]))
        ++end;
    size_t rest = end;
    while (rest < text.size() && isSpace(text[rest]))
        ++rest;
    if (begin == end || rest != text.size())
        return {};
    return text.substr(begin, end - begin);
}

} // namespace field_detail

} // namespace qrn
