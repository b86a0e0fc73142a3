/*
 * Keeps the menu settings in one macro list, so that a setting's type, XML location and default
 * stand in a single row. The class below expands the list into data members with initialisers, and
 * the source file expands it again into the table that Read walks. A new plain setting therefore
 * needs one new row and no other edit. The macro stays defined after this header because the
 * source file needs it. The whole list is one logical line: each row but the last ends in a
 * backslash, and a // comment inside would swallow the rows after it.
 */
#pragma once
// Presentation switches and sizes of the menus, HUD, cameras and space map.
// Only the definition named "default" is used.
#include <array>
#include <cstdint>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/UI/UiOptions.h"
#include "Game/Definitions/DefinitionTables.h"

// The one list of fields, in reading order: X(type, member, child, attribute
// of the child or nullptr for its text, default).
#define QRN_MENU_DEFINITION_FIELDS(X)                                                                                  \
    X(bool, MouseEdgeScrolling, "MouseEdgeScrolling", nullptr, false)                                                  \
    X(bool, EnableAchievements, "EnableAchievements", nullptr, true)                                                   \
    X(bool, MainMenuExit, "MainMenuExit", nullptr, false)                                                              \
    X(bool, VideoOptions, "VideoOptions", nullptr, true)                                                               \
    X(bool, AdvancedVideoOptions, "AdvancedVideoOptions", nullptr, false)                                              \
    X(bool, InputOptions, "InputOptions", nullptr, true)                                                               \
    X(bool, InputShowPreviousActions, "InputShowPreviousActions", nullptr, true)                                       \
    X(bool, InputShowQuickActions, "InputShowQuickActions", nullptr, false)                                            \
    X(bool, DirectAimOption, "DirectAimOption", nullptr, true)                                                         \
    X(bool, SkipIntroOption, "SkipIntroOption", nullptr, true)                                                         \
    X(bool, AimSensitivityOption, "AimSensitivityOption", nullptr, true)                                               \
    X(bool, ConfirmGuardOption, "ConfirmGuardOption", nullptr, true)                                                   \
    X(bool, ClaimBonusButton, "ClaimBonusButton", nullptr, false)                                                      \
    X(bool, LoadoutInventoryOpaque, "LoadoutInventoryOpaque", nullptr, false)                                          \
    X(bool, HideButtonsUI, "HideButtonsUI", nullptr, false)                                                            \
    X(bool, ShowActionInStatusUI, "ShowActionInStatusUI", nullptr, false)                                              \
    X(bool, ToggleActionsButtons, "ToggleActionsButtons", nullptr, false)                                              \
    X(bool, LateScrollButtonsActive, "LateScrollButtonsActive", nullptr, false)                                        \
    X(bool, PathBlocksPause, "PathBlocksPause", nullptr, true)                                                         \
    X(bool, PauseMenuOverlay, "PauseMenuOverlay", nullptr, false)                                                      \
    X(bool, SpaceMapMouseControl, "SpaceMapMouseControl", nullptr, true)                                               \
    X(bool, RoamingMouseControl, "RoamingMouseControl", nullptr, true)                                                 \
    X(bool, RoamingCameraActorFocusOnTap, "RoamingCameraActorFocusOnTap", nullptr, true)                               \
    X(bool, TapPingEffect, "TapPingEffect", nullptr, false)                                                            \
    X(bool, AimMouseControl, "AimMouseControl", nullptr, true)                                                         \
    X(bool, NoAimGizmoMouseHover, "NoAimGizmoMouseHover", nullptr, false)                                              \
    X(bool, RightStickControlsCamera, "RightStickControlsCamera", nullptr, false)                                      \
    X(bool, CrewUIVertical, "CrewUIVertical", nullptr, false)                                                          \
    X(bool, ActionsUIVertical, "ActionsUIVertical", nullptr, false)                                                    \
    X(bool, AlwaysDrawPauseSubMenu, "AlwaysDrawPauseSubMenu", nullptr, false)                                          \
    X(bool, ActionsUIDescDynamic, "ActionsUIDescDynamic", nullptr, true)                                               \
    X(bool, SpaceMapBriefingDynamic, "SpaceMapBriefingDynamic", nullptr, true)                                         \
    X(bool, SpaceMapBriefingLockedPosition, "SpaceMapBriefingLockedPosition", nullptr, false)                          \
    X(bool, MenuDynamicWidth, "MenuDynamicWidth", nullptr, true)                                                       \
    X(bool, ActionIndicatorWorldSpace, "ActionIndicatorWorldSpace", nullptr, true)                                     \
    X(bool, LogoDuringRankingMenu, "LogoDuringRankingMenu", nullptr, false)                                            \
    X(bool, RightAdjustMissionIcons, "RightAdjustMissionIcons", nullptr, false)                                        \
    X(bool, TopCenterAdjustCrewMenu, "TopCenterAdjustCrewMenu", nullptr, true)                                         \
    X(bool, TopCenterAdjustExpCrewList, "TopCenterAdjustExpCrewList", nullptr, true)                                   \
    X(bool, LoadoutConfirmTextSeparated, "LoadoutConfirmTextSeparated", nullptr, true)                                 \
    X(bool, SlidersAutoDeselectOnRelease, "SlidersAutoDeselectOnRelease", nullptr, false)                              \
    X(bool, AimOnEnemyClick, "AimOnEnemyClick", nullptr, true)                                                         \
    X(bool, EnableZoom, "EnableZoom", nullptr, false)                                                                  \
    X(bool, HideNameLabel, "HideNameLabel", nullptr, true)                                                             \
    X(bool, FadeUiWhileFrozen, "FadeUiWhileFrozen", nullptr, true)                                                     \
    X(bool, ClickableCovers, "ClickableCovers", nullptr, false)                                                        \
    X(bool, TacticsBarPauseToTheLeft, "TacticsBarPauseToTheLeft", nullptr, true)                                       \
    X(bool, TacticsBarCenterButtonsAsGroup, "TacticsBarCenterButtonsAsGroup", nullptr, false)                          \
    X(bool, IndicatorBarsForceBorders, "IndicatorBarsForceBorders", nullptr, false)                                    \
    X(bool, RoamingIndicatorBarDisableBorders, "RoamingIndicatorBarDisableBorders", nullptr, false)                    \
    X(bool, TacticsBarForceBorders, "TacticsBarForceBorders", nullptr, false)                                          \
    X(bool, TacticsBarWidthOverride, "TacticsBarWidthOverride", nullptr, false)                                        \
    X(float, TacticsBarWidthOverrideValue, "TacticsBarWidthOverride", "Value", 500.0f)                                 \
    X(bool, TacticsBarCrossBackButton, "TacticsBarCrossBackButton", nullptr, false)                                    \
    X(bool, MissionBriefBarForceBorders, "MissionBriefBarForceBorders", nullptr, false)                                \
    X(bool, AlwaysShowAimGizmo, "AlwaysShowAimGizmo", nullptr, false)                                                  \
    X(bool, TapToConfirmMove, "TapToConfirmMove", nullptr, true)                                                       \
    X(bool, ActionIndicatorOnTarget, "ActionIndicatorOnTarget", nullptr, false)                                        \
    X(bool, ActionIndicatorShowVerb, "ActionIndicatorShowVerb", nullptr, true)                                         \
    X(bool, AxisSnapEnabled, "AxisSnapEnabled", nullptr, true)                                                         \
    X(bool, TapOnTalkUIToContinue, "TapOnTalkUIToContinue", nullptr, true)                                             \
    X(bool, TapOnMissionCompleteToContinue, "TapOnMissionCompleteToContinue", nullptr, true)                           \
    X(bool, ShopMenuCanOpenOnlyWhenNear, "ShopMenuCanOpenOnlyWhenNear", nullptr, false)                                \
    X(bool, AlwaysShowIndicatorBarInteraction, "AlwaysShowIndicatorBarInteraction", nullptr, false)                    \
    X(bool, BackdropParticles, "BackdropParticles", nullptr, true)                                                     \
    X(bool, MiniMapDisplayOption, "MiniMapDisplayOption", nullptr, true)                                               \
    X(bool, MiniMapToggleInput, "MiniMapToggleInput", nullptr, true)                                                   \
    X(bool, MiniMapHideWhenScreensOverlaid, "MiniMapHideWhenScreensOverlaid", nullptr, false)                          \
    X(bool, RoamingHoldMouseToMove, "RoamingHoldMouseToMove", nullptr, false)                                          \
    X(bool, ShowSmallIndicatorButtons, "ShowSmallIndicatorButtons", nullptr, true)                                     \
    X(bool, SelectActionHidesObjectives, "SelectActionHidesObjectives", nullptr, true)                                 \
    X(bool, RumbleToggleOption, "RumbleToggleOption", nullptr, false)                                                  \
    X(bool, LootFlashScreen, "LootFlashScreen", nullptr, false)                                                        \
    X(bool, RemoveBracketIndicator, "RemoveBracketIndicator", nullptr, false)                                          \
    X(bool, ShowSocialMediaBar, "ShowSocialMediaBar", nullptr, false)                                                  \
    X(bool, CameraPanAcceleration, "CameraPanAcceleration", nullptr, true)                                             \
    X(float, BackdropDepth, "BackdropDepth", nullptr, 1000.0f)                                                         \
    X(float, BackdropParallax, "BackdropParallax", nullptr, 1.0f)                                                      \
    X(float, MissionIconSpacingScale, "MissionIconSpacingScale", nullptr, 0.8f)                                        \
    X(float, MissionIconSpacingScaleBubble, "MissionIconSpacingScaleBubble", nullptr, 0.68f)                           \
    X(float, TacticsScaleMin, "TacticsScale", "Min", 1.0f)                                                             \
    X(float, TacticsScaleMax, "TacticsScale", "Max", 1.0f)                                                             \
    X(float, TacticsScaleMinOverlaid, "TacticsScale", "MinOverlaid", 1.0f)                                             \
    X(float, TacticsScaleMaxOverlaid, "TacticsScale", "MaxOverlaid", 1.0f)                                             \
    X(float, TacticsScaleMinSmallScreen, "TacticsScale", "MinSmallScreen", 1.0f)                                       \
    X(float, TacticsScaleMaxSmallScreen, "TacticsScale", "MaxSmallScreen", 1.0f)                                       \
    X(float, CameraResistanceTactics, "CameraResistance", "Tactics", 0.0f)                                             \
    X(float, CameraResistanceRoaming, "CameraResistance", "Roaming", 200.0f)                                           \
    X(float, CameraResistanceSpace, "CameraResistance", "Space", 0.0f)                                                 \
    X(float, CameraResistanceTacticsSmallScreen, "CameraResistance", "TacticsSmallScreen", 0.0f)                       \
    X(float, CameraResistanceRoamingSmallScreen, "CameraResistance", "RoamingSmallScreen", 200.0f)                     \
    X(float, CameraResistanceSpaceSmallScreen, "CameraResistance", "SpaceSmallScreen", 0.0f)                           \
    X(float, CameraResistanceDecrementPerSecond, "CameraResistance", "DecrementPerSecond", 0.0f)                       \
    X(bool, CameraResistanceTempOffset, "CameraResistance", "TempOffset", true)                                        \
    X(float, TalkUISkipVerticalOffset, "TalkUISkipVerticalOffset", nullptr, 0.0f)                                      \
    X(float, DefaultZoom, "DefaultZoom", nullptr, 1.0f)                                                                \
    X(float, ActionIndicatorOnTargetShopOffset, "ActionIndicatorOnTargetShopOffset", nullptr, 0.0f)                    \
    X(float, ActionIndicatorOnTargetConsoleOffset, "ActionIndicatorOnTargetConsoleOffset", nullptr, 0.0f)              \
    X(float, IndicatorBarDynamicButtonsPadding, "IndicatorBarDynamicButtonsPadding", nullptr, 0.0f)                    \
    X(float, MiniMapScale, "MiniMapScale", nullptr, 1.0f)                                                              \
    X(float, MiniMapSmallScale, "MiniMapSmallScale", nullptr, 0.5f)                                                    \
    X(float, MiniMapSecondaryScale, "MiniMapSecondaryScale", nullptr, 1.0f)                                            \
    X(float, MinimapCamCornerTextureScale, "MinimapCamCornerTextureScale", nullptr, 1.0f)                              \
    X(bool, MiniMapPixelSnap, "MiniMapPixelSnap", nullptr, false)                                                      \
    X(mapped_const_string_ref, SkipAction, "SkipAction", nullptr,                                                      \
      mapped_const_string_ref::InternLiteral("menu_cancel"))                                                           \
    X(mapped_const_string_ref, BackgroundTop, "BackgroundTop", nullptr, mapped_const_string_ref())                     \
    X(mapped_const_string_ref, BackgroundBottom, "BackgroundBottom", nullptr, mapped_const_string_ref())               \
    X(mapped_const_string_ref, BackgroundBottomSecondary, "BackgroundBottomSecondary", nullptr,                        \
      mapped_const_string_ref())                                                                                       \
    X(mapped_const_string_ref, DefaultBackdrop, "DefaultBackdrop", nullptr,                                            \
      mapped_const_string_ref::InternLiteral("default"))                                                               \
    X(mapped_const_string_ref, URLTwitter, "URLTwitter", nullptr, mapped_const_string_ref())                           \
    X(mapped_const_string_ref, URLFacebook, "URLFacebook", nullptr, mapped_const_string_ref())                         \
    X(mapped_const_string_ref, URLYoutube, "URLYoutube", nullptr, mapped_const_string_ref())                           \
    X(mapped_const_string_ref, URLWebsite, "URLWebsite", nullptr, mapped_const_string_ref())                           \
    X(mapped_const_string_ref, URLEmail, "URLEmail", nullptr, mapped_const_string_ref())                               \
    X(int32_t, BackdropScreenIndex, "BackdropScreenIndex", nullptr, 0)                                                 \
    X(mapped_const_string_ref, SecondaryMinimapBackground, "SecondaryMinimapBackground", nullptr,                      \
      mapped_const_string_ref())                                                                                       \
    X(mapped_const_string_ref, MapFrame, "MapFrame", nullptr,                                                          \
      mapped_const_string_ref::InternLiteral("Frames/Map/map"))                                                        \
    X(fpVector2, MapFrameInflate, "MapFrameInflate", nullptr, fpVector2(-7.0f, -7.0f))                                 \
    X(int32_t, ButtonPadding, "ButtonPadding", nullptr, 18)                                                            \
    X(int32_t, SmallScreenMenuDynamicButtonMargin, "SmallScreenMenu", "DynamicButtonMargin", 18)                       \
    X(int32_t, SmallScreenMenuDynamicButtonHitPadding, "SmallScreenMenu", "DynamicButtonHitPadding", 0)                \
    X(int32_t, SmallScreenMenuPauseOffset, "SmallScreenMenu", "PauseOffset", 0)                                        \
    X(int32_t, SmallScreenMenuOptionCategoriesOffset, "SmallScreenMenu", "OptionCategoriesOffset", 0)                  \
    X(int32_t, SmallScreenMenuOptionCategoryButtonMargin, "SmallScreenMenu", "OptionCategoryButtonMargin", 0)          \
    X(int32_t, SmallScreenMenuOptionCategoryButtonHitPadding, "SmallScreenMenu", "OptionCategoryButtonHitPadding", 0)  \
    X(int32_t, SmallScreenMenuOptionButtonMargin, "SmallScreenMenu", "OptionButtonMargin", 0)                          \
    X(fpVector2, SmallScreenMenuOptionButtonHitPadding, "SmallScreenMenu", "OptionButtonHitPadding",                   \
      fpVector2(0.0f, 0.0f))                                                                                           \
    X(int32_t, DefaultInventoryGridWidth, "DefaultInventoryGridWidth", nullptr, 4)                                     \
    X(int32_t, CrewInventoryGridWidth, "CrewInventoryGridWidth", nullptr, 5)                                           \
    X(int32_t, IndicatorBarButtonSize, "IndicatorBarButtonSize", nullptr, 70)                                          \
    X(int32_t, IndicatorBarButtonSizeSmallScreen, "IndicatorBarButtonSizeSmallScreen", nullptr, 105)                   \
    X(int32_t, TacticsBarButtonSize, "TacticsBarButtonSize", nullptr, 70)                                              \
    X(int32_t, TacticsBarButtonSizeSmallScreen, "TacticsBarButtonSizeSmallScreen", nullptr, 105)                       \
    X(fpVector2, LoadoutCrewNewIconOffset, "LoadoutCrewNewIconOffset", nullptr, fpVector2(35.0f, 0.0f))

