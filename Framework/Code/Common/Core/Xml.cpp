#include "Framework/Code/Common/Core/Xml.h"

#include <stdexcept>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Parse.h"

namespace qrn {

namespace Xml {

namespace {

// Every status, also those added after the first fourteen, is worded by the
// parser itself, so a document without an element reads
// "No document element found" rather than an unexplained error.
std::string ParseFailure(const pugi::xml_parse_result& result)
{
    return std::string(result.description()) + " (around char " +
           std::to_string(static_cast<long long>(result.offset)) + ")";
}

}  // namespace

FileInputDocument::FileInputDocument() = default;

FileInputDocument::~FileInputDocument()
{
    // The document points into the bytes: free it before they go.
    document_.reset();
    root_ = pugi::xml_node();
}

void FileInputDocument::LoadFromFileBytes(const std::string& fileName, ByteArray bytes, std::size_t count)
{
    if (count == 0 || !bytes)
        ThrowAssertReleaseError(("Could not read file " + fileName).c_str());
    root_ = pugi::xml_node();
    document_.reset();
    bytes_ = std::move(bytes);
    const pugi::xml_parse_result result =
        document_.load_buffer_inplace(bytes_.get(), count, pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        document_.reset();
        ThrowAssertReleaseError(("Could not parse '" + fileName + "': " + ParseFailure(result)).c_str());
    }
    root_ = document_.first_child();
    while (root_ && root_.type() != pugi::node_element)
        root_ = root_.next_sibling();
}

void FileInputDocument::LoadFromMemory(ByteArray bytes, std::size_t count)
{
    root_ = pugi::xml_node();
    document_.reset();
    bytes_ = std::move(bytes);
    const pugi::xml_parse_result result =
        document_.load_buffer_inplace(bytes_.get(), bytes_ ? count : 0, pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        document_.reset();
        ThrowAssertReleaseError(("Could not parse xml data: " + ParseFailure(result)).c_str());
    }
    root_ = document_.first_child();
    while (root_ && root_.type() != pugi::node_element)
        root_ = root_.next_sibling();
}

std::string NodePath(pugi::xml_node node)
{
    return node.path('/');
}

}  // namespace Xml

namespace {

// First PCDATA or CDATA child; null when there is none.
pugi::xml_node TextNode(pugi::xml_node element)
{
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return child;
    }
    return pugi::xml_node();
}

const char* TextOrEmpty(pugi::xml_node element)
{
    const pugi::xml_node text = TextNode(element);
    return text ? text.value() : "";
}

float ParseFloatText(const char* text)
{
    while (IsParseSpace(*text))
        ++text;
    return static_cast<float>(ParseDouble(text));
}

}  // namespace

pugi::xml_node XmlGetChildRequired(pugi::xml_node node, const char* name)
{
    const pugi::xml_node child = node.child(name);
    if (!child)
        throw std::runtime_error("Missing node: " + Xml::NodePath(node) + "/" + name);
    return child;
}

pugi::xml_attribute XmlGetAttributeRequired(pugi::xml_node node, const char* name)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        throw std::runtime_error("Missing attribute: " + Xml::NodePath(node) + "/@" + name);
    return attribute;
}

pugi::xpath_node XmlSelectNodeRequired(pugi::xml_node node, const char* query)
{
    const pugi::xpath_node result = node.select_node(query);
    if (!result.node() && !result.attribute())
        throw std::runtime_error(std::string("Missing result for xpath: ") + query + " from node " +
                                 Xml::NodePath(node));
    return result;
}

std::string XmlReadChildTextRequired(pugi::xml_node node, const char* name)
{
    return TextOrEmpty(XmlGetChildRequired(node, name));
}

int XmlReadChildIntRequired(pugi::xml_node node, const char* name)
{
    return ParseInt(TextOrEmpty(XmlGetChildRequired(node, name)));
}

std::string XmlReadAttributeString(pugi::xml_node node, const char* name)
{
    return XmlGetAttributeRequired(node, name).value();
}

const char* XmlReadAttributeText(pugi::xml_node node, const char* name)
{
    const char* value = XmlGetAttributeRequired(node, name).value();
    return value ? value : "";
}

const char* XmlReadChildText(pugi::xml_node node, const char* name, const char* defaultValue)
{
    const pugi::xml_node text = TextNode(node.child(name));
    return text ? text.value() : defaultValue;
}

const char* XmlReadAttributeTextOr(pugi::xml_node node, const char* name, const char* defaultValue)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return defaultValue;
    const char* value = attribute.value();
    return value ? value : "";
}

mapped_const_string_ref XmlReadAttributeRef(pugi::xml_node node, const char* name,
                                            const mapped_const_string_ref& defaultValue)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return defaultValue;
    const char* value = attribute.value();
    return mapped_const_string_ref::Intern(value ? value : "");
}

const_string_ref XmlReadAttributeRef(pugi::xml_node node, const char* name, const_string_ref defaultValue)
{
    if (!node.attribute(name))
        return defaultValue;
    return XmlReadAttributeRef(node, name, mapped_const_string_ref());
}

bool XmlReadAttributeBool(pugi::xml_node node, const char* name, bool defaultValue)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? ParseBool(attribute.value()) : defaultValue;
}

int XmlReadAttributeInt(pugi::xml_node node, const char* name, int defaultValue)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? ParseInt(attribute.value()) : defaultValue;
}

float XmlReadAttributeFloat(pugi::xml_node node, const char* name, float defaultValue)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? ParseFloatText(attribute.value()) : defaultValue;
}

float XmlReadChildFloat(pugi::xml_node node, const char* name, float defaultValue)
{
    const pugi::xml_node child = node.child(name);
    return child ? ParseFloatText(TextOrEmpty(child)) : defaultValue;
}

fpVector2 XmlReadChildVector2(pugi::xml_node node, const char* name, const fpVector2& defaultValue)
{
    const pugi::xml_node child = node.child(name);
    return child ? ParseVector2(TextOrEmpty(child)) : defaultValue;
}

}  // namespace qrn
