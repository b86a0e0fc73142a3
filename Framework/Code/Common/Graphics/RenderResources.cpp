/*
 * Owns the single BlurScreen: creating again replaces it, and the getter returns null before
 * creation and after destruction.
 */
#include "Framework/Code/Common/Graphics/RenderResources.h"

namespace qrn {

namespace {
BlurScreen* g_blurScreen = nullptr;
} // namespace

void CreateBlurScreen()
{
    delete g_blurScreen;
    g_blurScreen = new BlurScreen();
}

void DestroyBlurScreen()
{
    delete g_blurScreen;
    g_blurScreen = nullptr;
}

BlurScreen* GetBlurScreen()
{
    return g_blurScreen;
}

} // namespace qrn
