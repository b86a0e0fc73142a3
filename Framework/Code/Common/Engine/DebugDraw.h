#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Core/BusyLock.h"
#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/ObjectPool.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn {

class AssetHandler;
class Font;
struct RenderContext;

// Thread-safe collector of short-lived overlay lines, filled rectangles and texts. The
// owner ages the items once per step and draws what is still alive.
class DebugDraw
{
public:
    struct ShapeData : PooledObjectThreadSafe
    {
        explicit ShapeData(float lifetime) : remainingTime(lifetime) {}
        virtual ~ShapeData() = default;

        float remainingTime;
        bool alive = true;
        int32_t refCount = 0;
    };
    struct Segment
    {
        fpVector2 from;
        fpVector2 to;
    };
    struct LineData : ShapeData
    {
        LineData(float lifetime, const Segment& segment, PackedColor color_)
            : ShapeData(lifetime), segments{segment}, color(color_)
        {}
        std::vector<Segment> segments;
        PackedColor color;
    };
    struct FillData : ShapeData
    {
        FillData(float lifetime, const fpRect& rect_, PackedColor color_)
            : ShapeData(lifetime), rect(rect_), color(color_)
        {}
        fpRect rect;
        PackedColor color;
    };
    struct MessageData : ShapeData
    {
        MessageData(float lifetime, const fpRect& rect_, TextLayout* layout_, PackedColor color_)
            : ShapeData(lifetime), rect(rect_), layout(layout_), color(color_)
        {}
        fpRect rect;
        boost::intrusive_ptr<TextLayout> layout;
        PackedColor color;
    };

    // One timed line of a keyed on-screen log.
    struct LogLine
    {
        float remainingTime;
        boost::intrusive_ptr<TextLayout> layout;
        float height;
        PackedColor color;
    };
    struct LogData
    {
        int32_t key;
        fpRect rect;
        std::vector<LogLine> lines;
    };

    DebugDraw(AssetHandler* assets, const Font* font);
    DebugDraw(const DebugDraw&) = delete;
    DebugDraw& operator=(const DebugDraw&) = delete;

    // One instance per screen view existing now, in view order.
    static void Initialize(AssetHandler* assets, const Font* font);
    static void UpdateAll(float step);
    // Draws the instance of the context's view over that view's visible area.
    static void Draw(RenderContext& context);
    // Empties the per-view array (shutdown).
    static void ReleaseAll();
    static size_t GetViewInstanceCount();
    static DebugDraw* GetViewInstance(size_t view);

    void SetView(const fpRect& rect);
    void AddLine(const fpVector2& from, const fpVector2& to, float lifetime, PackedColor color);
    void AddRect(const fpRect& rect, float lifetime, PackedColor color);
    // centre.x, centre.y and radius centre.z; radii below 2 draw nothing.
    void AddCircle(const fpVector3& circle, float lifetime, PackedColor color);
    void AddFilledRect(const fpRect& rect, float lifetime, PackedColor color);
    void AddText(const fpRect& rect, const std::string& text, int32_t alignment, float lifetime, PackedColor color);

    // Appends a line to the log of the key, drawn in the rectangle oldest first, top down.
    void AddLog(int32_t key, const fpRect& rect, const std::string& text, float lifetime, PackedColor color);
    void ClearLog(int32_t key);
    size_t GetLogLineCount(int32_t key);

    // Ages every item; a step of 0 or less does nothing.
    void Update(float step);
    void Render(RenderContext& context);

    size_t GetLineCount();
    size_t GetFillCount();
    size_t GetTextCount();

private:
    AssetHandler* assets_;
    const Font* font_;
    std::vector<boost::intrusive_ptr<LineData>> lines_;
    std::vector<boost::intrusive_ptr<FillData>> fills_;
    std::vector<boost::intrusive_ptr<MessageData>> texts_;
    std::vector<LogData> logs_;
    ViewProjection viewProjection_;
    BusyCriticalSection lock_;
};

inline void intrusive_ptr_add_ref(DebugDraw::ShapeData* shape)
{
    ++shape->refCount;
}
inline void intrusive_ptr_release(DebugDraw::ShapeData* shape)
{
    if (--shape->refCount <= 0)
        delete shape;
}

} // namespace qrn
