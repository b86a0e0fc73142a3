/*
 * Translates between the numeric codes used for input and the outside forms of the same inputs:
 * binding names, SDL scancodes, SDL button numbers and controller GUIDs. The constant arrays are
 * the source, and lookup tables are built from them on first use and then only read. A key's code
 * is its position in the name array, and the scancode pairs, the direction keys and the controller
 * button offset all rely on that order. Input that matches nothing gives a "none" value or a
 * default instead of an error.
 */
#include "Framework/Code/Common/Input/InputNames.h"

#include <array>
#include <cctype>
#include <unordered_map>
#include <utility>

namespace qrn {

namespace {

// Key names in code order: the index is the code.
const char* const kKeyNames[kNoKey] = {
    "Key.Up",
    "Key.Down",
    "Key.Left",
    "Key.Right",
    "Key.A",
    "Key.B",
    "Key.C",
    "Key.D",
    "Key.E",
    "Key.F",
    "Key.G",
    "Key.H",
    "Key.I",
    "Key.J",
    "Key.K",
    "Key.L",
    "Key.M",
    "Key.N",
    "Key.O",
    "Key.P",
    "Key.Q",
    "Key.R",
    "Key.S",
    "Key.T",
    "Key.U",
    "Key.V",
    "Key.W",
    "Key.X",
    "Key.Y",
    "Key.Z",
    "Key.0",
    "Key.1",
    "Key.2",
    "Key.3",
    "Key.4",
    "Key.5",
    "Key.6",
    "Key.7",
    "Key.8",
    "Key.9",
    "Key.Backspace",
    "Key.Tab",
    "Key.Return",
    "Key.Pause",
    "Key.Escape",
    "Key.Space",
    "Key.Comma",
    "Key.Minus",
    "Key.Period",
    "Key.Equals",
    "Key.Slash",
    "Key.LeftBracket",
    "Key.RightBracket",
    "Key.Delete",
    "Key.Insert",
    "Key.Home",
    "Key.End",
    "Key.PageUp",
    "Key.PageDown",
    "Key.Numpad0",
    "Key.Numpad1",
    "Key.Numpad2",
    "Key.Numpad3",
    "Key.Numpad4",
    "Key.Numpad5",
    "Key.Numpad6",
    "Key.Numpad7",
    "Key.Numpad8",
    "Key.Numpad9",
    "Key.NumpadPeriod",
    "Key.NumpadDivide",
    "Key.NumpadMultiply",
    "Key.NumpadMinus",
    "Key.NumpadPlus",
    "Key.NumpadEnter",
    "Key.NumpadEquals",
    "Key.F1",
    "Key.F2",
    "Key.F3",
    "Key.F4",
    "Key.F5",
    "Key.F6",
    "Key.F7",
    "Key.F8",
    "Key.F9",
    "Key.F10",
    "Key.F11",
    "Key.F12",
    "Key.F13",
    "Key.F14",
    "Key.F15",
    "Key.NumLock",
    "Key.CapsLock",
    "Key.ScrollLock",
    "Key.PrintScreen",
    "Key.RightShift",
    "Key.LeftShift",
    "Key.RightCtrl",
    "Key.LeftCtrl",
    "Key.RightAlt",
    "Key.LeftAlt",
    "Mouse.Left",
    "Mouse.Right",
    "Mouse.Middle",
    "Mouse.Extra1",
    "Mouse.Extra2",
    "Gamepad.A",
    "Gamepad.B",
    "Gamepad.X",
    "Gamepad.Y",
    "Gamepad.Back",
    "Gamepad.Guide",
    "Gamepad.Start",
    "Gamepad.LeftStick",
    "Gamepad.RightStick",
    "Gamepad.LeftShoulder",
    "Gamepad.RightShoulder",
    "Gamepad.DpadUp",
    "Gamepad.DpadDown",
    "Gamepad.DpadLeft",
    "Gamepad.DpadRight",
    "Gamepad.LeftStickUp",
    "Gamepad.LeftStickDown",
    "Gamepad.LeftStickLeft",
    "Gamepad.LeftStickRight",
    "Gamepad.RightStickUp",
    "Gamepad.RightStickDown",
    "Gamepad.RightStickLeft",
    "Gamepad.RightStickRight",
    "Gamepad.LeftTrigger",
    "Gamepad.RightTrigger",
    "Dummy.MousePan",
    "Dummy.MouseLeftClick",
    "Dummy.MouseDrag",
};

// Key code and SDL2 scancode of the same keyboard key.
const std::pair<KeyCode, int32_t> kKeyScancodes[] = {
    {0, 82},    {1, 81},  {2, 80},  {3, 79},  {4, 4},   {5, 5},    {6, 6},    {7, 7},    {8, 8},    {9, 9},
    {10, 10},   {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15},  {16, 16},  {17, 17},  {18, 18},  {19, 19},
    {20, 20},   {21, 21}, {22, 22}, {23, 23}, {24, 24}, {25, 25},  {26, 26},  {27, 27},  {28, 28},  {29, 29},
    {30, 39},   {31, 30}, {32, 31}, {33, 32}, {34, 33}, {35, 34},  {36, 35},  {37, 36},  {38, 37},  {39, 38},
    {40, 42},   {41, 43}, {42, 40}, {43, 72}, {44, 41}, {45, 44},  {46, 54},  {47, 45},  {48, 55},  {49, 46},
    {50, 56},   {51, 47}, {52, 48}, {53, 76}, {54, 73}, {55, 74},  {56, 77},  {57, 75},  {58, 78},  {59, 98},
    {60, 89},   {61, 90}, {62, 91}, {63, 92}, {64, 93}, {65, 94},  {66, 95},  {67, 96},  {68, 97},  {69, 99},
    {70, 84},   {71, 85}, {72, 86}, {73, 87}, {74, 88}, {75, 103}, {76, 58},  {77, 59},  {78, 60},  {79, 61},
    {80, 62},   {81, 63}, {82, 64}, {83, 65}, {84, 66}, {85, 67},  {86, 68},  {87, 69},  {88, 104}, {89, 105},
    {90, 106},  {91, 83}, {92, 57}, {93, 71}, {94, 70}, {95, 229}, {96, 225}, {97, 228}, {98, 224}, {99, 230},
    {100, 226},
};

// The index is the axis code here as well, from 0 for "Mouse.X" to 9 for "Gamepad.TriggerRight".
// The six gamepad axes must stay together and in this order, since GetDirectionKey receives an
// axis as its distance from the left stick's x axis.
const char* const kAxisNames[kNoAxis] = {"Mouse.X",
                                         "Mouse.Y",
                                         "Mouse.Hover",
                                         "Mouse.Wheel",
                                         "Gamepad.AnalogueLeftX",
                                         "Gamepad.AnalogueLeftY",
                                         "Gamepad.AnalogueRightX",
                                         "Gamepad.AnalogueRightY",
                                         "Gamepad.TriggerLeft",
                                         "Gamepad.TriggerRight"};

// Controllers known by their joystick GUID; any other is a generic gamepad.
const std::pair<const char*, DeviceKind> kControllerKinds[] = {
    {"00000000000000000000000000000000", DeviceKind::GamepadXbox},
    {"7e050920000000000000504944564944", DeviceKind::GamepadNxJoycon},
    {"7e050000000000000920000000000000", DeviceKind::GamepadNxJoycon},
    {"030000007e0500000920000000000000", DeviceKind::GamepadNxJoycon},
    {"050000007e0500000920000001000000", DeviceKind::GamepadNxJoycon},
    {"79001100000000000000504944564944", DeviceKind::GamepadSnes},
    {"83056020000000000000504944564944", DeviceKind::GamepadSnes},
    {"00f0f100000000000000504944564944", DeviceKind::GamepadSnes},
    {"0300000000f00000f100000000010000", DeviceKind::GamepadSnes},
    {"03000000bd12000015d0000000000000", DeviceKind::GamepadSnes},
    {"03000000790000001100000000000000", DeviceKind::GamepadSnes},
    {"0300000000f000000300000000000000", DeviceKind::GamepadSnes},
    {"030000008f0e00001330000000000000", DeviceKind::GamepadSnes},
    {"03000000830500006020000000000000", DeviceKind::GamepadSnes},
    {"030000001008000001e5000000000000", DeviceKind::GamepadSnes},
    {"030000008f0e00001330000011010000", DeviceKind::GamepadSnes},
    {"03000000830500006020000000010000", DeviceKind::GamepadSnes},
    {"030000001008000001e5000006010000", DeviceKind::GamepadSnes},
    {"03000000790000001100000006010000", DeviceKind::GamepadSnes},
    {"03000000bd12000015d0000000010000", DeviceKind::GamepadSnes},
    {"030000008f0e00001330000010010000", DeviceKind::GamepadSnes},
    {"03000000830500006020000010010000", DeviceKind::GamepadSnes},
    {"030000001008000001e5000010010000", DeviceKind::GamepadSnes},
    {"030000009b2800000300000001010000", DeviceKind::GamepadSnes},
    {"03000000790000001100000010010000", DeviceKind::GamepadSnes},
    {"03000000bd12000015d0000010010000", DeviceKind::GamepadSnes},
    {"88880803000000000000504944564944", DeviceKind::GamepadPlaystation},
    {"4c056802000000000000504944564944", DeviceKind::GamepadPlaystation},
    {"25090500000000000000504944564944", DeviceKind::GamepadPlaystation},
    {"6f0e1e01000000000000504944564944", DeviceKind::GamepadPlaystation},
    {"341a3608000000000000504944564944", DeviceKind::GamepadPlaystation},
    {"4c05c405000000000000504944564944", DeviceKind::GamepadPlaystation},
    {"4c05cc09000000000000504944564944", DeviceKind::GamepadPlaystation},
    {"4c05a00b000000000000504944564944", DeviceKind::GamepadPlaystation},
    {"10080300000000000000504944564944", DeviceKind::GamepadPlaystation},
    {"8f0e0100000000000000504944564944", DeviceKind::GamepadPlaystation},
    {"10080100000000000000504944564944", DeviceKind::GamepadPlaystation},
    {"03000000100800000100000010010000", DeviceKind::GamepadPlaystation},
    {"4c050000000000006802000000000000", DeviceKind::GamepadPlaystation},
    {"4c05000000000000c405000000000000", DeviceKind::GamepadPlaystation},
    {"030000006f0e00003001000001010000", DeviceKind::GamepadPlaystation},
    {"4c05000000000000cc09000000000000", DeviceKind::GamepadPlaystation},
    {"03000000250900000500000000010000", DeviceKind::GamepadPlaystation},
    {"03000000341a00003608000000000000", DeviceKind::GamepadPlaystation},
    {"030000006b1400000055000000000000", DeviceKind::GamepadPlaystation},
    {"030000000d0f00008500000000000000", DeviceKind::GamepadPlaystation},
    {"030000000d0f00005f00000000000000", DeviceKind::GamepadPlaystation},
    {"030000000d0f00005e00000000000000", DeviceKind::GamepadPlaystation},
    {"030000000d0f00006e00000000000000", DeviceKind::GamepadPlaystation},
    {"030000000d0f00006600000000000000", DeviceKind::GamepadPlaystation},
    {"030000006f0e00002401000000000000", DeviceKind::GamepadPlaystation},
    {"03000000380700005032000000000000", DeviceKind::GamepadPlaystation},
    {"03000000380700005082000000000000", DeviceKind::GamepadPlaystation},
    {"03000000380700008433000000000000", DeviceKind::GamepadPlaystation},
    {"03000000380700008483000000000000", DeviceKind::GamepadPlaystation},
    {"03000000380700008134000000000000", DeviceKind::GamepadPlaystation},
    {"03000000380700008184000000000000", DeviceKind::GamepadPlaystation},
    {"03000000380700008034000000000000", DeviceKind::GamepadPlaystation},
    {"03000000380700008084000000000000", DeviceKind::GamepadPlaystation},
    {"03000000380700008532000000000000", DeviceKind::GamepadPlaystation},
    {"03000000380700003888000000000000", DeviceKind::GamepadPlaystation},
    {"03000000380700001888000000000000", DeviceKind::GamepadPlaystation},
    {"03000000380700008081000000000000", DeviceKind::GamepadPlaystation},
    {"030000008f0e00007530000000000000", DeviceKind::GamepadPlaystation},
    {"03000000e30500009605000000000000", DeviceKind::GamepadPlaystation},
    {"03000000100800000100000000000000", DeviceKind::GamepadPlaystation},
    {"03000000100800000300000000000000", DeviceKind::GamepadPlaystation},
    {"030000004c0500006802000000000000", DeviceKind::GamepadPlaystation},
    {"03000000888800000803000000000000", DeviceKind::GamepadPlaystation},
    {"03000000250900000500000000000000", DeviceKind::GamepadPlaystation},
    {"03000000100000008200000000000000", DeviceKind::GamepadPlaystation},
    {"030000004c050000a00b000000000000", DeviceKind::GamepadPlaystation},
    {"030000004c050000c405000000000000", DeviceKind::GamepadPlaystation},
    {"030000004c050000cc09000000000000", DeviceKind::GamepadPlaystation},
    {"03000000666600000488000000000000", DeviceKind::GamepadPlaystation},
    {"03000000d90400000200000000000000", DeviceKind::GamepadPlaystation},
    {"030000006f0e00001e01000000000000", DeviceKind::GamepadPlaystation},
    {"030000000d0f00005f00000000010000", DeviceKind::GamepadPlaystation},
    {"030000000d0f00005e00000000010000", DeviceKind::GamepadPlaystation},
    {"030000000d0f00006e00000000010000", DeviceKind::GamepadPlaystation},
    {"030000000d0f00006600000000010000", DeviceKind::GamepadPlaystation},
    {"03000000380700005032000000010000", DeviceKind::GamepadPlaystation},
    {"03000000380700005082000000010000", DeviceKind::GamepadPlaystation},
    {"030000004c0500006802000000010000", DeviceKind::GamepadPlaystation},
    {"030000004c050000a00b000000010000", DeviceKind::GamepadPlaystation},
    {"030000004c050000c405000000010000", DeviceKind::GamepadPlaystation},
    {"030000004c050000cc09000000010000", DeviceKind::GamepadPlaystation},
    {"03000000666600006706000000010000", DeviceKind::GamepadPlaystation},
    {"030000000d0f00005f00000011010000", DeviceKind::GamepadPlaystation},
    {"030000000d0f00005e00000011010000", DeviceKind::GamepadPlaystation},
    {"03000000341a00003608000011010000", DeviceKind::GamepadPlaystation},
    {"030000004c0500006802000010010000", DeviceKind::GamepadPlaystation},
    {"030000004c0500006802000010810000", DeviceKind::GamepadPlaystation},
    {"030000004c0500006802000011010000", DeviceKind::GamepadPlaystation},
    {"030000004c0500006802000011810000", DeviceKind::GamepadPlaystation},
    {"050000004c0500006802000000010000", DeviceKind::GamepadPlaystation},
    {"050000004c0500006802000000810000", DeviceKind::GamepadPlaystation},
    {"050000004c0500006802000000800000", DeviceKind::GamepadPlaystation},
    {"05000000504c415953544154494f4e00", DeviceKind::GamepadPlaystation},
    {"060000004c0500006802000000010000", DeviceKind::GamepadPlaystation},
    {"030000004c050000a00b000011010000", DeviceKind::GamepadPlaystation},
    {"030000004c050000a00b000011810000", DeviceKind::GamepadPlaystation},
    {"030000004c050000c405000011010000", DeviceKind::GamepadPlaystation},
    {"030000004c050000c405000011810000", DeviceKind::GamepadPlaystation},
    {"030000004c050000cc09000011010000", DeviceKind::GamepadPlaystation},
    {"030000004c050000cc09000011810000", DeviceKind::GamepadPlaystation},
    {"050000004c050000c405000000010000", DeviceKind::GamepadPlaystation},
    {"050000004c050000c405000000810000", DeviceKind::GamepadPlaystation},
    {"050000004c050000cc09000000010000", DeviceKind::GamepadPlaystation},
    {"050000004c050000cc09000000810000", DeviceKind::GamepadPlaystation},
    {"030000006f0e00001e01000011010000", DeviceKind::GamepadPlaystation},
    {"03000000f025000021c1000010010000", DeviceKind::GamepadPlaystation},
};

// Binding names are typed by hand, so letter case must not matter.
struct UpperHash
{
    // Must fold case exactly as UpperEqual does: two names that compare equal but hash differently
    // would land in different buckets and never be found.
    size_t operator()(const std::string& text) const
    {
        // The start value and the multiplier below are the 32-bit FNV-1a constants. The arithmetic
        // is done in size_t, where unsigned overflow wraps by definition, so results can differ
        // between 32-bit and 64-bit builds and suit only tables in memory.
        size_t h = 2166136261u;
        // Each character goes through unsigned char first, because toupper is undefined for
        // negative values other than EOF, and a plain char above 127 may be negative.
        for (const char c : text)
            h = (h ^ static_cast<size_t>(std::toupper(static_cast<unsigned char>(c)))) * 16777619u;
        return h;
    }
};

// The equality that goes with UpperHash: "key.a" and "KEY.A" are one name, while a stray space
// makes a different one, since nothing is trimmed.
struct UpperEqual
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        // Besides saving work, this keeps the loop within b, as it runs to the length of a.
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
                return false;
        }
        return true;
    }
};

