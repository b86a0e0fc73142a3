/*
 * Reads an XML file whole through FileHandler and hands its bytes to the parser.
 */
#include "Framework/Code/Common/Services/Files/XmlFileInput.h"

namespace qrn::Xml {

FileDocument::FileDocument(const std::string& fileName, FileHandler::RootPath root)
{
    Load(fileName, root);
}

void FileDocument::Load(const std::string& fileName, FileHandler::RootPath root)
{
    ByteArray bytes;
    // A missing file gives count 0, not an exception.
    const std::size_t count = FileHandler::ReadFile(fileName, bytes, root, false);
    LoadFromFileBytes(fileName, std::move(bytes), count);
}

} // namespace qrn::Xml
