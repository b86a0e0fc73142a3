#pragma once
// The file side of definition loading: the registered tables of a load group
// read through the file layer, and the steps after it, kept apart so bytes
// from anywhere load alike.
#include <cstddef>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Xml.h"

namespace qrn::DefinitionLoader {

// Loads every registered table of the group in registration order, then
// resolves the group's definitions. Every failure is an AssertReleaseError.
void LoadRegistered(int loadGroup);
// LoadRegistered unless a table of the group already holds definitions: states that need
// a group load it when the first of them starts.
void LoadRegisteredOnce(int loadGroup);
// The base file, then its extension files (see OrderFiles).
void LoadFiles(DefinitionTableBase* table, const std::string& baseFile);
void LoadFile(DefinitionTableBase* table, const std::string& file);

// Loads a file's bytes into the table: ".dat" bytes are descrambled first
// (and none at all is an empty table); every failure becomes
// "Could not load <root> from file '<file>', reason: ...".
void LoadFileBytes(DefinitionTableBase* table, const std::string& file, Xml::ByteArray bytes, std::size_t count);

// The name patterns of a base file's extension files: stem + ".*." + ext and
// stem + "_*." + ext.
std::vector<std::string> ExtensionPatterns(const std::string& baseFile);

// The load order: the base file first, then the extension files in byte
// order of their whole paths.
std::vector<std::string> OrderFiles(const std::string& baseFile, std::vector<std::string> extensionFiles);

} // namespace qrn::DefinitionLoader
