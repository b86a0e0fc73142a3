/*
 * Keeps one collector of overlay items per screen view and draws each over its own view. The Add
 * methods lay out and store items under the instance's lock, Update ages and drops them under the
 * same lock, and Render only reads them, so an item can appear in several frames. Initialize has
 * to run once the screen views exist, since it makes one instance for each; until then, and after
 * ReleaseAll, Draw finds no instance and returns.
 */
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"

namespace qrn {

namespace {

// A function-local static, built on first use, so no start-up order between source files matters.
// The position in the vector is the view index.
std::vector<std::shared_ptr<DebugDraw>>& ViewInstances()
{
    static std::vector<std::shared_ptr<DebugDraw>> instances;
    return instances;
}

// The projection Render leaves in the shared batches when it is done. An index outside the current
// views gives a default-constructed projection.
ViewProjection ViewOfScreen(int32_t viewIndex)
{
    ViewProjection vp;
    const std::vector<ScreenView>& views = GetScreenViews();
    if (viewIndex >= 0 && static_cast<size_t>(viewIndex) < views.size())
        ViewProjection::SetOrthographic(views[viewIndex].visibleArea, vp, Matrix4::Identity(), -kScreenDepthUnits,
                                        kScreenDepthUnits, true);
    return vp;
}

constexpr int32_t kLogAlignTopLeft = 8;

// An item goes in the update after the one that took its time below 0. With a lifetime of 0.02 and
// steps of 0.016 the time runs 0.02, 0.004, -0.012, and the third update removes it; a lifetime of
// 0 still outlasts the first update.
template <class List>
void Age(List& list, float step)
{
    for (auto& item : list) {
        // Checked before subtracting, so every item is drawn at least once.
        if (item->remainingTime < 0.0f)
            item->alive = false;
        item->remainingTime -= step;
    }
    // remove_if keeps the survivors in order, and so the order in which they are drawn. Erasing a
    // pointer gives up its reference, which deletes the item when it was the last one.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& item) { return !item->alive; }), list.end());
}

} // namespace

DebugDraw::DebugDraw(AssetHandler* assets, const Font* font) : assets_(assets), font_(font) {}

// Appends without emptying the vector, so ReleaseAll must come before a second call, or index and
// view no longer match.
void DebugDraw::Initialize(AssetHandler* assets, const Font* font)
{
    for (size_t i = 0; i < GetScreenViews().size(); ++i)
        ViewInstances().push_back(std::make_shared<DebugDraw>(assets, font));
}

void DebugDraw::UpdateAll(float step)
{
    for (const std::shared_ptr<DebugDraw>& instance : ViewInstances())
        instance->Update(step);
}

// SetView and Render each take the lock themselves, so none is held here. The view is set anew for
// each draw and thereby follows a changed visible area.
void DebugDraw::Draw(RenderContext& context)
{
    DebugDraw* instance = GetViewInstance(static_cast<size_t>(context.viewIndex));
    if (instance == nullptr || context.viewIndex < 0)
        return;
    instance->SetView(GetScreenViews()[context.viewIndex].visibleArea);
    instance->Render(context);
}

void DebugDraw::ReleaseAll()
{
    ViewInstances().clear();
}

size_t DebugDraw::GetViewInstanceCount()
{
    return ViewInstances().size();
}

DebugDraw* DebugDraw::GetViewInstance(size_t view)
{
    return view < ViewInstances().size() ? ViewInstances()[view].get() : nullptr;
}

void DebugDraw::SetView(const fpRect& rect)
{
    BusyLock guard(lock_);
    ViewProjection::SetOrthographic(rect, viewProjection_, Matrix4::Identity(), -kScreenDepthUnits, kScreenDepthUnits,
                                    true);
}

// A negative lifetime counts as 0. The new object starts with a reference count of 0 and the
// stored intrusive_ptr raises it to 1, so the list owns it.
void DebugDraw::AddLine(const fpVector2& from, const fpVector2& to, float lifetime, PackedColor color)
{
    BusyLock guard(lock_);
    lines_.emplace_back(new LineData(std::max(0.0f, lifetime), Segment{from, to}, color));
}

// Takes no lock itself, because AddLine locks for each edge.
void DebugDraw::AddRect(const fpRect& r, float lifetime, PackedColor color)
{
    // The right edge reaches y + h, one unit further than the bottom edge.
    const float right = r.x + r.width - 1.0f;
    const float bottom = r.y + r.height - 1.0f;
    AddLine({r.x, r.y}, {right, r.y}, lifetime, color);
    AddLine({right, r.y}, {right, r.y + r.height}, lifetime, color);
    AddLine({right, bottom}, {r.x, bottom}, lifetime, color);
    AddLine({r.x, bottom}, {r.x, r.y}, lifetime, color);
}

// The segment count grows with the logarithm of the radius: four times the whole part of log2.
// Radius 20 gives floor(4.32) = 4 and so 16 segments, radius 2 gives 4. Like AddRect it leaves the
// locking to AddLine.
void DebugDraw::AddCircle(const fpVector3& circle, float lifetime, PackedColor color)
{
    const float r = circle.z;
    const uint32_t n = static_cast<uint32_t>(static_cast<int64_t>(r));
    const int32_t k = n == 0 ? -1 : static_cast<int32_t>(std::floor(std::log2(static_cast<double>(n))));
    const int32_t segments = 4 * k;
    // A whole radius of 0 gives k = -1 and one of 1 gives k = 0, so both end here, before the
    // division by segments.
    if (segments < 2)
        return;
    const float pi = 3.14159265f;
    const fpVector2 first{circle.x + r * std::cos(0.0f), circle.y + r * std::sin(0.0f)};
    fpVector2 previous = first;
    for (int32_t i = 1; i < segments; ++i) {
        const float angle = static_cast<float>(i) / static_cast<float>(segments) * 2.0f * pi;
        const fpVector2 point{circle.x + r * std::cos(angle), circle.y + r * std::sin(angle)};
        AddLine(previous, point, lifetime, color);
        previous = point;
    }
    // Closes the outline with the exact first point, which leaves no gap from rounding at the full
    // angle.
    AddLine(previous, first, lifetime, color);
}

void DebugDraw::AddFilledRect(const fpRect& rect, float lifetime, PackedColor color)
{
    BusyLock guard(lock_);
    fills_.emplace_back(new FillData(std::max(0.0f, lifetime), rect, color));
}

void DebugDraw::AddText(const fpRect& rect, const std::string& text, int32_t alignment, float lifetime,
                        PackedColor color)
{
    BusyLock guard(lock_);
    // Laid out once here, never per frame.
    TextureHandler* textures = assets_ != nullptr ? dynamic_cast<TextureHandler*>(assets_->GetTextureCache()) : nullptr;
    boost::intrusive_ptr<TextLayout> layout(TextLayout::CreateLines(text, textures, font_, rect, alignment, 0));
    // MessageData takes a reference of its own, so the layout outlives the local pointer.
    texts_.emplace_back(new MessageData(std::max(0.0f, lifetime), rect, layout.get(), color));
}

// Lines sharing a key form one stack. The first line of a key creates its log, and later ones
// append, so the order of calls is the order from top to bottom.
void DebugDraw::AddLog(int32_t key, const fpRect& rect, const std::string& text, float lifetime, PackedColor color)
{
    BusyLock guard(lock_);
    TextureHandler* textures = assets_ != nullptr ? dynamic_cast<TextureHandler*>(assets_->GetTextureCache()) : nullptr;
    // Laid out at the rectangle's top once; drawing moves it down below the older lines.
    boost::intrusive_ptr<TextLayout> layout(TextLayout::CreateLines(text, textures, font_, rect, kLogAlignTopLeft, 0));
    const float height = layout != nullptr ? layout->bounds.height : 0.0f;
    auto log = std::find_if(logs_.begin(), logs_.end(), [key](const LogData& l) { return l.key == key; });
    if (log == logs_.end())
        log = logs_.insert(logs_.end(), LogData{key, rect, {}});
    // The latest rectangle replaces the log's earlier one, and its height then limits all lines of
    // the log in Render.
    log->rect = rect;
    // The height is kept with the line, since Render stacks by it; a line without a layout has
    // height 0 and takes no room.
    log->lines.push_back({std::max(0.0f, lifetime), layout, height, color});
}

void DebugDraw::ClearLog(int32_t key)
{
    BusyLock guard(lock_);
    logs_.erase(std::remove_if(logs_.begin(), logs_.end(), [key](const LogData& l) { return l.key == key; }),
                logs_.end());
}

// Gives 0 both for an unknown key and for a log whose lines have all expired.
size_t DebugDraw::GetLogLineCount(int32_t key)
{
    BusyLock guard(lock_);
    for (const LogData& log : logs_)
        if (log.key == key)
            return log.lines.size();
    return 0;
}

void DebugDraw::Update(float step)
{
    if (step <= 0.0f)
        return;
    BusyLock guard(lock_);
    Age(lines_, step);
    Age(fills_, step);
    Age(texts_, step);
    // Unlike the items in Age, log lines are dropped in the same update that takes their time
    // below 0: 0.02 seconds at steps of 0.016 ends in the second update. A log that has lost all
    // its lines stays in the list with its key and rectangle until ClearLog.
    for (LogData& log : logs_) {
        for (LogLine& line : log.lines)
            line.remainingTime -= step;
        log.lines.erase(std::remove_if(log.lines.begin(), log.lines.end(),
                                       [](const LogLine& line) { return line.remainingTime < 0.0f; }),
                        log.lines.end());
    }
}

// Shapes go out before texts, so texts lie on top. Either batch may be null, which skips its part.
// Each batch is flushed before its projection is changed back, because the items queued here need
// this instance's projection.
void DebugDraw::Render(RenderContext& context)
{
    BusyLock guard(lock_);
    const ViewProjection screen = ViewOfScreen(context.viewIndex);
    if (PrimitiveBatch* primitives = context.primitiveBatch) {
        primitives->viewProjection = viewProjection_;
        primitives->Begin(ToNumber(BlendMode::Premultiplied), Matrix4::Identity());
        for (const auto& line : lines_)
            for (const Segment& s : line->segments)
                primitives->AddLine2D(fpRect(s.from.x, s.from.y, s.to.x, s.to.y), line->color);
        for (const auto& fill : fills_)
            primitives->AddFilledRect(fill->rect, fill->color);
        primitives->Flush();
        primitives->viewProjection = screen;
    }
    if (QuadBatch* quads = context.quadBatch) {
        quads->viewProjection = viewProjection_;
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha), nullptr);
        for (const auto& text : texts_)
            TextLayout::Draw(*text->layout, *quads, text->color, Matrix4::Identity());
        for (const LogData& log : logs_) {
            float offset = 0.0f;
            for (const LogLine& line : log.lines) {
                // The first line that does not fit ends the log, even if a later one is shorter.
                // In a rectangle 50 high, lines of height 20 start at 0 and 20; the third would
                // end at 60 and is left out until an older line expires.
                if (offset + line.height > log.rect.height)
                    break;
                if (line.layout != nullptr)
                    TextLayout::Draw(*line.layout, *quads, line.color, Matrix4::Translation(0.0f, offset, 0.0f));
                offset += line.height;
            }
        }
        quads->Flush();
        quads->viewProjection = screen;
    }
}

size_t DebugDraw::GetLineCount()
{
    BusyLock guard(lock_);
    return lines_.size();
}

size_t DebugDraw::GetFillCount()
{
    BusyLock guard(lock_);
    return fills_.size();
}

size_t DebugDraw::GetTextCount()
{
    BusyLock guard(lock_);
    return texts_.size();
}

} // namespace qrn
