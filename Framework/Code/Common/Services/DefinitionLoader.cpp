/*
 * Fills definition tables from content files and then resolves the loaded definitions in a second
 * pass. LoadRegistered drives a whole load group, while LoadFiles handles a single table without
 * resolving it. Either way a base file is followed by its extension files, each read by LoadFile
 * and passed to LoadFileBytes, which descrambles where needed, parses the XML and hands the root
 * to the table. Standard exceptions from reading, parsing and resolving are reported again with
 * the table's element and the file name added.
 */
#include "Framework/Code/Common/Services/DefinitionLoader.h"

#include <algorithm>
#include <exception>
#include <map>
#include <string_view>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Core/Scramble.h"
#include "Framework/Code/Common/Core/StringRef.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn {

namespace {

const_string_range RangeOf(std::string_view text)
{
    return const_string_range(text.data(), static_cast<std::uint32_t>(text.size()));
}

// This and the helpers below return views into the caller's text, so a result that is kept has to
// be copied into a std::string.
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

// The file names of each folder a load reads from, listed once for all its tables.
class FolderListings
{
public:
    // The returned reference stays valid while other folders are added, because std::map does not
    // move its elements.
    const std::vector<std::string>& NamesIn(const std::string& folder)
    {
        const auto found = names_.find(folder);
        if (found != names_.end())
            return found->second;
        std::vector<std::string> listed;
        FileHandler::ListFiles(FileHandler::ContentRoot, listed, folder, "*", 1);
        // Only bare names are kept, since the extension patterns are matched against names without
        // a folder.
        std::vector<std::string> names;
        names.reserve(listed.size());
        for (const std::string& path : listed)
            names.emplace_back(FileNameOf(path));
        // Stored only after the listing succeeded, so an exception on the way leaves no
        // half-filled entry behind.
        return names_.emplace(folder, std::move(names)).first->second;
    }

private:
    std::map<std::string, std::vector<std::string>> names_;
};

void LoadFilesListed(DefinitionTableBase* table, const std::string& baseFile, FolderListings& listings)
{
    // Has to keep its trailing separator, because names are appended to it directly below.
    const std::string folder(FolderOf(baseFile));
    const std::vector<std::string>& names = listings.NamesIn(folder);
    std::vector<std::string> extensionFiles;
    // After the stem a name has either '.' or '_', so it fits at most one of the two patterns and
    // is not loaded twice.
    for (const std::string& pattern : DefinitionLoader::ExtensionPatterns(baseFile)) {
        for (const std::string& name : names)
            if (WildcardMatch(name, pattern.c_str()))
                extensionFiles.push_back(folder + name);
    }
    for (const std::string& file : DefinitionLoader::OrderFiles(baseFile, std::move(extensionFiles)))
        DefinitionLoader::LoadFile(table, file);
}

} // namespace

namespace DefinitionLoader {

// Takes ownership of bytes. The whole body sits in one try block, so descrambling, parsing and
// filling the table report failures in the same form.
void LoadFileBytes(DefinitionTableBase* table, const std::string& file, Xml::ByteArray bytes, std::size_t count)
{
    try {
        Xml::FileInputDocument document;
        if (ExtensionOf(file) == "dat") {
            // A missing or empty scrambled file leaves the table empty.
            if (count == 0 || !bytes)
                return;
            // Works on the buffer in place, so it has to run before the buffer is moved into the
            // document.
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
    // For "Data/units.xml" the patterns are "units.*.xml" and "units_*.xml". Neither matches
    // "units.xml" itself, so the base file does not come up as its own extension.
    const std::string stem(StemOf(baseFile));
    const std::string extension(ExtensionOf(baseFile));
    return {stem + ".*." + extension, stem + "_*." + extension};
}

std::vector<std::string> OrderFiles(const std::string& baseFile, std::vector<std::string> extensionFiles)
{
    // std::string orders by unsigned byte value, so '.' sorts before '_'.
    std::stable_sort(extensionFiles.begin(), extensionFiles.end());
    // Added after the sort, because by byte order "units.xml" would land behind "units.a.xml".
    extensionFiles.insert(extensionFiles.begin(), baseFile);
    return extensionFiles;
}

} // namespace DefinitionLoader

void DefinitionLoader::LoadRegistered(int loadGroup)
{
    // Copy: a table that registers while loading must not move our entries.
    const std::vector<DefinitionRegistryEntry> entries = DefinitionTableBase::Registered();
    // Lives for this call only, so a later load lists the folders afresh.
    FolderListings listings;
    for (const DefinitionRegistryEntry& entry : entries) {
        if (entry.LoadGroup == loadGroup)
            LoadFilesListed(entry.Table, entry.File, listings);
    }
    // References may point into any table of this group or an earlier one.
    for (const DefinitionRegistryEntry& entry : entries) {
        if (entry.LoadGroup != loadGroup)
            continue;
        // This walks the table's own container, not a copy as with the entries, so Resolve must
        // not add or remove definitions in this table.
        for (const std::shared_ptr<DefinitionBase>& definition : entry.Table->Definitions) {
            // Definitions from an extension file name that file; those without a source are
            // reported under the table's registered base file.
            const std::string file = definition->SourceFile.empty() ? entry.File : definition->SourceFile.str();
            // A named local, so that it lasts through Resolve and the error handling below.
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
        // One filled table marks the whole group as loaded. A group whose tables all stayed empty
        // is loaded again on the next call.
        if (entry.LoadGroup == loadGroup && !entry.Table->Definitions.empty())
            return;
    }
    LoadRegistered(loadGroup);
}

void DefinitionLoader::LoadFiles(DefinitionTableBase* table, const std::string& baseFile)
{
    FolderListings listings;
    LoadFilesListed(table, baseFile, listings);
}

void DefinitionLoader::LoadFile(DefinitionTableBase* table, const std::string& file)
{
    Xml::ByteArray bytes;
    std::size_t count = 0;
    // Covers the read alone; LoadFileBytes is called outside because it words its own failures.
    try {
        count = FileHandler::ReadFile(file, bytes, FileHandler::ContentRoot, false);
    } catch (const std::exception& error) {
        ThrowAssertReleaseError(
            ("Could not load " + table->RootElement + " from file '" + file + "', reason: " + error.what()).c_str());
    }
    DefinitionLoader::LoadFileBytes(table, file, std::move(bytes), count);
}

} // namespace qrn
