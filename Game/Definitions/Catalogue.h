#pragma once
// The catalogue of the global definition tables: one explicit ordered list.
// Its order is the registration order and therefore the load order within a
// load group.
#include <span>
#include <string_view>

namespace qrn {

class DefinitionTableBase;

// One line of the catalogue.
struct CatalogueEntry
{
    const char* className;
    const char* file;
    const char* rootElement;
    const char* element;
    const char* key; // XPath of the name, relative to the element
    int group;
    // The class's table; null while the class is not built, or until the layer
    // that owns the table binds it (BindCatalogueTable).
    DefinitionTableBase& (*table)();
};

// All 64 lines, in catalogue order.
std::span<const CatalogueEntry> DefinitionCatalogue();

// The line of a class; throws std::out_of_range for a name not catalogued.
const CatalogueEntry& FindCatalogueEntry(std::string_view className);

// Gives a line its table from a layer the catalogue cannot include (the
// persistence tables). Must happen before RegisterDefinitionCatalogue.
void BindCatalogueTable(std::string_view className, DefinitionTableBase& (*table)());

// Registers every line that has a table with the definition loader, in
// catalogue order. A table already registered is not registered again, so a
// second call changes nothing.
void RegisterDefinitionCatalogue();

} // namespace qrn