using NameTable = std::unordered_map<std::string, int32_t, UpperHash, UpperEqual>;

// Turns a name array into a table from name to index. Taking the array by reference lets N be
// deduced from its declared size, so no separate count has to be kept. Each slot needs a name: a
// shorter initializer list would leave null pointers at the end, and a std::string cannot be built
// from null.
template <size_t N>
NameTable MakeNameTable(const char* const (&names)[N])
{
    NameTable table;
    // emplace leaves an existing entry alone, so if two names differed only in letter case, the
    // lower index would win and the higher code could not be found by name.
    for (size_t i = 0; i < N; ++i)
        table.emplace(names[i], static_cast<int32_t>(i));
    return table;
}

// The scancode pairs laid out as two arrays, so both directions are a plain index instead of a
// search.
struct ScancodeTables
{
    // The extra slot at the end lets kNoScancode itself be used as an index; the same goes for
    // kNoKey in the array below.
    std::array<KeyCode, kNoScancode + 1> toKey{};
    std::array<int32_t, kNoKey + 1> toScancode{};
};

// Built by the first caller and shared from then on; initialization of a local static is
// thread-safe in C++.
const ScancodeTables& GetScancodeTables()
{
    static const ScancodeTables tables = [] {
        ScancodeTables t;
        // The fills come before the pairs because zero is a real code: without them, a scancode
        // missing from the list would read as 0, which is "Key.Up".
        t.toKey.fill(kNoKey);
        t.toScancode.fill(kNoScancode);
        // Each pair is written in both directions, which keeps the arrays inverse to each other as
        // long as no key or scancode is listed twice. The pair {42, 40} makes scancode 40 give
        // "Key.Return" and key 42 give scancode 40.
        for (const auto& [key, scancode] : kKeyScancodes) {
            t.toKey[static_cast<size_t>(scancode)] = key;
            t.toScancode[static_cast<size_t>(key)] = scancode;
        }
        return t;
    }();
    return tables;
}

} // namespace

