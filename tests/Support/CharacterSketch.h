#pragma once
// Characters sketched in code the way tests think of them (bones with rest transforms, quads that
// may be hidden throughout, shapes, animations that hold the rest pose for a length of time), turned
// into a description for the character file writer.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/IrcWriter.h"

namespace qrn::test {

class CharacterSketch
{
public:
    // Frames per second of every sketched file.
    static constexpr std::uint8_t kFrameRate = 10;

    // parent: an earlier bone, ignored for the first (the root). Returns the new index.
    std::uint32_t AddBone(const std::string& name, std::uint32_t parent, const fpMatrix43& rest = {})
    {
        description_.bones.push_back({name, parent});
        rest_.push_back(rest);
        return static_cast<std::uint32_t>(description_.bones.size() - 1);
    }
    // The texture is named after the quad; a quad links to the shape of its name.
    std::uint32_t AddQuad(const std::string& name, std::uint32_t bone, const fpMatrix43& transform = {},
                          bool hidden = false)
    {
        description_.textures.push_back(name + ".png");
        const auto texture = static_cast<std::uint32_t>(description_.textures.size() - 1);
        description_.quads.push_back({name, bone, texture, transform});
        hidden_.push_back(hidden);
        return static_cast<std::uint32_t>(description_.quads.size() - 1);
    }
    std::uint32_t AddShape(const std::string& name, std::uint32_t bone, std::vector<fpVector3> points)
    {
        description_.shapes.push_back({name, bone, std::move(points)});
        return static_cast<std::uint32_t>(description_.shapes.size() - 1);
    }
    // Holds the rest pose for the seconds (at least one frame).
    void AddAnimation(const std::string& name, float seconds) { AddAnimation(name, seconds, rest_); }
    // Holds the pose (one transform per bone) for the seconds.
    void AddAnimation(const std::string& name, float seconds, const std::vector<fpMatrix43>& pose)
    {
        const auto frames = static_cast<std::size_t>(std::lround(seconds * kFrameRate)) + 1;
        IrcDescription::Frame frame;
        frame.bones = pose;
        frame.hidden = hidden_;
        description_.animations.push_back({name, std::vector<IrcDescription::Frame>(frames, frame)});
    }
    const std::vector<fpMatrix43>& GetRest() const { return rest_; }
    std::uint32_t FindBone(const std::string& name) const
    {
        for (std::size_t i = 0; i < description_.bones.size(); ++i) {
            if (description_.bones[i].name == name)
                return static_cast<std::uint32_t>(i);
        }
        return 0;
    }
    IrcDescription Build() const
    {
        IrcDescription d = description_;
        d.frameRate = kFrameRate;
        return d;
    }

private:
    IrcDescription description_;
    std::vector<fpMatrix43> rest_;
    std::vector<bool> hidden_;
};

inline fpMatrix43 At(float x, float y)
{
    return MakeIrcTransform(x, y, 0.0f, 0.0f);
}

} // namespace qrn::test
