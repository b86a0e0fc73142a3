#pragma once
// Makers of the action kinds by definition name. A name without a maker makes a plain action.
// One registry belongs to each battle's action part; tests register scripted kinds into it.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Actions/Action.h"

namespace qrn {

class ActionDefinition;

class ActionRegistry
{
public:
    using Maker = std::function<ActionPtr(std::shared_ptr<const ActionDefinition>)>;

    // Replaces an earlier maker of the name.
    void Register(const std::string& name, Maker maker);
    // Null for a name without an action definition; a plain action for a name without a maker.
    ActionPtr Create(mapped_const_string_ref name) const;

private:
    std::unordered_map<std::string, Maker> makers_;
};

} // namespace qrn
