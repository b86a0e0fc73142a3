#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"

namespace qrn {

class AssetHandler;
class Font;
class FontSet;
class ISoundPlayer;
class IMusicPlayer;
class InputHandler;
class MenuComponents;
class ProfileStore;
struct MusicSelection;

// The service pointers handed to the game; owns nothing.
class SystemComponents
{
public:
    virtual ~SystemComponents() = default;

    FontSet* fontSet = nullptr;
    ProfileStore* profileSaves = nullptr;
    InputHandler* inputHandler = nullptr;
    ISoundPlayer* soundPlayer = nullptr;
    IMusicPlayer* musicPlayer0 = nullptr;
    IMusicPlayer* musicPlayer1 = nullptr;
    AssetHandler* assetHandler = nullptr;
    MenuComponents* menuComponents = nullptr;
    Font* debugFont = nullptr;
    // The particle quality level every particle manager reads (owned by the program's services).
    std::int32_t* particleQualityLevel = nullptr;
    // Which music player is current (owned by the program's services).
    MusicSelection* musicSelection = nullptr;
    // Listeners the game's start hook keeps for the whole run.
    std::vector<EventConnection> gameConnections;
};

} // namespace qrn
