#pragma once
// A unit's action: its shared definition, the id under which the unit's cooldown and use counts
// keep it, and the operations the action driver calls in a fixed order as the action is selected,
// confirmed, performed and finished. The kinds derive from it and are made by the "Class" of their
// definition (`ActionRegistry`). Actions are small and made often, so each comes from the pool of
// its object size and is shared through an intrusive count.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Core/ObjectPool.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Definitions/Battle/ActionDefinition.h"

namespace qrn {

class Action;
using ActionPtr = boost::intrusive_ptr<Action>;
struct AIOrder;
struct UserInput;

class Action : public PooledObjectThreadSafe
{
public:
    // The action of the definition of that name, made by the registered creator of its "Class";
    // null when there is no such definition, no such class or no pool memory.
    static ActionPtr Create(mapped_const_string_ref definitionName);

    explicit Action(std::shared_ptr<const ActionDefinition> definition);
    virtual ~Action();
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    const ActionDefinition& GetDefinition() const;
    // The unit's own changes to the action start from a private copy of the table's definition.
    void SetDefinition(std::shared_ptr<const ActionDefinition> definition);
    mapped_const_string_ref GetName() const;
    // Shown usable and not suppressed.
    bool IsUsable() const { return available && !suppressed; }

    // ---- The operations the driver calls ----
    // Used up, then on cooldown, then generally disabled; each failure leaves its text in `reason`.
    virtual bool CanPerform(const ActionContext& context);
    virtual void OnSelected(ActionStep& step);
    // The player's input while selected; true when it was used.
    virtual bool HandleInput(UserInput& input, ActionStep& step);
    // A unit outside the player's faction confirms every frame.
    virtual void Confirm(ActionStep& step);
    // A perform request from the HUD, an AI order or an interaction.
    virtual void Trigger(ActionStep& step);
    // Each frame while selected once the driver has confirmed it.
    virtual void UpdateSelected(float dt, ActionStep& step);
    // Each frame while performing.
    virtual void UpdatePerform(float dt, ActionStep& step);
    virtual void OnDeselected(ActionStep& step);
    virtual bool IsOnCooldown(const Actor& unit) const;
    virtual bool IsUsedUp(const Actor& unit) const;
    virtual void CollectTargets(const ActionContext& context, std::int32_t abilityIndex, std::vector<AIOrder>& orders);
    virtual bool IsIdle() const;
    virtual void OnTurnStart(ActionStep& step);
    // One ability order for the AI; the flags add the enemy-distance and the cover terms, the
    // melee-range term always joins (each only where the context carries the scoring).
    virtual void CollectTargetsEx(const ActionContext& context, std::int32_t abilityIndex, std::vector<AIOrder>& orders,
                                  bool distanceTerms, bool coverTerms);
    // A walk with a path drawn and not yet walked.
    virtual bool HasPlannedPath() const { return false; }

    // The key of this action in the unit's cooldown and use-count maps; the driver assigns it.
    std::int32_t id = 0;
    bool available = false;
    bool suppressed = false;
    // Why the action cannot be used now; shown when it is triggered anyway.
    std::string reason;
    // Selected with no action current, or over an action of another class.
    bool freshSelect = false;
    std::int32_t refCount = 0;
    bool driverConfirmed = false;
    bool ready = false;

protected:
    // The driver lets the unit act, the action is not suppressed, the session's mode is one the
    // definition's "GameState" names, and the unit's allowed types take its "Type".
    bool IsAllowedNow(const ActionContext& context) const;
    // `reason` becomes the localized text of the key.
    void SetReason(const char* key);
    // The ability order of CollectTargetsEx, its base weight taken at x.
    void AppendAbilityOrder(const ActionContext& context, std::int32_t abilityIndex, std::vector<AIOrder>& orders,
                            float x, bool distanceTerms, bool coverTerms);

private:
    friend void intrusive_ptr_add_ref(Action* action) { ++action->refCount; }
    friend void intrusive_ptr_release(Action* action) { action->Release(); }
    void Release();

    std::shared_ptr<const ActionDefinition> m_definition;
};

} // namespace qrn
