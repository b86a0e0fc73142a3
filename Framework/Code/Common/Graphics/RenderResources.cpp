#include "Framework/Code/Common/Graphics/RenderResources.h"

namespace qrn {

namespace {
bool g_vertexPoolReady = false;
BlurScreen* g_blurScreen = nullptr;
} // namespace

void VertexBufferPool::Init()
{
    g_vertexPoolReady = true;
}
void VertexBufferPool::Recycle() {}
void VertexBufferPool::Shutdown()
{
    g_vertexPoolReady = false;
}
bool VertexBufferPool::IsInitialized()
{
    return g_vertexPoolReady;
}

void OGLShader::ReleaseAll() {}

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
