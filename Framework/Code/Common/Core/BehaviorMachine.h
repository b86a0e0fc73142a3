#pragma once
// Hierarchical state machine driven by named inputs. A state may itself be a
// machine; one input-name table is shared by a whole tree of nested machines.

#include "Framework/Code/Common/Core/Hash.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qrn {

class BehaviorMachineState
{
public:
    struct Transition
    {
        std::string input;
        std::string destination;
        bool stealInput = false;
    };
    // (this state, the previous state or null)
    using EnterCallback = std::function<void(BehaviorMachineState& state, BehaviorMachineState* previous)>;
    // (this state, the next state)
    using ExitCallback = std::function<void(BehaviorMachineState& state, BehaviorMachineState& next)>;

    // The shape of a state or, with children, of a machine.
    struct StateCreationData
    {
        std::string name;
        std::vector<std::pair<std::string, Transition>> transitions;
        EnterCallback enter;
        ExitCallback exit;
        std::string initialState;
        std::vector<std::shared_ptr<StateCreationData>> children;
        std::uint32_t value = 0;
        bool resetOnEnter = false;
    };

    using ConditionMap = std::unordered_map<std::string, std::uint32_t, StringRefsHash, StringRefsEqual>;

    explicit BehaviorMachineState(const StateCreationData& record);
    virtual ~BehaviorMachineState();
    BehaviorMachineState(const BehaviorMachineState&) = delete;
    BehaviorMachineState& operator=(const BehaviorMachineState&) = delete;

    virtual void Enter();
    // True when a nested machine changed state.
    virtual bool Update();
    virtual void SetCondition(const std::string& input);
    virtual const std::string& GetName() const;
    virtual std::uint32_t& GetValue();

    const std::vector<std::pair<std::string, Transition>>& GetTransitions() const { return m_transitions; }
    // The record the state was built from (records outlive their machines),
    // so owners that build records of a derived type can read their own data.
    const StateCreationData& GetRecord() const { return *m_record; }
    const EnterCallback& GetEnterCallback() const { return m_enter; }
    const ExitCallback& GetExitCallback() const { return m_exit; }

protected:
    const StateCreationData* m_record;
    std::string m_name;
    std::vector<std::pair<std::string, Transition>> m_transitions;
    EnterCallback m_enter;
    ExitCallback m_exit;
    std::uint32_t m_value;
    std::shared_ptr<ConditionMap> m_conditionMap;
};

class BehaviorMachine : public BehaviorMachineState
{
public:
    // A cycle of transitions that do not steal their input would otherwise
    // keep one update busy for ever.
    static constexpr int kMaxTransitionsPerUpdate = 64;

    BehaviorMachine(const StateCreationData& record, BehaviorMachine* parent = nullptr);
    ~BehaviorMachine() override;

    // Resumes where it was left, or restarts at the initial state with reset on enter.
    void Enter() override;
    // True when it performed a pending switch or a state changed here or below.
    bool Update() override;
    // Unknown inputs are ignored.
    void SetCondition(const std::string& input) override;
    // The innermost current state's name and value.
    const std::string& GetName() const override;
    std::uint32_t& GetValue() override;

    // Unknown names are ignored.
    void SwitchState(const std::string& name);
    bool HasState(const std::string& name) const;
    // Switched to by the next Update.
    void RequestState(const std::string& name);
    void ClearConditions();
    bool TestCondition(const std::string& input, bool steal);
    bool HasAnyCondition() const;

    BehaviorMachineState* GetCurrentState() const { return m_current; }
    std::uint32_t GetConditionBits() const { return m_conditionBits; }

private:
    bool m_resetOnEnter;
    std::uint32_t m_conditionBits = 0;
    std::unordered_map<std::string, std::shared_ptr<BehaviorMachineState>> m_states;
    BehaviorMachineState* m_current = nullptr;
    std::string m_pendingState;
    std::string m_initialState;
    BehaviorMachine* m_parent;
};

} // namespace qrn
