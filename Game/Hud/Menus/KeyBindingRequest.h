#pragma once
// What a key-binding row asks of its options menu: wait for an input for one of its two slots,
// or clear one. The menu keeps at most one pending request while it waits.
#include <cstdint>
#include <functional>
#include <string>

#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

// Slot 1 is a row's "button_set1", slot 2 its "button_set2".
#define QRN_KEY_BINDING_REQUEST_KIND_WORDS(X)                                                                          \
    X(SetSlot1, 0, "set_slot_1")                                                                                       \
    X(SetSlot2, 1, "set_slot_2")                                                                                       \
    X(ClearSlot1, 2, "clear_slot_1")                                                                                   \
    X(ClearSlot2, 3, "clear_slot_2")
QRN_VOCABULARY(KeyBindingRequestKind, int32_t, QRN_KEY_BINDING_REQUEST_KIND_WORDS)

struct KeyBindingRequest
{
    KeyBindingRequestKind kind = KeyBindingRequestKind::SetSlot1;
    std::string action;
    std::string binding;      // the binding now in the slot; empty when unbound
    std::string otherBinding; // the binding in the row's other slot
    std::string capturedBinding;
};

// A row's way to ask: (kind, action, binding in the slot, binding in the other slot).
using KeyBindingRequestFunction = std::function<void(KeyBindingRequestKind kind, const std::string& action,
                                                     const std::string& binding, const std::string& otherBinding)>;

} // namespace qrn
