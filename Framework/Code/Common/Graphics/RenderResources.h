#pragma once

namespace qrn {

// Vertex buffers handed out per frame; nothing is pooled until the renderer exists.
namespace VertexBufferPool {
void Init();
void Recycle();
void Shutdown();
bool IsInitialized();
} // namespace VertexBufferPool

// Cache of linked shader programs; none are made until the renderer exists.
namespace OGLShader {
void ReleaseAll();
}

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
