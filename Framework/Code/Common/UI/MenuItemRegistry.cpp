/*
 * Maps item type names to creator functions in one process-wide table, which Register fills and
 * Find searches by testing each type name as a prefix of the item name.
 */
#include "Framework/Code/Common/UI/MenuItemRegistry.h"

namespace qrn {

std::unordered_map<std::string, MenuItemCreator>& MenuItemRegistry::Entries()
{
    // One table for the whole process, filled at start-up.
    static std::unordered_map<std::string, MenuItemCreator> entries;
    return entries;
}

MenuItemCreator& MenuItemRegistry::Register(const std::string& typeName)
{
    return Entries().try_emplace(typeName, nullptr).first->second;
}

bool MenuItemRegistry::Selects(std::string_view itemName, std::string_view typeName)
{
    // The length test comes first to keep the index in range; it also refuses "button_", which has
    // nothing after the underscore.
    return itemName.size() > typeName.size() + 1 && itemName[typeName.size()] == '_' &&
           itemName.substr(0, typeName.size()) == typeName;
}

MenuItemCreator MenuItemRegistry::Find(std::string_view itemName)
{
    for (const auto& [typeName, creator] : Entries())
        if (Selects(itemName, typeName))
            return creator;
    return nullptr;
}

} // namespace qrn
