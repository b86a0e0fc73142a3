#pragma once
// The records of a loaded sprite set: symbols (definitions) that place child symbols
// (elements) frame by frame, with keyframes, frame labels and named shapes.

#include "Framework/Code/Common/Graphics/TextureSet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qrn {

struct SpriteKeyframe
{
    uint16_t firstFrame = 0;
    uint16_t lastFrame = 0;
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;
    uint16_t red = 255;
    uint16_t green = 255;
    uint16_t blue = 255;
    uint16_t alpha = 255;

    bool operator==(const SpriteKeyframe&) const = default;
};

// Kind 3 marks the shape the UI takes as an item's bounds.
constexpr int32_t kSpriteBoundsShapeKind = 3;

struct SpriteShape
{
    std::string name;
    std::vector<SpriteKeyframe> keyframes;
    // x, y pairs in the shape's own space; an unpaired last value is ignored.
    std::vector<float> points;
    int32_t kind = 0;

    bool operator==(const SpriteShape&) const = default;
};

// A run of a table of the set: first index and count.
struct SpriteRun
{
    uint32_t first = 0;
    uint16_t count = 0;

    bool operator==(const SpriteRun&) const = default;
};

struct SpriteDefinition;

struct SpriteElement
{
    std::string instanceName;
    std::string symbolName;
    float userValue = 0.0f;
    float position[2] = {0.0f, 0.0f};
    float rotation = 0.0f;
    float scale[2] = {1.0f, 1.0f};
    uint32_t firstFrame = 0;
    uint32_t lastFrame = 0;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool flag = true;
    SpriteRun keyframes;
    // Set when the set is linked; null only for elements of a cut file.
    const SpriteDefinition* definition = nullptr;
};

struct SpriteLabelRange
{
    int32_t start = 0;
    int32_t end = 0;

    bool operator==(const SpriteLabelRange&) const = default;
};

struct SpriteDefinition
{
    uint32_t id = 0;
    std::string name;
    std::string textureName;
    float imageOffset[2] = {0.0f, 0.0f};
    uint32_t frameCount = 0;
    // Sprite nodes below a root of this symbol; -1 until the set is linked.
    int32_t subtreeSize = -1;
    uint32_t values[3] = {0, 0, 0};
    SpriteRun elements;
    std::vector<SpriteShape> shapes;
    std::map<int32_t, std::string> labelsByFrame;
    std::unordered_map<std::string, SpriteLabelRange> labelRanges;
    // The labels as the file lists them (frame, name), kept so the set can be written again.
    std::vector<std::pair<uint32_t, std::string>> labelRecords;
};

struct SpriteSet
{
    std::vector<SpriteDefinition> definitions;
    std::vector<SpriteElement> elements;
    std::vector<SpriteKeyframe> keyframes;
    // "_root" placing the definition named "_root".
    SpriteElement root;
    std::unique_ptr<TextureSet> atlases;
    uint32_t headerValue1 = 0;
    uint32_t headerValue2 = 0;
    uint32_t framesPerSecond = 0;
    // The four head bytes, kept so the set can be written again.
    uint8_t head[4] = {0, 0, 0, 0};
    // The data ended before every record was read.
    bool cut = false;

    // The first definition of that name in file order, or null.
    const SpriteDefinition* FindDefinition(std::string_view name) const;
};

} // namespace qrn
