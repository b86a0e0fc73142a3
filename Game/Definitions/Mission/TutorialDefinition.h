#pragma once
// Tutorial hints grouped by input device kind, and one-time tutorial popups.
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// The device-kind words of indicator sets and input flavours; the numbers are DeviceKind values.
// Lives here until the input layer reads these words itself.
#define QRN_INPUT_FLAVOR_WORDS(X)                                                                                      \
    X(None, 0, nullptr)                                                                                                \
    X(MouseAndKeyboard, 1, "mouse_and_keyboard")                                                                       \
    X(GamepadGeneric, 2, "gamepad_generic")                                                                            \
    X(GamepadNds, 3, "gamepad_nds")                                                                                    \
    X(GamepadWii, 4, "gamepad_wii")                                                                                    \
    X(GamepadNxJoycon, 5, "gamepad_nx_joycon")                                                                         \
    X(GamepadSnes, 6, "gamepad_snes")                                                                                  \
    X(GamepadXbox, 7, "gamepad_xbox")                                                                                  \
    X(GamepadPlaystation, 8, "gamepad_playstation")                                                                    \
    X(GamepadPlaystationVita, 9, "gamepad_playstation_vita")                                                           \
    X(Touchscreen, 10, "touchscreen")
QRN_VOCABULARY(InputFlavor, int32_t, QRN_INPUT_FLAVOR_WORDS)

// The DeviceKind of an input-flavour word; anything else is DeviceKindNone.
DeviceKind ParseDeviceKind(const char* text);

struct TutorialIndicatorInfo
{
    std::string Action;
    std::string Text;
    std::string Filter; // the situation the hint belongs to
    std::string HighlightAbility;
    float Life = 0.0f;
    fpVector2 Offset{0.0f, 0.0f};
    DeviceKind InputFlavor = DeviceKindNone;
    bool TextOnTarget = false;
};

struct TutorialIndicatorSet
{
    DeviceKind InputFlavor = DeviceKindNone;
    std::vector<TutorialIndicatorInfo> Indicators;
};

class TutorialDefinition : public DefinitionBase_AutoDecl<TutorialDefinition>
{
public:
    std::vector<TutorialIndicatorSet> Indicators;

    void Read(pugi::xml_node element) override;

    // Copies of the hints of the set for that device kind (the only set, else
    // the first of that kind, else the first) whose Filter is exactly name.
    std::vector<TutorialIndicatorInfo> GetIndicatorsForAction(std::string_view name, DeviceKind flavor) const;
};

class TutorialPopupDefinition : public DefinitionBase_AutoDecl<TutorialPopupDefinition>,
                                public DefinitionLookup<TutorialPopupDefinition>
{
public:
    mapped_const_string_ref HeaderId; // localization keys
    mapped_const_string_ref DescriptionId;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(TutorialDefinition);
QRN_DECLARE_DEFINITION_TABLE(TutorialPopupDefinition);

} // namespace qrn
