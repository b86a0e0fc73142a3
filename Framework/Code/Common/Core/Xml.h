#pragma once
// XML documents parsed in place over a file's own bytes, and the required
// lookups that throw std::runtime_error naming the node path.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

namespace qrn {

namespace Xml {

// A whole file's bytes; the parsed document points into them.
using ByteArray = std::shared_ptr<std::uint8_t[]>;

class FileInputDocument
{
public:
    // Reading a file through the file layer is the services library's
    // (Xml::FileDocument in Services/Files/XmlFileInput.h).
    FileInputDocument();
    ~FileInputDocument();
    FileInputDocument(const FileInputDocument&) = delete;
    FileInputDocument& operator=(const FileInputDocument&) = delete;

    // Parses bytes already read from the named file: zero bytes fail with
    // "Could not read file ", a parse failure names the file.
    void LoadFromFileBytes(const std::string& fileName, ByteArray bytes, std::size_t count);
    // Parses bytes that come from no file (descrambled data).
    void LoadFromMemory(ByteArray bytes, std::size_t count);

    // First element child of the document; null when there is none.
    pugi::xml_node Root() const { return root_; }
    const pugi::xml_document& Document() const { return document_; }

private:
    // Declared first so the document, which points into them, goes first.
    ByteArray bytes_;
    pugi::xml_document document_;
    pugi::xml_node root_;
};

// pugixml's path of the node with '/' separators ("/Root/Item").
std::string NodePath(pugi::xml_node node);

} // namespace Xml

// Required lookups: std::runtime_error naming the node path when absent. Field values are read
// through the field table (FieldTable.h), which builds on these.
pugi::xml_node XmlGetChildRequired(pugi::xml_node node, const char* name);
pugi::xml_attribute XmlGetAttributeRequired(pugi::xml_node node, const char* name);
pugi::xpath_node XmlSelectNodeRequired(pugi::xml_node node, const char* query);

} // namespace qrn
