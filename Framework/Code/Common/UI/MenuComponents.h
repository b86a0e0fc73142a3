#pragma once

#include <string>

#include <boost/core/noncopyable.hpp>

#include "Framework/Code/Common/UI/UiOptions.h"

namespace qrn {

class AssetHandler;
class FontSet;
class ISoundPlayer;
class InputHandler;

// Services every menu item is built with. The pointers are not owned.
class MenuComponents : private boost::noncopyable
{
public:
    MenuComponents(AssetHandler* assets, InputHandler* input, ISoundPlayer* sound, FontSet* fonts,
                   std::string acceptSoundName, std::string cancelSoundName)
        : assets(assets), input(input), sound(sound), fonts(fonts), acceptSoundName(std::move(acceptSoundName)),
          cancelSoundName(std::move(cancelSoundName))
    {}
    virtual ~MenuComponents() = default;

    AssetHandler* assets; // loads the layouts
    InputHandler* input;
    ISoundPlayer* sound;
    FontSet* fonts;
    // The cues buttons play when activated and when cancelled; empty plays nothing.
    std::string acceptSoundName;
    std::string cancelSoundName;
    UiOptions options;
};

} // namespace qrn