namespace qrn {

// Holds one record of settings that is usable before anything is read, since each member has an
// initialiser. Several settings can share an XML element: TacticsBarWidthOverride takes its switch
// from the element's text, while TacticsBarWidthOverrideValue takes its number, 500 by default,
// from the Value attribute of the same element. TacticsScale, CameraResistance and SmallScreenMenu
// likewise gather several attributes under one element. When renaming a child in the list, change
// each row that shares it, or the settings end up split between two elements. Renaming a member
// alone leaves the XML format unchanged.
class MenuDefinition : public DefinitionBase_AutoDecl<MenuDefinition>
{
public:
// Turns a row into a member declaration and ignores the child and attribute: the MiniMapSmallScale
// row becomes "float MiniMapSmallScale = 0.5f;". The initialiser is pasted after an equals sign,
// so it must be an expression that can initialise the type that way. Commas inside parentheses are
// kept together, which is why fpVector2(-7.0f, -7.0f) passes as one argument; a braced {-7.0f,
// -7.0f} would be split in two and break the expansion. A type with a bare comma, such as
// std::array<float, 3>, cannot be a row for the same reason.
#define QRN_MENU_MEMBER(type, member, child, attribute, init) type member = init;
    // Declares the members in list order, which is also the order of the rows in the source file's
    // table, so moving a row changes both the member layout and the reading order. A member name
    // must be unique across the list, whereas a child name may repeat with another attribute. The
    // defaults are evaluated for each object constructed, so the string ones, such as
    // "menu_cancel" for SkipAction, go through InternLiteral at that moment rather than once for
    // the class. Changing a default here alters new records as well as the fallback that
    // FindDefault returns.
    QRN_MENU_DEFINITION_FIELDS(QRN_MENU_MEMBER)
#undef QRN_MENU_MEMBER
    // One value read, stored in all three components.
    std::array<float, 3> UITextureScale{2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f};

    // Reads the listed fields first and the texture scale last. It does not reset the record
    // beforehand, so values already present are the starting point, and a second call works on top
    // of the first. The node is passed by value, which is cheap: a pugixml node is a small handle
    // into its document, not a copy of the element. The document has to stay alive during the
    // call. A setting added as an ordinary member outside the list, like UITextureScale, is not
    // read until Read gets its own code for it.
    void Read(pugi::xml_node element) override;

    // The "default" entry, which every user reads.
    static const MenuDefinition& GetDefault();
    // The same, or the built-in values while the table has no "default" entry.
    static const MenuDefinition& FindDefault();
    // The switches and sizes the engine's widgets read.
    UiOptions ToUiOptions() const;
};

// Counterpart of the QRN_DEFINE_DEFINITION_TABLE line in the source file; the two must name the
// same class. It comes after the class body, where MenuDefinition is a complete type, and the
// lookups in GetDefault and FindDefault go through the table of this type.
QRN_DECLARE_DEFINITION_TABLE(MenuDefinition);

} // namespace qrn
