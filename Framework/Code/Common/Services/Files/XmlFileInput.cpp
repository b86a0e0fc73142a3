// The file-reading half of Xml::FileInputDocument: it needs the file layer,
// which lives above the core library.
#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn::Xml {

FileInputDocument::FileInputDocument(const std::string& fileName, int root)
{
    Load(fileName, root);
}

void FileInputDocument::Load(const std::string& fileName, int root)
{
    ByteArray bytes;
    const std::size_t count =
        FileHandler::ReadFile(fileName, bytes, static_cast<FileHandler::RootPath>(root), false);
    LoadFromFileBytes(fileName, std::move(bytes), count);
}

}  // namespace qrn::Xml
