#include "Game/Script/ScriptNodeBlocks.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

namespace {
constexpr std::uint32_t kNodeBlockVersion = 0;
}

void WriteNodeBlockVersion(OutputArchive& archive)
{
    archive.WriteVarUInt(kNodeBlockVersion);
}

void ReadNodeBlockVersion(InputArchive& archive)
{
    std::uint32_t version = kNodeBlockVersion;
    archive.ReadVersion(version);
}

void WriteWordBlock(OutputArchive& archive, std::uint32_t word)
{
    WriteNodeBlockVersion(archive);
    archive.WriteRaw4(word);
}

std::uint32_t ReadWordBlock(InputArchive& archive)
{
    ReadNodeBlockVersion(archive);
    std::uint32_t word = 0;
    archive.ReadRaw4(word);
    return word;
}

void WriteTextBlock(OutputArchive& archive, const std::string& text)
{
    WriteNodeBlockVersion(archive);
    archive.WriteString(text);
}

void ReadTextBlock(InputArchive& archive, std::string& text)
{
    ReadNodeBlockVersion(archive);
    text = archive.ReadString();
}

void WriteIdFlagBlock(OutputArchive& archive, ScriptTargetId id, bool flag)
{
    WriteNodeBlockVersion(archive);
    WriteTargetId(archive, id);
    archive.WriteBool(flag);
}

void ReadIdFlagBlock(InputArchive& archive, ScriptTargetId& id, bool& flag)
{
    ReadNodeBlockVersion(archive);
    id = ReadTargetId(archive);
    flag = archive.ReadBool();
}

void WriteTextFlagBlock(OutputArchive& archive, const std::string& text, bool flag)
{
    WriteNodeBlockVersion(archive);
    archive.WriteString(text);
    archive.WriteBool(flag);
}

void ReadTextFlagBlock(InputArchive& archive, std::string& text, bool& flag)
{
    ReadNodeBlockVersion(archive);
    text = archive.ReadString();
    flag = archive.ReadBool();
}

void WriteTargetId(OutputArchive& archive, ScriptTargetId id)
{
    archive.WriteRaw4(id.value);
}

ScriptTargetId ReadTargetId(InputArchive& archive)
{
    ScriptTargetId id;
    archive.ReadRaw4(id.value);
    return id;
}

void WriteEnumByteValue(OutputArchive& archive, std::int32_t number)
{
    archive.WriteByte(static_cast<std::uint8_t>(number));
}

std::int32_t ReadEnumByteValue(InputArchive& archive)
{
    return archive.ReadByte();
}

} // namespace qrn
