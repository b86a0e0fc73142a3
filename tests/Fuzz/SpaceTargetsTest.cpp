// The space map's fuzz targets: the sample graphs and the sections the world writes are read to the
// end, damaged ones are refused, and what the loader drops on purpose is no refusal.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Mission/SpaceActorDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Space/SpaceMapSection.h"
#include "Game/Space/SpaceWorld.h"
#include "Game/World/SpaceGameState.h"
#include "fuzz/Targets/FuzzEnvironment.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {
namespace space_targets_test {

using Bytes = std::vector<std::uint8_t>;

// Names the definition behind the valid actors in this file, both those spawned in a world and
// those written by hand.
constexpr const char* kShip = "player_ship";

// An empty vector may hand over a null pointer with size 0, so the empty cases also check that a
// target copes with no buffer at all.
FuzzOutcome Feed(FuzzFunction body, const Bytes& bytes)
{
    return body(bytes.data(), bytes.size());
}

std::string SampleGraph(const std::string& file)
{
    std::string text;
    FileHandler::ReadText("SpaceMaps/" + file, text);
    // The check is not fatal: if the text is empty the test is marked failed but goes on with an
    // empty string, so later cases may fail as a consequence.
    EXPECT_FALSE(text.empty()) << file;
    return text;
}

// The files with a zero byte between each two, as the target cuts its input.
Bytes Files(const std::vector<std::string>& files)
{
    Bytes bytes;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The zero goes only between files, never after the last: "ab" and "c" become four bytes,
        // a, b, 0, c. One file alone has no zero, and a base followed by an empty string ends in a
        // zero, which is how the empty extension is expressed.
        if (i > 0)
            bytes.push_back(0);
        bytes.insert(bytes.end(), files[i].begin(), files[i].end());
    }
    return bytes;
}

class SpaceFuzzTargetsTest : public ::testing::Test
{
protected:
    // Runs before each test body, so the environment is in place before a sample is read or a
    // definition is looked up.
    void SetUp() override { FuzzEnvironment::Get(); }
};

