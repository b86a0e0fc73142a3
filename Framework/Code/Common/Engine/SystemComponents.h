#pragma once

#include <memory>

namespace qrn {

class AssetHandler;
class Font;
class FontSet;
class ISoundPlayer;
class InputHandler;
class MenuComponents;
class MusicPlayer;
class ProfileStore;

// The service pointers handed to the game; owns nothing.
class SystemComponents
{
public:
    virtual ~SystemComponents() = default;

    FontSet* fontSet = nullptr;
    ProfileStore* profileSaves = nullptr;
    InputHandler* inputHandler = nullptr;
    ISoundPlayer* soundPlayer = nullptr;
    std::shared_ptr<MusicPlayer> musicPlayer;
    AssetHandler* assetHandler = nullptr;
    MenuComponents* menuComponents = nullptr;
    Font* debugFont = nullptr;
};

} // namespace qrn
