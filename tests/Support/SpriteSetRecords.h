/*
 * Builds sprite sets record by record and checks two of them for equality. Definitions, elements
 * and keyframes sit in three flat tables of the set, and a definition or element refers to its
 * rows by a first index and a count. AddSpriteDefinition appends all children of a definition in
 * one go, which keeps that definition's range of elements contiguous.
 */
#pragma once
// Sprite sets for tests: definitions appended the way the reader makes them (each one's
// elements and their keyframes at the end of the tables), and a record-by-record
// comparison of two sets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Graphics/SpriteSet.h"

namespace qrn::test {

struct SpriteChild
{
    // The constructor lets callers build a child in place with emplace_back(...) as well as from a
    // braced list. With first and last left at 0 the child covers frame 0 alone, since the last
    // frame is inclusive.
    SpriteChild(std::string instance_, std::string symbol_, uint32_t first = 0, uint32_t last = 0,
                std::vector<SpriteKeyframe> keys = {}, float x_ = 0.0f)
        : instance(std::move(instance_)), symbol(std::move(symbol_)), firstFrame(first), lastFrame(last),
          keyframes(std::move(keys)), x(x_)
    {}
    std::string instance;
    std::string symbol;
    uint32_t firstFrame;
    uint32_t lastFrame;
    std::vector<SpriteKeyframe> keyframes;
    float x;
};

// Returns the new record for further edits, such as adding shapes. Use the reference before adding
// the next definition, because growing the table may move the records.
inline SpriteDefinition& AddSpriteDefinition(SpriteSet& set, const std::string& name,
                                             const std::vector<SpriteChild>& children = {}, uint32_t frameCount = 1,
                                             const std::string& texture = "")
{
    SpriteDefinition& definition = set.definitions.emplace_back();
    // Taken after the append, so ids count from 1: the definition at index 0 gets id 1.
    definition.id = static_cast<uint32_t>(set.definitions.size());
    definition.name = name;
    definition.textureName = texture;
    definition.frameCount = frameCount;
    definition.elements.first = static_cast<uint32_t>(set.elements.size());
    for (const SpriteChild& child : children) {
        SpriteElement& element = set.elements.emplace_back();
        element.instanceName = child.instance;
        element.symbolName = child.symbol;
        element.firstFrame = child.firstFrame;
        element.lastFrame = child.lastFrame;
        element.position[0] = child.x;
        // Read before the insert below, so it is the index of this child's first keyframe: with 3
        // rows present and 2 added, the range is first 3, count 2.
        element.keyframes.first = static_cast<uint32_t>(set.keyframes.size());
        element.keyframes.count = static_cast<uint16_t>(child.keyframes.size());
        set.keyframes.insert(set.keyframes.end(), child.keyframes.begin(), child.keyframes.end());
        ++definition.elements.count;
    }
    return definition;
}

inline SpriteKeyframe MakeSpriteKeyframe(uint16_t first, uint16_t last, float x = 0.0f)
{
    SpriteKeyframe keyframe;
    keyframe.firstFrame = first;
    keyframe.lastFrame = last;
    keyframe.x = x;
    return keyframe;
}

// The size checks are ASSERTs because the loops index both sets by the size of a. A failed one
// leaves this function but not the calling test. The streamed index tells which record differs.
inline void ExpectSameSpriteRecords(const SpriteSet& a, const SpriteSet& b)
{
    EXPECT_EQ(a.framesPerSecond, b.framesPerSecond);
    EXPECT_EQ(a.headerValue1, b.headerValue1);
    EXPECT_EQ(a.headerValue2, b.headerValue2);
    EXPECT_EQ(0, std::memcmp(a.head, b.head, sizeof a.head));
    ASSERT_EQ(a.definitions.size(), b.definitions.size());
    for (size_t i = 0; i < a.definitions.size(); ++i) {
        const SpriteDefinition& x = a.definitions[i];
        const SpriteDefinition& y = b.definitions[i];
        EXPECT_EQ(x.id, y.id) << i;
        EXPECT_EQ(x.name, y.name) << i;
        EXPECT_EQ(x.textureName, y.textureName) << i;
        EXPECT_EQ(x.imageOffset[0], y.imageOffset[0]) << i;
        EXPECT_EQ(x.imageOffset[1], y.imageOffset[1]) << i;
        EXPECT_EQ(x.frameCount, y.frameCount) << i;
        EXPECT_EQ(x.elements, y.elements) << i;
        EXPECT_EQ(x.labelRecords, y.labelRecords) << i;
        EXPECT_EQ(x.labelRanges, y.labelRanges) << i;
        EXPECT_EQ(x.shapes, y.shapes) << i;
    }
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (size_t i = 0; i < a.elements.size(); ++i) {
        const SpriteElement& x = a.elements[i];
        const SpriteElement& y = b.elements[i];
        EXPECT_EQ(x.instanceName, y.instanceName) << i;
        EXPECT_EQ(x.symbolName, y.symbolName) << i;
        EXPECT_EQ(x.position[0], y.position[0]) << i;
        EXPECT_EQ(x.firstFrame, y.firstFrame) << i;
        EXPECT_EQ(x.lastFrame, y.lastFrame) << i;
        EXPECT_EQ(x.flag, y.flag) << i;
        EXPECT_EQ(x.keyframes, y.keyframes) << i;
    }
    EXPECT_EQ(a.keyframes, b.keyframes);
}

} // namespace qrn::test