TEST_F(SpaceFuzzTargetsTest, SampleGraphsLoadWithTheirExtensionsAndDamagedFilesAreRefused)
{
    const std::string base = SampleGraph("sector_1.ge");
    const std::string side = SampleGraph("sector_1_side.ge");
    // The XML is well formed, so only its content is off: an encounter name that is unknown, an
    // edge to node 99, which this file does not declare, and an edge with a First that is no
    // number and without a Second.
    const std::string dropped = "<SpaceMap><Nodes><Node><Id>7</Id><Encounter>no_such</Encounter></Node></Nodes>"
                                "<Edges><Edge First=\"7\" Second=\"99\"/><Edge First=\"x\"/></Edges></SpaceMap>";
    // Where only the extension is damaged the base stays whole, so the refusal must come from the
    // second file and a good base does not make up for it.
    const struct
    {
        const char* what;
        Bytes bytes;
        FuzzOutcome outcome;
    } cases[] = {
        {"base alone", Files({base}), FuzzOutcome::Accepted},
        {"base and extension", Files({base, side}), FuzzOutcome::Accepted},
        {"the other sample territories", Files({SampleGraph("sector_2.ge")}), FuzzOutcome::Accepted},
        {"the extension as a base: its edge to node 1 is dropped", Files({side}), FuzzOutcome::Accepted},
        // Edges to missing ids, unknown encounters and repeated ids are the loader's to drop.
        {"three files with what the loader drops", Files({base, side, dropped}), FuzzOutcome::Accepted},
        {"a root without nodes or edges", Files({"<SpaceMap/>"}), FuzzOutcome::Accepted},
        {"base cut short", Files({base.substr(0, base.size() / 2)}), FuzzOutcome::Refused},
        {"extension cut short", Files({base, side.substr(0, side.size() - 5)}), FuzzOutcome::Refused},
        {"an empty extension", Files({base, ""}), FuzzOutcome::Refused},
        {"no input", Bytes{}, FuzzOutcome::Refused},
        {"no XML", Files({"space"}), FuzzOutcome::Refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Feed(FuzzSpaceMap, c.bytes), c.outcome) << c.what;
}

// A section as SpaceMapSection writes it: a still camera, then actors of the definition with the ids.
Bytes Section(std::uint32_t version, std::uint32_t next, std::uint32_t ship, const std::vector<std::uint32_t>& ids,
              const std::string& definition = kShip)
{
    OutputArchive archive(128);
    archive.WriteVarUInt(0);
    SpaceGameState().Write(archive);
    // From here the order and the width of each value must match what the loader reads; a change
    // to the section's layout has to be repeated here, or the accepted cases fail.
    archive.WriteVarUInt(version);
    archive.WriteRaw4(next);
    archive.WriteRaw4(ship);
    // The count is taken from the list, so it agrees with the actors that follow, and the cases
    // differ in values rather than in length.
    archive.WriteVarUInt(static_cast<std::uint32_t>(ids.size()));
    for (const std::uint32_t id : ids) {
        // Only the written name follows the parameter. The actor below is built from the valid
        // definition, so with an unknown name the record's body is still well formed.
        archive.WriteString(definition);
        SpaceActor actor(SpaceActorDefinition::GetShared(kShip));
        // Setting the id by hand lets a case repeat ids or put them out of order.
        actor.id = id;
        actor.Save(archive);
    }
    return Bytes(archive.GetData(), archive.GetData() + archive.GetLength());
}

TEST_F(SpaceFuzzTargetsTest, WrittenSectionsLoadAndDamagedOnesAreRefused)
{
    // The world keeps working with this session, so the session is declared first and is destroyed
    // last.
    GameSession session;
    SpaceWorld world(&session);
    world.playerShip = &world.SpawnActor(kShip, {});
    world.nextActorId = 8;
    world.SpawnActor(kShip, {10.0f, 20.0f}).rotation = 1.5f;
    // An active camera move puts into the section what the handwritten ones, with their still
    // camera, do not cover.
    world.cameraMove.active = true;
    world.cameraMove.duration = 2.0f;
    OutputArchive archive(128);
    SpaceMapSection::Save(archive, world);
    // The bytes are copied out, so clearing the world afterwards does not change them.
    const Bytes written(archive.GetData(), archive.GetData() + archive.GetLength());
    world.Clear();

    // The whole section must pass first; otherwise the refusals below would not show that the cut
    // is their cause.
    EXPECT_EQ(Feed(FuzzSpaceSection, written), FuzzOutcome::Accepted);
    // Tries each proper prefix, from no bytes to all but the last one, so a section may not end
    // early even on the border between two values.
    for (std::size_t length = 0; length < written.size(); ++length)
        EXPECT_EQ(Feed(FuzzSpaceSection, Bytes(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(length))),
                  FuzzOutcome::Refused)
            << "cut to " << length;

    // A counter of 1 with ids up to 9 is accepted, and so is 0xFFFFFFFF, the largest 32-bit value,
    // where adding one would wrap to 0. Refused are id 5 given twice, and ship 4 when the only
    // actor is 5. The section without actors also leaves ship 5 naming nobody.
    const struct
    {
        const char* what;
        Bytes bytes;
        FuzzOutcome outcome;
    } cases[] = {
        {"actors out of order, the counter below their ids", Section(0, 1, 5, {5, 2, 9}), FuzzOutcome::Accepted},
        {"the counter at its last value", Section(0, 0xFFFFFFFFu, 1, {1}), FuzzOutcome::Accepted},
        {"a repeated id", Section(0, 9, 5, {5, 2, 5}), FuzzOutcome::Refused},
        {"an unknown definition", Section(0, 9, 5, {5}, "no_such_ship"), FuzzOutcome::Refused},
        {"a ship id naming no actor", Section(0, 9, 4, {5}), FuzzOutcome::Refused},
        {"no actors", Section(0, 9, 5, {}), FuzzOutcome::Refused},
        {"a later world version", Section(1, 9, 5, {5}), FuzzOutcome::Refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Feed(FuzzSpaceSection, c.bytes), c.outcome) << c.what;
}

} // namespace space_targets_test
} // namespace qrn::fuzz
