/*
 * Runs a tree of states in which named inputs, kept as bits, trigger the switches. SetCondition
 * raises a bit; Update lets the current state go first, then follows its first usable transition
 * whose input is raised here or in an enclosing machine. A switch runs the old state's exit
 * callback, then the new state's enter callback and Enter. Bits stay raised until a transition
 * steals them or ClearConditions drops them.
 */
#include "Framework/Code/Common/Core/BehaviorMachine.h"

namespace qrn {

BehaviorMachineState::BehaviorMachineState(const StateCreationData& record)
    : m_record(&record), m_name(record.name), m_transitions(record.transitions), m_enter(record.enter),
      m_exit(record.exit), m_value(record.value)
{}

BehaviorMachineState::~BehaviorMachineState() = default;

void BehaviorMachineState::Enter() {}

// A plain state reports no change, so the enclosing machine goes on to test its transitions.
bool BehaviorMachineState::Update()
{
    return false;
}

void BehaviorMachineState::SetCondition(const std::string&) {}

const std::string& BehaviorMachineState::GetName() const
{
    return m_name;
}

std::uint32_t& BehaviorMachineState::GetValue()
{
    return m_value;
}

BehaviorMachine::BehaviorMachine(const StateCreationData& record, BehaviorMachine* parent)
    : BehaviorMachineState(record), m_resetOnEnter(record.resetOnEnter), m_initialState(record.initialState),
      m_parent(parent)
{
    m_states.max_load_factor(1.0f);
    m_states.rehash(11);
    // Must be set before the children are built, because a nested machine copies this pointer in
    // its own constructor; an input then has the same index at each level.
    m_conditionMap = parent != nullptr ? parent->m_conditionMap : std::make_shared<ConditionMap>();
    for (const auto& child : record.children) {
        std::shared_ptr<BehaviorMachineState> state;
        if (!child->children.empty())
            state = std::make_shared<BehaviorMachine>(*child, this);
        else
            state = std::make_shared<BehaviorMachineState>(*child);
        for (const auto& entry : state->GetTransitions()) {
            // emplace ignores a name already present, so a repeated input keeps its first index:
            // jump, run, jump gives 0, 1 and again 0.
            const auto index = static_cast<std::uint32_t>(m_conditionMap->size());
            m_conditionMap->emplace(entry.first, index);
        }
        m_states[child->name] = std::move(state);
    }
    // From here on the name field holds the current state's name.
    m_name = record.initialState;
    m_value = record.value;
    const auto it = m_states.find(m_initialState);
    if (it == m_states.end())
        return;
    m_current = it->second.get();
    // The initial state is entered during construction, with null as the previous state; nested
    // machines have already entered theirs by now.
    if (m_current->GetEnterCallback())
        m_current->GetEnterCallback()(*m_current, nullptr);
    m_current->Enter();
}

BehaviorMachine::~BehaviorMachine() = default;

void BehaviorMachine::Enter()
{
    if (m_resetOnEnter)
        SwitchState(m_initialState);
}

bool BehaviorMachine::Update()
{
    if (!m_pendingState.empty()) {
        const std::string pending = std::move(m_pendingState);
        // Emptied before the switch, so a RequestState made by a callback is kept for the next
        // Update.
        m_pendingState.clear();
        const BehaviorMachineState* before = m_current;
        SwitchState(pending);
        return m_current != before || m_name == pending;
    }
    bool changed = false;
    int taken = 0;
    while (m_current != nullptr && HasAnyCondition()) {
        // A change further down ends this update before the transitions here are tested.
        if (m_current->Update())
            return true;
        const std::string* destination = nullptr;
        for (const auto& [input, transition] : m_current->GetTransitions()) {
            // The test runs (and may steal) even for entries that are then passed over.
            if (TestCondition(input, transition.stealInput) && !transition.destination.empty() &&
                HasState(transition.destination)) {
                destination = &transition.destination;
                break;
            }
        }
        if (destination == nullptr)
            return changed;
        SwitchState(*destination);
        changed = true;
        // Two states that lead to each other on the same unstolen input swap 64 times and then
        // stop here.
        if (++taken >= kMaxTransitionsPerUpdate)
            break;
    }
    return changed;
}

void BehaviorMachine::SetCondition(const std::string& input)
{
    const auto it = m_conditionMap->find(input);
    if (it != m_conditionMap->end())
        m_conditionBits |= 1u << (it->second % 32);
}

const std::string& BehaviorMachine::GetName() const
{
    return m_current != nullptr ? m_current->GetName() : m_name;
}

std::uint32_t& BehaviorMachine::GetValue()
{
    return m_current != nullptr ? m_current->GetValue() : m_value;
}

void BehaviorMachine::SwitchState(const std::string& name)
{
    if (name == m_name && m_current != nullptr)
        return;
    const auto it = m_states.find(name);
    if (it == m_states.end())
        return;
    BehaviorMachineState* old = m_current;
    // State and name change before the callbacks run, so code called from them already sees the
    // new state.
    m_current = it->second.get();
    m_name = name;
    if (old != nullptr && old->GetExitCallback())
        old->GetExitCallback()(*old, *m_current);
    if (m_current->GetEnterCallback())
        m_current->GetEnterCallback()(*m_current, old);
    m_current->Enter();
}

bool BehaviorMachine::HasState(const std::string& name) const
{
    return m_states.find(name) != m_states.end();
}

void BehaviorMachine::RequestState(const std::string& name)
{
    m_pendingState = name;
}

void BehaviorMachine::ClearConditions()
{
    m_conditionBits = 0;
}

bool BehaviorMachine::TestCondition(const std::string& input, bool steal)
{
    // Outer machines are asked first and a hit ends the search, so a steal clears only the
    // outermost raised bit; one raised here as well remains for the next test.
    if (m_parent != nullptr && m_parent->TestCondition(input, steal))
        return true;
    const auto it = m_conditionMap->find(input);
    if (it == m_conditionMap->end())
        return false;
    const std::uint32_t bit = 1u << (it->second % 32);
    if ((m_conditionBits & bit) == 0)
        return false;
    if (steal)
        m_conditionBits &= ~bit;
    return true;
}

bool BehaviorMachine::HasAnyCondition() const
{
    for (const BehaviorMachine* m = this; m != nullptr; m = m->m_parent) {
        if (m->m_conditionBits != 0)
            return true;
    }
    return false;
}

} // namespace qrn