// Looks a binding name up without regard to letter case, so "key.a" and "Key.A" both give 4. Axis
// names live in a table of their own, so "Mouse.X" gives kNoKey here.
KeyCode FindKeyCode(const std::string& name)
{
    static const NameTable table = MakeNameTable(kKeyNames);
    const auto it = table.find(name);
    return it == table.end() ? kNoKey : it->second;
}

// Works like FindKeyCode but over the axis names: "mouse.wheel" gives 3, and a key name such as
// "Mouse.Left" gives kNoAxis.
AxisCode FindAxisCode(const std::string& name)
{
    static const NameTable table = MakeNameTable(kAxisNames);
    const auto it = table.find(name);
    return it == table.end() ? kNoAxis : it->second;
}

std::string GetKeyName(KeyCode code)
{
    // The range check keeps negative codes and kNoKey, which is one past the last element, from
    // indexing the array. Code 44 gives "Key.Escape".
    return code >= 0 && code < kNoKey ? kKeyNames[code] : "";
}

std::string GetAxisName(AxisCode code)
{
    // Same bounds rule as GetKeyName, with kNoAxis as the first code outside the array.
    return code >= 0 && code < kNoAxis ? kAxisNames[code] : "";
}

// Gives the key that stands for pushing a gamepad axis one way, so sticks and triggers can be
// bound like buttons. The index counts from the left stick's x axis: 0 and 1 are the left stick's
// x and y, 2 and 3 the right stick's, 4 and 5 the triggers. The sign of the value picks the side,
// and zero counts as positive.
KeyCode GetDirectionKey(int32_t index, float value)
{
    const bool negative = value < 0.0f;
    // The numbers are positions in kKeyNames, so adding or moving a name before them means
    // changing them here too.
    switch (index) {
    case 0:
        return negative ? 123 : 124;
    case 1:
        // Positive y points down, as in SDL: a negative value gives 121, "Gamepad.LeftStickUp",
        // and a positive one 122, "Gamepad.LeftStickDown".
        return negative ? 121 : 122;
    case 2:
        return negative ? 127 : 128;
    case 3:
        return negative ? 125 : 126;
    case 5:
        return kKeyRightTrigger;
    // Index 4, the left trigger, arrives here, and so does any index outside 0 to 5; callers have
    // to pass a gamepad axis.
    default:
        return kKeyLeftTrigger;
    }
}

