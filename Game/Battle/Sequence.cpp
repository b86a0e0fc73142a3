/*
 * Holds the parts the step kinds share: the saved form of the camera move and of the base step,
 * and the registry that makes steps by key. Creators are registered first; Sequence::Create then
 * looks one up, runs it and stamps the key on the result. Loading follows the same route, since
 * the key must be known to build the right kind before its Load can read the body. Fields are
 * stored without names, so each reader must take them in exactly the order the writer put them.
 */
#include "Game/Battle/Sequence.h"

#include <unordered_map>
#include <utility>

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {
namespace {

constexpr std::uint32_t kCameraMoveVersion = 0;
constexpr std::uint32_t kBaseVersion = 0;

struct Registry
{
    std::unordered_map<std::string, SequenceFactory::Creator> creators;
    // Kept beside the map because an unordered_map has no dependable iteration order.
    std::vector<std::string> order;
};

// Filled at start-up before any battle exists, read-only afterwards.
Registry& GetRegistry()
{
    // Being built on first use, the registry is ready even for registrations that run during
    // static initialisation in other source files.
    static Registry registry;
    return registry;
}

} // namespace

void CameraMove::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(kCameraMoveVersion);
    archive.WriteBool(started);
    archive.WriteBool(cinematic);
    archive.WriteRaw8(from);
    archive.WriteRaw8(to);
    // The list in Read must name the same six values in the same order; swapping two would still
    // load, but with the values exchanged.
    for (float value : {fromZoom, toZoom, elapsed, duration, speed, linger})
        archive.WriteRaw4(value);
    // The easing takes one byte, so its numbers must stay within 0 to 255.
    archive.WriteByte(static_cast<std::uint8_t>(ToNumber(easing)));
}

void CameraMove::Read(InputArchive& archive)
{
    // Starts as the newest version this code can read, which is the limit the stored one is held
    // against.
    std::uint32_t version = kCameraMoveVersion;
    archive.ReadVersion(version);
    started = archive.ReadBool();
    cinematic = archive.ReadBool();
    archive.ReadRaw8(from);
    archive.ReadRaw8(to);
    for (float* value : {&fromZoom, &toZoom, &elapsed, &duration, &speed, &linger})
        archive.ReadRaw4(*value);
    archive.ReadEnumByte(easing);
}

Sequence::~Sequence() = default;

CameraMove* Sequence::GetCameraMove()
{
    return nullptr;
}

void Sequence::Save(OutputArchive& archive) const
{
    // The key is not part of this block, so Load leaves it as Create set it.
    archive.WriteVarUInt(kBaseVersion);
    archive.WriteBool(done);
    archive.WriteBool(skip);
    archive.WriteString(label);
}

void Sequence::Load(InputArchive& archive)
{
    std::uint32_t version = kBaseVersion;
    archive.ReadVersion(version);
    done = archive.ReadBool();
    skip = archive.ReadBool();
    label = archive.ReadString();
}

std::uint32_t Sequence::ReadKindVersion(InputArchive& archive, std::uint32_t supported)
{
    std::uint32_t version = supported;
    archive.ReadVersion(version);
    return version;
}

std::unique_ptr<Sequence> Sequence::Create(const std::string& key)
{
    std::unique_ptr<Sequence> step = SequenceFactory::Create(key);
    // Creators return steps with an empty key, so it is filled in here; an unknown key passes
    // through as null.
    if (step)
        step->key = key;
    return step;
}

std::shared_ptr<Sequence> Sequence::Wrap(std::unique_ptr<Sequence> step)
{
    // The unique pointer still owns the step when the control block cannot be allocated.
    return std::shared_ptr<Sequence>(std::move(step));
}

bool SequenceFactory::Register(const std::string& key, Creator creator)
{
    Registry& registry = GetRegistry();
    // A taken key returns before the order list is touched, so registering one key twice leaves a
    // single entry in Keys.
    if (!registry.creators.emplace(key, std::move(creator)).second)
        return false;
    registry.order.push_back(key);
    return true;
}

std::unique_ptr<Sequence> SequenceFactory::Create(const std::string& key)
{
    const Registry& registry = GetRegistry();
    const auto found = registry.creators.find(key);
    if (found == registry.creators.end())
        return nullptr;
    return found->second();
}

std::vector<std::string> SequenceFactory::Keys()
{
    return GetRegistry().order;
}

} // namespace qrn
