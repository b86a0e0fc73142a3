/*
 * Turns one list of rows into the GameScriptNodeKey vocabulary, so a key's enumerator, number and
 * text come from the same place. The length of the resulting word table becomes
 * kGameScriptNodeKeyCount, which sizes the creator table in GameScriptNodes.cpp. That table is
 * checked at compile time against the numbers given here, and at start-up it is walked to hand the
 * factory the word of each key. A new node type therefore takes a row here and a creator row at
 * the same position there, and the build fails until both exist.
 */
#pragma once
// The 40 game script-node type keys, in registration order. The node factory and the battle's
// script member both select by these words, so they are declared once here.
#include <cstdint>

#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

// Each row gives the enumerator, its number and its text. The numbers run from 0 without gaps,
// because the creator table is checked by index: OnScreen is 29 and must be row 29 there. A row
// added at the end takes 40; one put in the middle means renumbering all rows after it and moving
// its creator row to match. Each row but the last ends in a backslash, so the present last row
// needs one before another can follow. A // comment cannot stand between rows, since the backslash
// would carry it over the next row.
#define QRN_GAME_SCRIPT_NODE_KEY_WORDS(X)                                                                              \
    X(OnActivate, 0, "OnActivate")                                                                                     \
    X(OnEnter, 1, "OnEnter")                                                                                           \
    X(Activate, 2, "Activate")                                                                                         \
    X(Enable, 3, "Enable")                                                                                             \
    X(Disable, 4, "Disable")                                                                                           \
    X(SetActivationBlock, 5, "SetActivationBlock")                                                                     \
    X(Alarm, 6, "Alarm")                                                                                               \
    X(Conversation, 7, "Conversation")                                                                                 \
    X(Crew, 8, "Crew")                                                                                                 \
    X(EndTurn, 9, "EndTurn")                                                                                           \
    X(Spawn, 10, "Spawn")                                                                                              \
    X(Speak, 11, "Speak")                                                                                              \
    X(MoveTo, 12, "MoveTo")                                                                                            \
    X(Tutorial, 13, "Tutorial")                                                                                        \
    X(TutorialButtons, 14, "TutorialButtons")                                                                          \
    X(TutorialLocator, 15, "TutorialLocator")                                                                          \
    X(SkipIntro, 16, "SkipIntro")                                                                                      \
    X(ShowIndicator, 17, "ShowIndicator")                                                                              \
    X(ShowCard, 18, "ShowCard")                                                                                        \
    X(ShowBanner, 19, "ShowBanner")                                                                                    \
    X(CameraTarget, 20, "CameraTarget")                                                                                \
    X(CameraReturn, 21, "CameraReturn")                                                                                \
    X(CameraShake, 22, "CameraShake")                                                                                  \
    X(SuppressAction, 23, "SuppressAction")                                                                            \
    X(ForceMove, 24, "ForceMove")                                                                                      \
    X(Sound, 25, "Sound")                                                                                              \
    X(Music, 26, "Music")                                                                                              \
    X(FreezeInput, 27, "FreezeInput")                                                                                  \
    X(UnfreezeInput, 28, "UnfreezeInput")                                                                              \
    X(OnScreen, 29, "OnScreen")                                                                                        \
    X(OnDamaged, 30, "OnDamaged")                                                                                      \
    X(SetAnimation, 31, "SetAnimation")                                                                                \
    X(ObjectiveDone, 32, "ObjectiveDone")                                                                              \
    X(IsAiming, 33, "IsAiming")                                                                                        \
    X(IsFacing, 34, "IsFacing")                                                                                        \
    X(IsTouchOrMouse, 35, "IsTouchOrMouse")                                                                            \
    X(HasRecruited, 36, "HasRecruited")                                                                                \
    X(IsInputFrozen, 37, "IsInputFrozen")                                                                              \
    X(AwaitControl, 38, "AwaitControl")                                                                                \
    X(OnNewRound, 39, "OnNewRound")
// Takes the list macro by name, without arguments, and applies it to make both the enum over
// std::int32_t and the table kGameScriptNodeKeyWords. The count below is read from that table and
// not typed in, so it follows the rows by itself: 40 rows give 40, and a further row gives 41,
// which at once makes the creator array one entry longer.
QRN_VOCABULARY(GameScriptNodeKey, std::int32_t, QRN_GAME_SCRIPT_NODE_KEY_WORDS)

inline constexpr std::int32_t kGameScriptNodeKeyCount = static_cast<std::int32_t>(kGameScriptNodeKeyWords.size());

} // namespace qrn