// SDL scancodes name a key's physical place, not the character the layout prints on it, so the
// result does not change with the keyboard layout. Scancode 39 gives 30, "Key.0"; one that is not
// listed, such as 100, gives kNoKey.
KeyCode ScancodeToKey(int32_t scancode)
{
    // kNoScancode passes the check on purpose: it has its own slot, which holds kNoKey.
    if (scancode < 0 || scancode > kNoScancode)
        return kNoKey;
    return GetScancodeTables().toKey[static_cast<size_t>(scancode)];
}

// The reverse of ScancodeToKey: key 44, "Key.Escape", gives 41. Mouse, gamepad and dummy codes are
// within range but have no pair, so they give kNoScancode, as kNoKey does.
int32_t KeyToScancode(KeyCode code)
{
    if (code < 0 || code > kNoKey)
        return kNoScancode;
    return GetScancodeTables().toScancode[static_cast<size_t>(code)];
}

// SDL numbers its controller buttons 0 to 14 from A to d-pad right, in the same order as the names
// from "Gamepad.A" to "Gamepad.DpadRight", so one offset is enough. Button 11, d-pad up, lies
// eleven places after A in both. The upper limit matters: 15 would run on into
// "Gamepad.LeftStickUp", which is not a button.
KeyCode GetControllerButtonKey(int32_t button)
{
    return button >= 0 && button <= 14 ? kKeyGamepadA + button : kNoKey;
}

