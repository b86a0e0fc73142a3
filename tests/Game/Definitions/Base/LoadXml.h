#pragma once
// Loads definition XML text into a fresh table of a catalogued class, through
// the loader's real element pass (templates, abstract, override, errors).
#include <cstring>
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Game/Definitions/Catalogue.h"

namespace qrn::test {

template <class T>
std::unique_ptr<DefinitionTable<T>> MakeTable(const char* className) {
  const CatalogueEntry& entry = FindCatalogueEntry(className);
  return std::make_unique<DefinitionTable<T>>(entry.rootElement, entry.element, entry.key, "", entry.group);
}

// Loads the text (a whole document) as the file name given.
inline void LoadText(DefinitionTableBase& table, const std::string& text,
                     const std::string& file = "Definitions/test.xml") {
  Xml::ByteArray bytes(new std::uint8_t[text.size() + 1]);
  std::memcpy(bytes.get(), text.data(), text.size());
  bytes[text.size()] = 0;
  DefinitionLoader::LoadFileBytes(&table, file, bytes, text.size());
}

// Wraps elements in the table's root element.
inline std::string Document(const DefinitionTableBase& table, const std::string& elements) {
  return "<" + table.RootElement + ">" + elements + "</" + table.RootElement + ">";
}

// A table of class T holding the elements; throws what the loader throws.
template <class T>
std::unique_ptr<DefinitionTable<T>> Load(const char* className, const std::string& elements) {
  auto table = MakeTable<T>(className);
  LoadText(*table, Document(*table, elements));
  return table;
}

// The message of what loading the elements throws; empty when nothing is thrown.
template <class T>
std::string LoadError(const char* className, const std::string& elements) {
  try {
    Load<T>(className, elements);
  } catch (const std::exception& error) {
    return error.what();
  }
  return std::string();
}

}  // namespace qrn::test
