#pragma once
// The creators of the action kinds by class name (the "Class" of an action definition). Filled once
// at start-up and only read afterwards; the first registration of a name wins.
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"

namespace qrn {

class Action;
class ActionDefinition;

class ActionRegistry
{
public:
    // A new pooled action of the creator's class with no reference yet, or null without pool memory.
    using Creator = Action* (*)(std::shared_ptr<const ActionDefinition> definition);

    // False, changing nothing, when the name is already registered.
    static bool Register(const std::string& className, Creator creator);
    // The game's action kinds, in their fixed order.
    static void RegisterAll();
    // Null for an unknown class name.
    static Action* Create(std::shared_ptr<const ActionDefinition> definition, mapped_const_string_ref className);
    // The registered class names in registration order.
    static const std::vector<std::string>& GetClassNames();
};

} // namespace qrn