// A switch and not an offset, because the orders differ: SDL counts left, middle, right, while the
// key names run left, right, middle.
KeyCode GetMouseButtonKey(int32_t button)
{
    switch (button) {
    case 1:
        return kKeyMouseLeft;
    case 2:
        return kKeyMouseMiddle;
    case 3:
        return kKeyMouseRight;
    case 4:
        return kKeyMouseExtra1;
    case 5:
        return kKeyMouseExtra2;
    default:
        return kNoKey;
    }
}

// Null is swapped for a literal before the call, so ParseWord is never handed a null pointer.
InputTriggerMask ParseTriggerMask(const char* text)
{
    return ParseWord<InputTriggerMask>(text != nullptr ? text : "", InputTriggerMask::Down);
}

// Tells controller families apart by an exact match on the GUID text. Unlike binding names, letter
// case counts here: the listed GUIDs are lower case, as GetJoystickGuid produces them, and an
// upper-case one would come out as GamepadGeneric.
DeviceKind FindControllerKind(const std::string& guid)
{
    // The keys become std::string, so the text is compared and not the pointers. List a GUID under
    // one kind only, since which of two equal keys survives this constructor is unspecified.
    static const std::unordered_map<std::string, DeviceKind> table(std::begin(kControllerKinds),
                                                                   std::end(kControllerKinds));
    const auto it = table.find(guid);
    return it == table.end() ? DeviceKind::GamepadGeneric : it->second;
}

} // namespace qrn
