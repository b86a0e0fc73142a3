#pragma once
// Shared by the world tests: documents from text, byte fixtures and round trips through the
// archive, and small tile maps built cell by cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/format.hpp>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Battle/MaterialDefinition.h"
#include "Game/World/CellWord.h"
#include "Game/World/Entity.h"
#include "Game/World/Patchset.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Persistence/Fixture.h"
#include "tests/Support/XmlText.h"

namespace qrn::test {

inline std::shared_ptr<Tileset> TilesetFromText(const std::string& path, const std::string& text)
{
    XmlText xml(text);
    auto tileset = std::make_shared<Tileset>();
    tileset->ReadDocument(path, xml.Root());
    return tileset;
}

inline std::shared_ptr<Patchset> PatchsetFromText(const std::string& path, const std::string& text)
{
    XmlText xml(text);
    auto patchset = std::make_shared<Patchset>();
    patchset->ReadDocument(path, xml.Root());
    return patchset;
}

// The materials the cell words of tiles name, loaded while it lives: "metal" stops
// projectiles, "glass" lets them through.
class TestMaterials
{
public:
    TestMaterials()
    {
        ClearTable<MaterialDefinition>();
        LoadElements<MaterialDefinition>("<Material><Name>metal</Name></Material>"
                                         "<Material><Name>glass</Name><StopsProjectiles>0</StopsProjectiles>"
                                         "</Material>");
    }
    ~TestMaterials() { ClearTable<MaterialDefinition>(); }
    TestMaterials(const TestMaterials&) = delete;
    TestMaterials& operator=(const TestMaterials&) = delete;
};

// The lines logged while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        handler_.AddListener(
            boost::format("%1%"), [this](const std::string& line, LogHandler::LevelType) { lines_.push_back(line); }, 0,
            LogHandler::LevelDebug);
    }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    LogHandler handler_;
    std::vector<std::string> lines_;
};

template <class Record>
std::vector<std::uint8_t> WriteBytes(const Record& record)
{
    OutputArchive archive(64);
    record.Write(archive);
    return BytesOf(archive);
}

// The base block that every entity block starts with.
inline std::vector<std::uint8_t> EntityBlockBytes(const Entity& entity)
{
    OutputArchive archive(64);
    entity.Entity::Write(archive);
    return BytesOf(archive);
}

// What reading the bytes into the record throws as corrupt data; "" when it reads.
template <class Record>
std::string ReadError(Record& record, const std::vector<std::uint8_t>& bytes)
{
    return CorruptText([&] {
        InputArchive input(bytes);
        record.Read(input);
    });
}

// Writes the record, reads the bytes into a fresh one (which must use them all) and writes that
// again; the two byte strings must match.
template <class Record>
void ExpectSameBytesAfterRoundTrip(const Record& record, Record& readBack)
{
    const std::vector<std::uint8_t> first = WriteBytes(record);
    InputArchive input(first);
    readBack.Read(input);
    EXPECT_EQ(input.GetRemaining(), 0u);
    EXPECT_EQ(WriteBytes(readBack), first);
}

// Every cut of a good block fails as corrupt data, and every block with one byte flipped either
// reads or fails as corrupt data, nothing else. read(archive) reads into a fresh record.
template <class Read>
void ExpectCutOrFlippedIsCorruptOrValid(const std::vector<std::uint8_t>& good, Read&& read)
{
    for (std::size_t length = 0; length < good.size(); ++length) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_NE(CorruptText([&] {
                      InputArchive input(cut);
                      read(input);
                  }),
                  "")
            << "cut at " << length;
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (std::uint8_t flip : {0xff, 0x80, 0x01}) {
            std::vector<std::uint8_t> bytes = good;
            bytes[at] ^= flip;
            EXPECT_NO_THROW(CorruptText([&] {
                InputArchive input(bytes);
                read(input);
            })) << "flip "
                << int(flip) << " at " << at;
        }
    }
}

// A tile map at world position origin whose foreground layer is width x height cells, every
// cell word given by cellAt(column, row).
inline std::unique_ptr<TileMap> MakeMap(std::int32_t width, std::int32_t height,
                                        const std::function<std::uint32_t(int, int)>& cellAt, fpVector2 origin = {})
{
    auto map = std::make_unique<TileMap>();
    auto tileset = std::make_shared<Tileset>();
    tileset->Path = "Tilesets/test.xml";
    tileset->Tiles.emplace_back();
    auto layer = std::make_shared<TileMapLayer>();
    layer->SetCells(tileset, width, height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column)
            layer->CellAt(column, row) = cellAt(column, row);
    }
    map->Layers.push_back(layer);
    map->ForegroundIndex = 0;
    map->SetPosition(origin);
    map->BuildGraph();
    return map;
}

} // namespace qrn::test
