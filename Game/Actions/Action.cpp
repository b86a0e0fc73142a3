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

void Action::SetDefinition(std::shared_ptr<const ActionDefinition> definition)
{
    QRN_ASSERT(definition != nullptr, "action without definition");
    m_definition = std::move(definition);
}

mapped_const_string_ref Action::GetName() const
{
    return GetDefinition().Name;
}

bool Action::CanPerform(const ActionContext& /*context*/)
{
    return true;
}

void Action::OnSelected(ActionStep& /*step*/) {}

void Action::OnDeselected(ActionStep& /*step*/) {}

void Action::Confirm(ActionStep& step)
{
    step.done = true;
}

void Action::UpdateSelected(ActionStep& /*step*/, float /*dt*/) {}

void Action::UpdatePerform(float /*dt*/, ActionStep& step)
{
    step.done = true;
}

bool Action::HandleInput(UserInput& /*input*/, ActionStep& /*step*/)
{
    return false;
}

void Action::Trigger(ActionStep& step)
{
    step.done = true;
}

void Action::OnTurnStart(ActionStep& /*step*/) {}

} // namespace qrn
