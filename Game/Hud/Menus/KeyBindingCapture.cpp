/*
 * Runs a key capture from a row's request to the changed binding. A set request creates the
 * message and the pending request together; the next fresh press asks the message to close and
 * either drops the request or passes it to ApplyCapturedBinding, which checks it and rewrites the
 * action's bindings. The message outlives the request until Update finds it closed, and goes on
 * taking input until then. Alongside this, the press sets are rolled over at the end of each input
 * step, so that inputs already held do not answer.
 */
#include "Game/Hud/Menus/KeyBindingCapture.h"

#include <algorithm>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Input/BindingClass.h"
#include "Framework/Code/Common/Input/InputContext.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Input/InputNames.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Framework/Code/Common/UI/UiDump.h"
#include "Game/Hud/Menus/MenuMessage.h"
#include "Game/Rules/LocalizedText.h"

namespace qrn {

namespace {

constexpr float kNoCountdown = -1.0f;

// Names differing only in letter case name the same input.
bool SameBinding(const std::string& a, const std::string& b)
{
    // Comparing the text first lets a name without a key code still match itself. The kNoKey test
    // below keeps two different unknown names from counting as the same input.
    if (a == b)
        return true;
    const KeyCode code = FindKeyCode(a);
    return code != kNoKey && code == FindKeyCode(b);
}

} // namespace

KeyBindingCapture::KeyBindingCapture(MenuComponents* components_, PopupQueue* popups_)
    : components(components_), popups(popups_)
{
    InputHandler* input = components != nullptr ? components->input : nullptr;
    if (input == nullptr)
        return;
    // Taken now so that a request arriving before the first HandleInput already knows which device
    // is in use.
    lastDeviceKind = input->GetUserInput().deviceKind;
    pressConnection_ = input->GetPressEvent().Connect([this](int32_t id) { OnRawInput(id); });
    stepConnection_ = input->GetInputEvent().Connect([this](UserInput&) { OnInputStep(); });
}

KeyBindingCapture::~KeyBindingCapture()
{
    // Both handlers hold this, so they are disconnected before the press sets they write to are
    // destroyed.
    pressConnection_.reset();
    stepConnection_.reset();
}

KeyBindingRequestFunction KeyBindingCapture::MakeRequestFunction()
{
    // The returned function holds this and must not be called once the capture is gone.
    return [this](KeyBindingRequestKind kind, const std::string& action, const std::string& binding,
                  const std::string& otherBinding) { OnKeyBindingRequest(kind, action, binding, otherBinding); };
}

void KeyBindingCapture::OnKeyBindingRequest(KeyBindingRequestKind kind, const std::string& action,
                                            const std::string& binding, const std::string& otherBinding)
{
    const bool pad = IsPadMode();
    if (kind == KeyBindingRequestKind::SetSlot1 || kind == KeyBindingRequestKind::SetSlot2) {
        message = std::make_shared<MenuMessage>(components, Localize(pad ? kWaitTitleGamepad : kWaitTitleKeyboard),
                                                Localize(pad ? kWaitTextGamepad : kWaitTextKeyboard));
        request = std::make_unique<KeyBindingRequest>(KeyBindingRequest{kind, action, binding, otherBinding, {}});
        // The input that asked, and a stick still pushed, must not answer.
        heldAtStart_ = pressedThisStep_;
        // Both steps are joined because a held stick's press for the current step may not have
        // arrived yet.
        heldAtStart_.insert(pressedLastStep_.begin(), pressedLastStep_.end());
        return;
    }
    InputContext* controls = Controls();
    // A clear request only touches a binding of the device class in use: with a gamepad active, a
    // keyboard binding is left alone.
    if (controls == nullptr || binding.empty() || IsGamepadBinding(binding) != pad)
        return;
    controls->RemoveBinding(action, binding);
    MarkChanged();
    PlayCue(components != nullptr ? components->acceptSoundName : std::string());
}

void KeyBindingCapture::OnRawInput(int32_t inputId)
{
    // Recorded before the test below, because a later request needs the presses made while nothing
    // was waiting, and OnInputStep needs to see that an ignored input is still held.
    pressedThisStep_.insert(inputId);
    if (!IsWaiting() || heldAtStart_.contains(inputId))
        return;
    // Any accepted press ends the prompt, whatever becomes of it. The message object stays until
    // Update drops it, but each path from here clears the request, so further presses are not
    // taken as answers.
    message->RequestClose();
    const std::string name = GetKeyName(inputId);
    // An input without a name could only erase the slot's class of bindings.
    if (name.empty()) {
        request.reset();
        PlayCue(components != nullptr ? components->cancelSoundName : std::string());
        return;
    }
    // Pressing the input the slot already has closes the prompt with no change and no cue.
    if (SameBinding(name, request->binding)) {
        request.reset();
        return;
    }
    request->capturedBinding = name;
    // Inputs bound to pause or cancel abort the capture, and so cannot be given to another action
    // here.
    if (IsBoundTo(kCancelOrPauseAction, name) || IsBoundTo(kPauseAction, name)) {
        request.reset();
        PlayCue(components != nullptr ? components->cancelSoundName : std::string());
        return;
    }
    ApplyCapturedBinding();
}

void KeyBindingCapture::ApplyCapturedBinding()
{
    if (request == nullptr)
        return;
    // Moved out first, so that every return below leaves no request waiting.
    const std::unique_ptr<KeyBindingRequest> pending = std::move(request);
    InputContext* controls = Controls();
    const std::string& captured = pending->capturedBinding;
    if (controls == nullptr || captured.empty())
        return;
    const bool capturedPad = IsGamepadBinding(captured);
    const bool oldPad = IsGamepadBinding(pending->binding);

    std::vector<std::string> pointer;
    controls->GetBindings(kPointerAction, pointer);
    if (!pointer.empty() && SameBinding(pointer.front(), captured)) {
        ShowRefusal(kPointerRefusedText, kPointerRefusedTitle);
        return;
    }
    // The input must be of the device class in use, and also of the class of the binding it
    // replaces. An empty slot has no class, so only the first test applies to it.
    if (capturedPad != IsPadMode() || (capturedPad != oldPad && !pending->binding.empty())) {
        ShowRefusal(kWrongInputText, kWrongInputTitle);
        return;
    }

    std::vector<std::string> bindings;
    controls->GetBindings(pending->action, bindings);
    std::string kept;
    for (const std::string& binding : bindings) {
        // Bindings of the other device class stay: a new key leaves the action's gamepad bindings
        // as they were.
        if (IsGamepadBinding(binding) != capturedPad)
            continue;
        controls->RemoveBinding(pending->action, binding);
        // At most one other binding survives, the first that is neither the replaced one nor the
        // captured one; further ones of this class are removed for good.
        if (kept.empty() && !SameBinding(binding, pending->binding) && !SameBinding(binding, captured))
            kept = binding;
    }
    // The order of adding decides the slots. With A and B bound, putting C in place of A in slot 1
    // keeps B and adds C, B; putting C in place of B in slot 2 keeps A and adds A, C.
    if (pending->kind == KeyBindingRequestKind::SetSlot2) {
        if (!kept.empty())
            controls->AddBinding(pending->action, kept);
        controls->AddBinding(pending->action, captured);
    } else {
        controls->AddBinding(pending->action, captured);
        if (!kept.empty())
            controls->AddBinding(pending->action, kept);
    }
    PlayCue(components != nullptr ? components->acceptSoundName : std::string());
    // Raised once, after the last change, so that listeners read the final bindings and not a
    // half-emptied action.
    MarkChanged();
}

bool KeyBindingCapture::HandleInput(UserInput& input)
{
    if (message == nullptr) {
        // The device kind is not updated while the message shows, so a captured input is checked
        // against the device that was in use when the request came.
        lastDeviceKind = input.deviceKind;
        return false;
    }
    // The message reads the input before the rest is consumed; the other way round it would see
    // nothing.
    message->HandleInput(input);
    input.ConsumeAll();
    return true;
}

bool KeyBindingCapture::Update(const FrameParams& params)
{
    if (message == nullptr)
        return false;
    message->Update(params);
    // The frame that finds the message closed drops it and returns false, so the menu resumes in
    // that same frame.
    if (!message->closed)
        return true;
    message.reset();
    return false;
}

bool KeyBindingCapture::Draw(RenderContext& context)
{
    if (message == nullptr)
        return false;
    message->LayoutToView();
    message->Draw(context);
    return true;
}

std::vector<std::string> KeyBindingCapture::Dump() const
{
    return message != nullptr ? DumpUiTree(*message, "key_capture") : std::vector<std::string>();
}

void KeyBindingCapture::ResetControls()
{
    InputContext* controls = Controls();
    if (controls == nullptr)
        return;
    controls->ResetToFile();
    // A reset counts as a change, so SaveControls will write it.
    MarkChanged();
}

bool KeyBindingCapture::SaveControls()
{
    InputContext* controls = Controls();
    // Nothing is written unless something changed. The flag is not cleared here, so a later call
    // saves again.
    return bindingsChanged && controls != nullptr && controls->Save();
}

InputContext* KeyBindingCapture::Controls() const
{
    return components != nullptr && components->input != nullptr ? components->input->GetContext(kContext) : nullptr;
}

bool KeyBindingCapture::IsBoundTo(const char* action, const std::string& name) const
{
    const InputContext* controls = Controls();
    if (controls == nullptr)
        return false;
    std::vector<std::string> bindings;
    controls->GetBindings(action, bindings);
    // Any of the action's bindings counts, unlike the pointer check, which looks only at the
    // first.
    return std::any_of(bindings.begin(), bindings.end(),
                       [&name](const std::string& binding) { return SameBinding(binding, name); });
}

void KeyBindingCapture::MarkChanged()
{
    bindingsChanged = true;
    RaiseSystemEvent(&SystemEvents::ControlsChanged);
}

void KeyBindingCapture::PlayCue(const std::string& cue) const
{
    // Callers pass an empty name when there are no components, and that plays nothing.
    if (components != nullptr && components->sound != nullptr && !cue.empty())
        components->sound->Play(cue, 0, fpVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
}

void KeyBindingCapture::ShowRefusal(const char* textKey, const char* titleKey) const
{
    PopupQueue* queue = popups != nullptr ? popups : PopupQueue::GetGlobal();
    if (queue != nullptr)
        queue->ShowPopupMessage(Localize(textKey), Localize(titleKey), kNoCountdown);
}

void KeyBindingCapture::OnInputStep()
{
    // Must run before the set is moved away below. A stick held since the request reports a press
    // each step and stays ignored; the first step without one frees it, and its next push can
    // answer.
    std::erase_if(heldAtStart_, [this](int32_t id) { return !pressedThisStep_.contains(id); });
    pressedLastStep_ = std::move(pressedThisStep_);
    // A moved-from set has unspecified contents, so it is emptied explicitly for the next step.
    pressedThisStep_.clear();
}

} // namespace qrn
