#pragma once
// Item types by name: a layout child sprite named "<type>_<rest>" is made by the creator
// registered for <type>. Filled at start-up (the engine's types, then the game's) and only
// read afterwards.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qrn {

class MenuComponents;
class MenuItem;
struct MenuItemDescription;
struct SpriteRef;

// Fills result with a new item, passing the parent, description and sprite on to its constructor.
using MenuItemCreator = void (*)(std::shared_ptr<MenuItem>& result, MenuComponents* components, MenuItem* parent,
                                 const MenuItemDescription& description, const SpriteRef& sprite);

class MenuItemRegistry
{
public:
    // The entry of the type name, made with no creator when absent; set the creator through it.
    static MenuItemCreator& Register(const std::string& typeName);
    // The creator of the type the item name selects: some registered T with the name starting
    // "T_" and longer than that; null when none (or no creator was set).
    static MenuItemCreator Find(std::string_view itemName);
    // Whether the item name selects the type name.
    static bool Selects(std::string_view itemName, std::string_view typeName);

private:
    static std::unordered_map<std::string, MenuItemCreator>& Entries();
};

// A creator for item classes whose constructor takes (components, parent, description, sprite)
// and then the extra values given here.
template <class Item, auto... Extra>
void CreateMenuItem(std::shared_ptr<MenuItem>& result, MenuComponents* components, MenuItem* parent,
                    const MenuItemDescription& description, const SpriteRef& sprite)
{
    result = std::make_shared<Item>(components, parent, description, sprite, Extra...);
}

} // namespace qrn
