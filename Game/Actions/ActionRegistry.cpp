#include "Game/Actions/ActionRegistry.h"

#include "Game/Definitions/Battle/ActionDefinition.h"

namespace qrn {

void ActionRegistry::Register(const std::string& name, Maker maker)
{
    makers_[name] = std::move(maker);
}

ActionPtr ActionRegistry::Create(mapped_const_string_ref name) const
{
    std::shared_ptr<const ActionDefinition> definition = ActionDefinition::GetShared(name.c_str());
    if (definition == nullptr)
        return nullptr;
    const auto found = makers_.find(std::string(name.c_str()));
    if (found == makers_.end() || !found->second)
        return ActionPtr(new Action(std::move(definition)));
    return found->second(std::move(definition));
}

} // namespace qrn
