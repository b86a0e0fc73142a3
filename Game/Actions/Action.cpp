#include "Game/Actions/Action.h"

#include "Framework/Code/Common/Core/Assert.h"

namespace qrn {

ActionPtr Action::Create(mapped_const_string_ref name)
{
    std::shared_ptr<const ActionDefinition> definition = ActionDefinition::GetShared(name.c_str());
    if (definition == nullptr)
        return nullptr;
    return ActionPtr(new Action(std::move(definition)));
}

Action::Action(std::shared_ptr<const ActionDefinition> definition) : m_definition(std::move(definition)) {}

Action::~Action() = default;

const ActionDefinition& Action::GetDefinition() const
{
    QRN_ASSERT(m_definition != nullptr, "action without definition");
    return *m_definition;
}

} // namespace qrn
