/*
 * Checks the lookups that tie input names to numbers: key and axis codes, SDL scancodes,
 * controller and mouse buttons, trigger words, device kinds and controller GUIDs. The tests run
 * tables of cases, with many codes written as plain numbers, so moving a key within the code order
 * fails here. A failed lookup gives a fixed fallback, such as kNoKey, an empty name or a default
 * kind, and the tables include such cases.
 */
#include "Framework/Code/Common/Input/InputNames.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

TEST(InputNamesTest, KeyNamesMatchInAnyCaseButAreNotTrimmed)
{
    struct Case
    {
        const char* name;
        KeyCode code;
    };
    // A space before or after the name is enough to miss. "Gamepad.AnalogueLeftX" is an axis name,
    // and axes have a list of their own, so it is no key either.
    const Case cases[] = {{"Gamepad.A", 106},
                          {"gamepad.a", 106},
                          {"GAMEPAD.A", 106},
                          {"gAmEpAd.A", 106},
                          {"Gamepad.A ", kNoKey},
                          {" Gamepad.A", kNoKey},
                          {"key.space", 45},
                          {"Key.Up", 0},
                          {"Key.Z", 29},
                          {"Key.0", 30},
                          {"Key.F15", 90},
                          {"Key.LeftAlt", 100},
                          {"Mouse.Left", 101},
                          {"Gamepad.LeftStickUp", 121},
                          {"Gamepad.RightTrigger", 130},
                          {"Dummy.MouseDrag", 133},
                          {"Gamepad.AnalogueLeftX", kNoKey},
                          {"", kNoKey}};
    for (const Case& c : cases)
        EXPECT_EQ(FindKeyCode(c.name), c.code) << '"' << c.name << '"';
}

TEST(InputNamesTest, EveryKeyCodeHasItsOwnNameAndRoundTrips)
{
    // kNoKey is both the "no key" value and the end of the range, so the codes below it must have
    // no gaps. If two codes shared a name, the search could give back only one of them and the
    // other would fail.
    for (KeyCode code = 0; code < kNoKey; ++code) {
        const std::string name = GetKeyName(code);
        ASSERT_FALSE(name.empty()) << code;
        EXPECT_EQ(FindKeyCode(name), code) << name;
    }
    // The codes just outside the range, on both sides, give an empty name.
    EXPECT_EQ(GetKeyName(kNoKey), "");
    EXPECT_EQ(GetKeyName(-1), "");
}

TEST(InputNamesTest, AxisNames)
{
    struct Case
    {
        const char* name;
        AxisCode code;
    };
    // Axis names follow the same rules as key names: any case matches, a trailing space does not.
    // "Gamepad.A" is a key and so no axis.
    const Case cases[] = {
        {"Mouse.X", 0},         {"mouse.wheel", 3},   {"Gamepad.AnalogueLeftY", 5}, {"GAMEPAD.TRIGGERRIGHT", 9},
        {"Gamepad.A", kNoAxis}, {"Mouse.X ", kNoAxis}};
    for (const Case& c : cases)
        EXPECT_EQ(FindAxisCode(c.name), c.code) << c.name;
    EXPECT_EQ(GetAxisName(6), "Gamepad.AnalogueRightX");
    EXPECT_EQ(GetAxisName(kNoAxis), "");
}

TEST(InputNamesTest, DirectionKeys)
{
    struct Case
    {
        int32_t index;
        float value;
        KeyCode key;
    };
    // The index is the axis code less 4: 0 and 1 are the left stick, 2 and 3 the right, 4 and 5
    // the triggers. On a stick the sign picks the key, and 0.0 counts as positive, so index 0
    // gives 124, right. Triggers ignore the sign, and 9, which is past the last axis, gives the
    // left trigger's 129.
    const Case cases[] = {{0, -0.5f, 123}, {0, 0.0f, 124},  {1, -0.5f, 121}, {1, 0.5f, 122}, {2, -1.0f, 127},
                          {2, 1.0f, 128},  {3, -0.1f, 125}, {3, 0.1f, 126},  {4, 0.7f, 129}, {4, -0.7f, 129},
                          {5, 0.7f, 130},  {5, -0.7f, 130}, {9, 0.7f, 129}};
    for (const Case& c : cases)
        EXPECT_EQ(GetDirectionKey(c.index, c.value), c.key) << c.index << " " << c.value;
}

