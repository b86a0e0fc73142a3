#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

namespace qrn {

class AssetHandler;
class Font;
class ITextureBatch;
struct Matrix4;

// Laid-out text, intrusively counted. Until the font renderer exists a layout keeps its
// lines and places one quad per line.
class TextLayout
{
public:
    static TextLayout* CreateLines(const std::string& text, AssetHandler* assets, const Font* font, const fpRect& rect,
                                   int32_t alignment, int32_t flag);
    static void Draw(const TextLayout& layout, ITextureBatch& batch, PackedColor color, const Matrix4& transform);

    const std::vector<std::string>& GetLines() const { return lines_; }
    const fpRect& GetRect() const { return rect_; }
    float GetBoundsHeight() const { return boundsHeight_; }
    int32_t GetAlignment() const { return alignment_; }
    int32_t GetLayoutFlag() const { return flag_; }

    void AddRef() { ++refCount_; }
    void Release();

private:
    TextLayout() = default;

    std::vector<std::string> lines_;
    Texture page_;
    fpRect rect_;
    float lineHeight_ = 0.0f;
    float boundsHeight_ = 0.0f;
    int32_t alignment_ = 0;
    int32_t flag_ = 0;
    int32_t refCount_ = 0;
};

inline void intrusive_ptr_add_ref(TextLayout* layout)
{
    layout->AddRef();
}
inline void intrusive_ptr_release(TextLayout* layout)
{
    layout->Release();
}

} // namespace qrn
