#pragma once
// The global table of each catalogued definition class.
//
// A class's header declares its table with QRN_DECLARE_DEFINITION_TABLE(T);
// its .cpp defines it with QRN_DEFINE_DEFINITION_TABLE(T), both inside
// namespace qrn. The table is made on
// first use with the names of the class's catalogue line. Tables never register
// themselves: RegisterDefinitionCatalogue does, in catalogue order.
#include <memory>
#include <string_view>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/Catalogue.h"

namespace qrn {

template <class T>
DefinitionTable<T>& TableOf();

// The typed lookups of a definition class over its table: a class that other
// code looks up by name derives from DefinitionLookup of itself, so
// WeaponDefinition::Find is the Find of TableOf<WeaponDefinition>().
template <class T>
class DefinitionLookup
{
public:
    // The name must exist: an absent one throws AssertReleaseError naming the
    // table's element and the name.
    static const T& Get(std::string_view name) { return TableOf<T>().Get(name); }
    // Null when the name is absent.
    static const T* Find(std::string_view name) { return TableOf<T>().Find(name); }
    // Empty when the name is absent.
    static std::shared_ptr<const T> GetShared(std::string_view name) { return TableOf<T>().GetShared(name); }
};

// Built with an empty file path, so constructing it registers nothing.
template <class T>
DefinitionTable<T>& CatalogueTable(const char* className)
{
    static const CatalogueEntry& entry = FindCatalogueEntry(className);
    static DefinitionTable<T> table(entry.rootElement, entry.element, entry.key, "", entry.group);
    return table;
}

} // namespace qrn

// Both macros are used inside namespace qrn.
#define QRN_DECLARE_DEFINITION_TABLE(T)                                                                                \
    template <>                                                                                                        \
    DefinitionTable<T>& TableOf<T>()

#define QRN_DEFINE_DEFINITION_TABLE(T)                                                                                 \
    template <>                                                                                                        \
    DefinitionTable<T>& TableOf<T>()                                                                                   \
    {                                                                                                                  \
        return CatalogueTable<T>(#T);                                                                                  \
    }
