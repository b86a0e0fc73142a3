#pragma once

namespace qrn {

// Full-screen blur used by the battle presentation; holds nothing yet.
class BlurScreen
{
public:
    BlurScreen() = default;
    virtual ~BlurScreen() = default;
};

// The one BlurScreen: made by the engine start, deleted by the System's shutdown.
void CreateBlurScreen();
void DestroyBlurScreen();
BlurScreen* GetBlurScreen();

} // namespace qrn