TEST(InputNamesTest, ScancodesTranslateBothWays)
{
    struct Case
    {
        int32_t scancode;
        const char* name; // empty: no key
    };
    // The two orders differ, so one fixed offset would not do: Key.0 has key code 30 but scancode
    // 39, while scancode 30 is Key.1. Codes 227 and 231 lie among the modifier keys but have no
    // key here, and 512 is past SDL's last scancode.
    const Case cases[] = {{4, "Key.A"},
                          {29, "Key.Z"},
                          {30, "Key.1"},
                          {39, "Key.0"},
                          {44, "Key.Space"},
                          {46, "Key.Equals"},
                          {82, "Key.Up"},
                          {98, "Key.Numpad0"},
                          {103, "Key.NumpadEquals"},
                          {106, "Key.F15"},
                          {224, "Key.LeftCtrl"},
                          {230, "Key.RightAlt"},
                          {227, ""},
                          {231, ""},
                          {0, ""},
                          {512, ""}};
    for (const Case& c : cases) {
        const KeyCode key = ScancodeToKey(c.scancode);
        // The way back is tried only for scancodes that have a key, since kNoKey leads to no
        // scancode.
        if (c.name[0] == '\0') {
            EXPECT_EQ(key, kNoKey) << c.scancode;
        } else {
            EXPECT_EQ(GetKeyName(key), c.name) << c.scancode;
            EXPECT_EQ(KeyToScancode(key), c.scancode) << c.name;
        }
    }
    // Mouse, gamepad and dummy inputs are key codes too, but no keyboard key stands behind them.
    for (const KeyCode noScancode : {kKeyMouseLeft, kKeyGamepadA, 133, kNoKey})
        EXPECT_EQ(KeyToScancode(noScancode), kNoScancode) << noScancode;
}

TEST(InputNamesTest, ControllerAndMouseButtons)
{
    // The numbers are SDL's game controller buttons; 14 is the last one with a key, and -1 is
    // SDL's invalid button.
    EXPECT_EQ(GetControllerButtonKey(0), FindKeyCode("Gamepad.A"));
    EXPECT_EQ(GetControllerButtonKey(4), FindKeyCode("Gamepad.Back"));
    EXPECT_EQ(GetControllerButtonKey(14), FindKeyCode("Gamepad.DpadRight"));
    EXPECT_EQ(GetControllerButtonKey(15), kNoKey);
    EXPECT_EQ(GetControllerButtonKey(-1), kNoKey);
    // SDL counts mouse buttons from 1, so 0 is as invalid as 6.
    const std::pair<int32_t, const char*> mouse[] = {
        {1, "Mouse.Left"}, {2, "Mouse.Middle"}, {3, "Mouse.Right"}, {4, "Mouse.Extra1"}, {5, "Mouse.Extra2"}};
    for (const auto& [button, name] : mouse)
        EXPECT_EQ(GetKeyName(GetMouseButtonKey(button)), name) << button;
    EXPECT_EQ(GetMouseButtonKey(0), kNoKey);
    EXPECT_EQ(GetMouseButtonKey(6), kNoKey);
}

TEST(InputNamesTest, TriggerMaskWordsAreExact)
{
    // Each word is one bit, and "all" is their sum, 1 + 2 + 4 + 8 = 15. Anything else, including a
    // word in the wrong case or with a space, falls back to 1, Down.
    const std::pair<const char*, int32_t> cases[] = {{"down", 1},   {"pressed", 2}, {"released", 4},
                                                     {"repeat", 8}, {"all", 15},    {"Pressed", 1},
                                                     {"", 1},       {"none", 1},    {"pressed ", 1}};
    for (const auto& [text, mask] : cases)
        EXPECT_EQ(ToNumber(ParseTriggerMask(text)), mask) << '"' << text << '"';
    // A null text takes the same fallback, so a caller need not check for it.
    EXPECT_EQ(ParseTriggerMask(nullptr), InputTriggerMask::Down);
}

TEST(InputNamesTest, DeviceKindWords)
{
    // Words must match exactly. An unknown one gives 0, which is a different value from mouse and
    // keyboard, so a failed parse can be told apart.
    const std::pair<const char*, int32_t> cases[] = {
        {"mouse_and_keyboard", 1}, {"gamepad_xbox", 7}, {"touchscreen", 10}, {"Gamepad_Xbox", 0}, {"", 0}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ToNumber(ParseDeviceKind(text)), value) << text;
    // The gamepad kinds form one block from 2 to 9. A new kind put in front of or inside it shifts
    // these numbers and the ones in the table above.
    for (int32_t kind = 0; kind <= 10; ++kind)
        EXPECT_EQ(IsGamepadKind(static_cast<DeviceKind>(kind)), kind >= 2 && kind <= 9) << kind;
}

TEST(InputNamesTest, ControllerKindsByGuid)
{
    // The whole text is compared, and a GUID that is not known is no error: it gives
    // GamepadGeneric, as does an empty text.
    const std::pair<const char*, DeviceKind> cases[] = {
        {"030000004c0500006802000000010000", DeviceKind::GamepadPlaystation},
        {"030000004c050000cc09000000010000", DeviceKind::GamepadPlaystation},
        {"03000000f025000021c1000010010000", DeviceKind::GamepadPlaystation},
        {"00000000000000000000000000000000", DeviceKind::GamepadXbox},
        {"050000007e0500000920000001000000", DeviceKind::GamepadNxJoycon},
        {"03000000bd12000015d0000010010000", DeviceKind::GamepadSnes},
        {"030000004C0500006802000000010000", DeviceKind::GamepadGeneric}, // exact: upper case is another text
        {"030000005e0400008e02000010010000", DeviceKind::GamepadGeneric},
        {"", DeviceKind::GamepadGeneric}};
    for (const auto& [guid, kind] : cases)
        EXPECT_EQ(FindControllerKind(guid), kind) << guid;
}

} // namespace
} // namespace qrn
