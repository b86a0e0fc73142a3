#pragma once
// The events through which a running game talks to the game state that holds it and through which
// battle members ask for a save without knowing the Game. One instance is alive while a game can
// run; its owner (the in-game state, or a test) makes it before the Game.
#include <cstdint>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

// How soon a requested save may be written after the previous one.
#define QRN_SAVE_GAME_FREQUENCY_WORDS(X)                                                                               \
    X(Never, 0, "never")                                                                                               \
    X(Routine, 1, "routine")                                                                                           \
    X(Soon, 2, "soon")                                                                                                 \
    X(AtOnce, 3, "at_once")
QRN_VOCABULARY(SaveGameFrequency, std::int32_t, QRN_SAVE_GAME_FREQUENCY_WORDS)

class GameEvents
{
public:
    GameEvents();
    ~GameEvents();
    GameEvents(const GameEvents&) = delete;
    GameEvents& operator=(const GameEvents&) = delete;

    // The instance made most recently and still alive, or null.
    static GameEvents* GetInstance();

    Event<SaveGameFrequency> saveRequested;
    // Raised once the crew aboard has been rebuilt; unused assets may go.
    Event<> assetFlushRequested;
    // The finale begins: the holder plays "Cutscene.Name".
    Event<> endOfGame;
    // The holder builds a new Game from the same campaign progress.
    Event<> restartGame;
    // Back to the front end, where "Menus.TriggerMenu" opens its menu.
    Event<> leaveToFrontEnd;
    // The profile's save could not be read; "Menus.TriggerMenu" names the broken-profile menu. May
    // be raised on the worker while the Game is built.
    Event<> corruptSave;
};

} // namespace qrn
