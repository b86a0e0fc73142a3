#pragma once
// A unit's action: its shared definition, the key under which the unit's cooldown and use counts
// keep it, and the operations the action part calls in a fixed order as the action is selected,
// confirmed, performed and finished. The action kinds derive from it; a plain action is always
// performable, confirms on any input or trigger, and finishes at its first perform frame.
#include <cstdint>
#include <memory>
#include <string>

#include <boost/intrusive_ptr.hpp>
#include <boost/smart_ptr/intrusive_ref_counter.hpp>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Definitions/Battle/ActionDefinition.h"

namespace qrn {

class Action;
using ActionPtr = boost::intrusive_ptr<Action>;
struct UserInput;

class Action : public boost::intrusive_ref_counter<Action, boost::thread_unsafe_counter>
{
public:
    // Null for a name without an action definition.
    static ActionPtr Create(mapped_const_string_ref name);

    explicit Action(std::shared_ptr<const ActionDefinition> definition);
    virtual ~Action();

    const ActionDefinition& GetDefinition() const;
    // The unit's own changes to the action start from a private copy of the table's definition.
    void SetDefinition(std::shared_ptr<const ActionDefinition> definition);
    mapped_const_string_ref GetName() const;
    // Available and not disabled.
    bool IsUsable() const { return available && !disabled; }

    // ---- What the action part calls ----
    virtual bool CanPerform(const ActionContext& context);
    virtual void OnSelected(ActionStep& step);
    virtual void OnDeselected(ActionStep& step);
    // A unit outside the player's faction confirms at once.
    virtual void Confirm(ActionStep& step);
    // Each frame while selected once input arrived.
    virtual void UpdateSelected(ActionStep& step, float dt);
    // Each frame while performing.
    virtual void UpdatePerform(float dt, ActionStep& step);
    // The player's input while selected; true when it was used.
    virtual bool HandleInput(UserInput& input, ActionStep& step);
    // A perform request from the HUD, an AI order or an interaction.
    virtual void Trigger(ActionStep& step);
    virtual void OnTurnStart(ActionStep& step);
    // A walk with a path drawn and not yet walked.
    virtual bool HasPlannedPath() const { return false; }

    // Stable across a save and a load: the archive keeps it with the action. The action's id.
    std::int32_t key = 0;
    bool available = false;
    bool disabled = false;
    // Why the action cannot be used now; shown when it is triggered anyway.
    std::string reason;
    bool inputReceived = false;
    // Selected over an action of another class.
    bool classSwitch = false;

private:
    std::shared_ptr<const ActionDefinition> m_definition;
};

} // namespace qrn
