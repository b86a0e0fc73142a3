#include "Framework/Code/Common/Audio/SoundSpace.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

// A quarter turn in single precision, as the falloff curve uses it.
constexpr float kQuarterTurn = 1.5707963705062866f;

} // namespace

SoundSpace::SoundSpace(ISoundPlayer& inner) : inner_(&inner) {}

SoundSpace::~SoundSpace()
{
    StopAll();
}

void SoundSpace::SetListener(const fpVector3& position, const SoundOrientation& orientation)
{
    listenerPosition_ = position;
    // The inverse rotation of a unit quaternion is the rotation of its conjugate.
    const float a = -orientation.x;
    const float b = -orientation.y;
    const float c = -orientation.z;
    const float w = orientation.w;
    const float r[3][3] = {
        {1.0f - 2.0f * (b * b + c * c), 2.0f * (a * b - c * w), 2.0f * (a * c + b * w)},
        {2.0f * (a * b + c * w), 1.0f - 2.0f * (a * a + c * c), 2.0f * (b * c - a * w)},
        {2.0f * (a * c - b * w), 2.0f * (b * c + a * w), 1.0f - 2.0f * (a * a + b * b)},
    };
    // Stored by columns: element (column, row) of the row-vector matrix holds R's (row, column), so a
    // point P maps to R (P - p).
    listenerMatrix_ = fpMatrix4();
    const float p[3] = {position.x, position.y, position.z};
    for (int row = 0; row < 3; ++row) {
        float translation = 0.0f;
        for (int column = 0; column < 3; ++column) {
            listenerMatrix_.m[column * 4 + row] = r[row][column];
            translation -= r[row][column] * p[column];
        }
        listenerMatrix_.m[12 + row] = translation;
    }
}

void SoundSpace::ComputeGain(const fpVector3& position, float volume, fpVector3& transformed, float& gain) const
{
    transformed = listenerMatrix_.TransformPoint(position);
    // Only the distance in the listener's plane counts.
    const float d = std::sqrt(transformed.x * transformed.x + transformed.y * transformed.y);
    const float span = outerRadius - innerRadius;
    // Equal radii make the curve a step at the radius rather than 0/0.
    const float t = span != 0.0f ? std::clamp((d - innerRadius) / span, 0.0f, 1.0f) : (d >= outerRadius ? 1.0f : 0.0f);
    gain = volume * (farGain + (1.0f - std::sin(t * kQuarterTurn)) * (nearGain - farGain));
}

SoundHandle SoundSpace::Play(const std::string& cue, int32_t loopMode, const fpVector3& position, float volume,
                             float pitch)
{
    fpVector3 transformed;
    float gain = 0.0f;
    ComputeGain(position, volume, transformed, gain);
    const SoundHandle handle = inner_->Play(cue, loopMode, transformed, gain, pitch);
    if (handle == 0)
        return 0;
    tracked_.push_back({handle, position, volume});
    return handle;
}

void SoundSpace::Stop(SoundHandle handle)
{
    inner_->Stop(handle);
    std::erase_if(tracked_, [handle](const TrackedSound& sound) { return sound.handle == handle; });
}

void SoundSpace::StopAll()
{
    for (const TrackedSound& sound : tracked_)
        inner_->Stop(sound.handle);
    tracked_.clear();
}

void SoundSpace::SetPitch(SoundHandle handle, float pitch)
{
    inner_->SetPitch(handle, pitch);
}

void SoundSpace::SetVolumeAndPosition(SoundHandle handle, const fpVector3& position, float volume)
{
    for (TrackedSound& sound : tracked_) {
        if (sound.handle == handle) {
            sound.position = position;
            sound.volume = volume;
            return;
        }
    }
}

bool SoundSpace::IsPlaying(SoundHandle handle) const
{
    return inner_->IsPlaying(handle);
}

void SoundSpace::Update()
{
    std::erase_if(tracked_, [this](const TrackedSound& sound) { return !inner_->IsPlaying(sound.handle); });
    for (const TrackedSound& sound : tracked_) {
        fpVector3 transformed;
        float gain = 0.0f;
        ComputeGain(sound.position, sound.volume, transformed, gain);
        inner_->SetVolumeAndPosition(sound.handle, transformed, gain);
    }
}

} // namespace qrn
