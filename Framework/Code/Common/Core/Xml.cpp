/*
 * Parses XML held in memory and looks up nodes that have to be there. FileInputDocument takes a
 * buffer, lets pugixml parse it in place and remembers the first element; the document points into
 * that buffer, so both loaders clear the root, then the document, and only then swap the buffer.
 * The free functions at the end work on plain pugixml handles and throw with the node's path when
 * a lookup finds nothing.
 */
#include "Framework/Code/Common/Core/Xml.h"

#include <stdexcept>

#include "Framework/Code/Common/Core/AssertReleaseError.h"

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

} // namespace

FileInputDocument::FileInputDocument() = default;

FileInputDocument::~FileInputDocument()
{
    // The document points into the bytes: free it before they go.
    document_.reset();
    root_ = pugi::xml_node();
}

void FileInputDocument::LoadFromFileBytes(const std::string& fileName, ByteArray bytes, std::size_t count)
{
    // Checked before any member changes, so a document loaded earlier is still intact at this
    // point.
    if (count == 0 || !bytes)
        ThrowAssertReleaseError(("Could not read file " + fileName).c_str());
    root_ = pugi::xml_node();
    document_.reset();
    bytes_ = std::move(bytes);
    const pugi::xml_parse_result result =
        document_.load_buffer_inplace(bytes_.get(), count, pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        // The result carries its own status and offset, so the message can still be built after
        // the reset.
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
    // A null array gets length zero whatever count says, and so takes the same path as an empty
    // buffer.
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

} // namespace Xml

pugi::xml_node XmlGetChildRequired(pugi::xml_node node, const char* name)
{
    // A null node has no children, so passing one ends in the exception too.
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
    // A query can match an attribute, and then node() is null; only when both are null was nothing
    // found.
    const pugi::xpath_node result = node.select_node(query);
    if (!result.node() && !result.attribute())
        throw std::runtime_error(std::string("Missing result for xpath: ") + query + " from node " +
                                 Xml::NodePath(node));
    return result;
}

} // namespace qrn
