#pragma once
// A keyed staging step of the battle's sequence queue, the camera move that most steps carry, and
// the factory that makes steps by key.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class OutputArchive;
class InputArchive;

// Where the battle camera looks while its step is the first unfinished one.
struct CameraMove
{
    bool started = false;
    bool cinematic = true;
    fpVector2 from;
    fpVector2 to;
    float fromZoom = 1.0f;
    // 1.0 stands for the camera controller's standing zoom.
    float toZoom = 1.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
    // World units per second; when positive the duration follows from the distance.
    float speed = 0.0f;
    // Seconds spent at the target after arriving; runners wait on it.
    float linger = 0.0f;
    EasingType easing = EasingType::Linear;

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);
};

class Sequence
{
public:
    Sequence() = default;
    virtual ~Sequence();
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    // The move the battle camera plays while this step is first; none by default.
    virtual CameraMove* GetCameraMove();
    // The body: the base block, then the kind's block. The key is the queue's to write.
    virtual void Save(OutputArchive& archive) const;
    virtual void Load(InputArchive& archive);

    // A new step of the kind registered under key, its key set; none for an unknown key.
    static std::unique_ptr<Sequence> Create(const std::string& key);
    static std::shared_ptr<Sequence> Wrap(std::unique_ptr<Sequence> step);

    bool done = false;
    bool skip = false;
    std::string label;
    std::string key;

protected:
    // The stored version of a kind block; a version above the supported one is corrupt.
    static std::uint32_t ReadKindVersion(InputArchive& archive, std::uint32_t supported);
};

using SequenceQueue = std::vector<std::shared_ptr<Sequence>>;

// Creators by key, filled once at start-up and kept until the program ends.
class SequenceFactory
{
public:
    using Creator = std::function<std::unique_ptr<Sequence>()>;

    // False, keeping the first creator, when the key is taken.
    static bool Register(const std::string& key, Creator creator);
    // A new step (its key still empty), or none for an unknown key; keys compare byte for byte.
    static std::unique_ptr<Sequence> Create(const std::string& key);
    // The keys in registration order.
    static std::vector<std::string> Keys();
};

} // namespace qrn
