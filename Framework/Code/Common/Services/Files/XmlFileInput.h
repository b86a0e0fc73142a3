#pragma once
// XML documents read whole through the file layer.
#include <string>

#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn::Xml {

class FileDocument : public FileInputDocument
{
public:
    FileDocument() = default;
    // Reads through FileHandler::ReadFile, then parses as LoadFromFileBytes.
    FileDocument(const std::string& fileName, FileHandler::RootPath root);
    void Load(const std::string& fileName, FileHandler::RootPath root);
};

} // namespace qrn::Xml
