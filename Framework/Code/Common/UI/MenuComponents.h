#pragma once

#include <string>

namespace qrn {

class AssetHandler;
class FontSet;
class ISoundPlayer;
class InputHandler;

// Services every menu widget needs.
class MenuComponents
{
public:
    MenuComponents(InputHandler* input, ISoundPlayer* sound, FontSet* fonts, AssetHandler* assets,
                   std::string acceptAction, std::string cancelAction)
        : input(input), sound(sound), fonts(fonts), assets(assets), acceptAction(std::move(acceptAction)),
          cancelAction(std::move(cancelAction))
    {}
    virtual ~MenuComponents() = default;

    InputHandler* input;
    ISoundPlayer* sound;
    FontSet* fonts;
    AssetHandler* assets;
    std::string acceptAction;
    std::string cancelAction;
};

} // namespace qrn
