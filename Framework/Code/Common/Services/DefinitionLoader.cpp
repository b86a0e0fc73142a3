#include "Framework/Code/Common/Services/DefinitionLoader.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Core/Scramble.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn {

namespace {

const_string_range RangeOf(std::string_view text)
{
    return const_string_range(text.data(), static_cast<std::uint32_t>(text.size()));
}

std::string_view FolderOf(std::string_view path)
{
    return GetFolderPath(RangeOf(path)).view();
}
std::string_view FileNameOf(std::string_view path)
{
    return GetFileName(RangeOf(path)).view();
}
std::string_view ExtensionOf(std::string_view path)
{
    return GetFileExtension(RangeOf(path)).view();
}
std::string_view StemOf(std::string_view path)
{
    return GetFileStem(RangeOf(path)).view();
}

} // namespace

namespace DefinitionLoader {

void LoadFileBytes(DefinitionTableBase* table, const std::string& file, Xml::ByteArray bytes, std::size_t count)
{
    try {
        Xml::FileInputDocument document;
        if (ExtensionOf(file) == "dat") {
            // A missing or empty scrambled file leaves the table empty.
            if (count == 0 || !bytes)
                return;
            ScrambleFileBytes(file, bytes.get(), count);
            document.LoadFromMemory(std::move(bytes), count);
        } else {
            document.LoadFromFileBytes(file, std::move(bytes), count);
        }
        DefinitionTableBase::ReadElements(table, document.Root(), file);
    } catch (const std::exception& error) {
        ThrowAssertReleaseError(
            ("Could not load " + table->RootElement + " from file '" + file + "', reason: " + error.what()).c_str());
    }
}

std::vector<std::string> ExtensionPatterns(const std::string& baseFile)
{
    const std::string stem(StemOf(baseFile));
    const std::string extension(ExtensionOf(baseFile));
    return {stem + ".*." + extension, stem + "_*." + extension};
}

std::vector<std::string> OrderFiles(const std::string& baseFile, std::vector<std::string> extensionFiles)
{
    // std::string orders by unsigned byte value, so '.' sorts before '_'.
    std::stable_sort(extensionFiles.begin(), extensionFiles.end());
    extensionFiles.insert(extensionFiles.begin(), baseFile);
    return extensionFiles;
}

} // namespace DefinitionLoader

void DefinitionLoader::LoadRegistered(int loadGroup)
{
    // Copy: a table that registers while loading must not move our entries.
    const std::vector<DefinitionRegistryEntry> entries = DefinitionTableBase::Registered();
    for (const DefinitionRegistryEntry& entry : entries) {
        if (entry.LoadGroup == loadGroup)
            LoadFiles(entry.Table, entry.File);
    }
    // References may point into any table of this group or an earlier one.
    for (const DefinitionRegistryEntry& entry : entries) {
        if (entry.LoadGroup != loadGroup)
            continue;
        for (const std::shared_ptr<DefinitionBase>& definition : entry.Table->Definitions) {
            const std::string file = definition->SourceFile.empty() ? entry.File : definition->SourceFile.str();
            const ContentScope scope(file, entry.Table->WarningElement(definition->Name.c_str()));
            try {
                definition->Resolve();
            } catch (const std::exception& error) {
                ThrowAssertReleaseError(("Could not resolve " + entry.Table->Element + " definition '" +
                                         definition->Name.str() + "' in file '" + file + "', reason: " + error.what())
                                            .c_str());
            }
        }
    }
}

void DefinitionLoader::LoadRegisteredOnce(int loadGroup)
{
    for (const DefinitionRegistryEntry& entry : DefinitionTableBase::Registered()) {
        if (entry.LoadGroup == loadGroup && !entry.Table->Definitions.empty())
            return;
    }
    LoadRegistered(loadGroup);
}

void DefinitionLoader::LoadFiles(DefinitionTableBase* table, const std::string& baseFile)
{
    const std::string folder(FolderOf(baseFile));
    std::vector<std::string> extensionFiles;
    for (const std::string& pattern : DefinitionLoader::ExtensionPatterns(baseFile)) {
        std::vector<std::string> listed;
        FileHandler::ListFiles(FileHandler::ContentRoot, listed, folder, pattern.c_str(), 1);
        for (const std::string& path : listed)
            extensionFiles.push_back(folder + std::string(FileNameOf(path)));
    }
    for (const std::string& file : DefinitionLoader::OrderFiles(baseFile, std::move(extensionFiles)))
        LoadFile(table, file);
}

void DefinitionLoader::LoadFile(DefinitionTableBase* table, const std::string& file)
{
    Xml::ByteArray bytes;
    std::size_t count = 0;
    try {
        count = FileHandler::ReadFile(file, bytes, FileHandler::ContentRoot, false);
    } catch (const std::exception& error) {
        ThrowAssertReleaseError(
            ("Could not load " + table->RootElement + " from file '" + file + "', reason: " + error.what()).c_str());
    }
    DefinitionLoader::LoadFileBytes(table, file, std::move(bytes), count);
}

} // namespace qrn
