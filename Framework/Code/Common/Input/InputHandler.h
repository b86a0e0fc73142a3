#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Input/InputContext.h"
#include "Framework/Code/Common/Input/InputNames.h"
#include "Framework/Code/Common/Input/UserInput.h"

namespace qrn {

// What menus and the options page reach of the input hub.
class IInputHandler
{
public:
    virtual ~IInputHandler() = default;
    virtual void AddContext(const std::shared_ptr<InputContext>& context) = 0;
    virtual void PushContext(const std::string& name) = 0;
    virtual void RemoveContext(const std::string& name) = 0;
    virtual InputContext* GetContext(const std::string& name) = 0;
    virtual bool GetKeyDisplayName(const std::string& binding, std::string& text) const = 0;
    virtual Event<UserInput&>& GetInputEvent() = 0;
    virtual Event<int32_t>& GetPressEvent() = 0;
};

// Turns device hits into action states through the topmost active context that binds the input,
// and hands the completed UserInput to the listeners once per update step.
class InputHandler : public IInputHandler
{
public:
    using RumbleFunction = std::function<void(float strength, float seconds)>;

    void AddContext(const std::shared_ptr<InputContext>& context) override;
    // An unregistered name does nothing.
    void PushContext(const std::string& name) override;
    // Removes the topmost occurrence only.
    void RemoveContext(const std::string& name) override;
    // Null for an unregistered name.
    InputContext* GetContext(const std::string& name) override;
    bool GetKeyDisplayName(const std::string& binding, std::string& text) const override;
    Event<UserInput&>& GetInputEvent() override { return inputEvent_; }
    Event<int32_t>& GetPressEvent() override { return pressEvent_; }

    void SetKeyDisplayNames(std::unordered_map<std::string, std::string> names) { keyDisplayNames_ = std::move(names); }
    void SetRumbleFunction(RumbleFunction rumble) { rumble_ = std::move(rumble); }
    const RumbleFunction& GetRumbleFunction() const { return rumble_; }
    void SetDeviceKind(DeviceKind kind);
    void SetPointerThresholds(const PointerThresholds& thresholds) { thresholds_ = thresholds; }

    // Device hits.
    void OnPolledHeld(KeyCode code);
    void OnInputDown(KeyCode code);
    void OnInputUp(KeyCode code);
    bool OnAxis(AxisCode axis, float value);
    bool OnStickDirections(AxisCode xAxis, float x, AxisCode yAxis, float y);
    void OnAnalogInput(KeyCode code, bool pressed, float magnitude, const InputContext& context);

    // Completes the step and raises the input event.
    void Update(float step);

    UserInput& GetUserInput() { return userInput_; }
    const UserInput& GetUserInput() const { return userInput_; }

private:
    template <class Apply>
    void Route(KeyCode code, Apply apply);
    // The context whose dead zone lets an amount through, or null; factor scales the value.
    const InputContext* PickContext(AxisCode axis, float amount, float& remapped) const;

    Event<UserInput&> inputEvent_;
    std::unordered_map<std::string, std::string> keyDisplayNames_;
    std::unordered_map<std::string, std::shared_ptr<InputContext>> contexts_;
    std::vector<std::shared_ptr<InputContext>> activeContexts_;
    std::vector<std::string> routedActions_;
    bool bindingsDirty_ = false;
    RumbleFunction rumble_;
    UserInput userInput_;
    PointerThresholds thresholds_;
    Event<int32_t> pressEvent_;
    std::set<KeyCode> analogHeldNow_;
    std::set<KeyCode> analogHeldLast_;
};

} // namespace qrn
