/*
 * Checks that a ProgramServices object bounds the life of what a run starts and registers. The
 * main test fills an owner with log, events, queues, files and registrations, lets its scope end,
 * and then looks through the global getters for leftovers. The others cover the getters with no
 * owner, the input objects the owner holds and, in debug builds, the assertions against a second
 * or a missing owner. The fixture points XDG_DATA_HOME at a temporary folder and puts the old
 * value back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Engine/ProgramMain.h"
#include "Framework/Code/Common/Engine/ProgramServices.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/System.h"
#include "Framework/Code/Common/Engine/Window/PlatformComponents.h"
#include "Framework/Code/Common/Input/InputDevices.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Services/Asset.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/CommandLine.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/MainError.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

namespace qrn {
namespace {

namespace fs = std::filesystem;

// Read takes nothing from the element, so the table can be filled without a definition file.
struct NamedDefinition : DefinitionBase_AutoDecl<NamedDefinition>
{
    void Read(pugi::xml_node) override {}
};

// Reports itself loaded at once. The test needs a type to register, not content.
class PlainAsset : public Asset
{
public:
    void Load(const std::string&, AssetHandler&) override { SetState(AssetLoaded); }
};

// A save folder of its own, so the file layer can start.
class ProgramServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folders.
        root = fs::temp_directory_path() / ("qrn_program_services_" + std::to_string(::getpid()));
        fs::create_directories(root / "Bundle");
        const char* old = std::getenv("XDG_DATA_HOME");
        // The value is copied because setenv may invalidate the pointer from getenv. A null
        // oldDataHome means the variable was not set, which differs from set but empty.
        oldDataHome = old != nullptr ? std::make_unique<std::string>(old) : nullptr;
        setenv("XDG_DATA_HOME", (root / "save").c_str(), 1);
    }
    void TearDown() override
    {
        if (oldDataHome)
            setenv("XDG_DATA_HOME", oldDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        fs::remove_all(root);
    }

    fs::path root;
    std::unique_ptr<std::string> oldDataHome;
};

TEST_F(ProgramServicesTest, EndOfTheOwnerStopsWhatTheRunStartedAndForgetsItsRegistrations)
{
    // Declared before the owner's scope: the registry is given its address, and its size is read
    // after the owner has ended.
    DefinitionTable<NamedDefinition> table("Names", "Name", "Name", "Definitions/names.xml", 0);
    bool probed = false;
    {
        ProgramServices services;
        EXPECT_EQ(ProgramServices::GetCurrent(), &services);
        services.log = std::make_unique<LogHandler>();
        services.events = std::make_unique<SystemEvents>();
        CreateWorkQueues();
        FileHandler::Initialize((root / "Bundle").string());
        System::RegisterStateFactory(3, [](const StateSwitchCallback&, SystemComponents*) { return nullptr; });
        AssetHandler::RegisterAssetType<PlainAsset>("Plain");
        // The handler captures probed by reference, so probed too has to outlive the owner and the
        // Dispatch call at the end.
        CommandLine::RegisterOption({"probe", 0, [&](const std::vector<std::string>&) { probed = true; }});
        DefinitionTableBase::Register(&table);
        // One entry goes in so that a size of 0 later shows the table was emptied and not merely
        // unregistered.
        table.Definitions.push_back(table.Create(nullptr));
        System::SetErrorFlag();

        // These checks give the ones after the scope their meaning: a service that never started
        // would also read as null there.
        ASSERT_EQ(LogHandler::GetInstance(), services.log.get());
        ASSERT_EQ(SystemEvents::GetInstance(), services.events.get());
        ASSERT_NE(GetWorkerQueue(), nullptr);
        ASSERT_FALSE(FileHandler::GetPath("a.xml", FileHandler::ContentRoot).empty());
    }
    EXPECT_EQ(ProgramServices::GetCurrent(), nullptr);
    EXPECT_EQ(LogHandler::GetInstance(), nullptr);
    EXPECT_EQ(SystemEvents::GetInstance(), nullptr);
    EXPECT_EQ(GetWorkerQueue(), nullptr);
    EXPECT_EQ(GetMainThreadQueue(), nullptr);
    EXPECT_TRUE(FileHandler::GetPath("a.xml", FileHandler::ContentRoot).empty());
    EXPECT_FALSE(System::HasStateFactory(3));
    EXPECT_EQ(AssetHandler::FindAssetType("Plain"), nullptr);
    EXPECT_TRUE(DefinitionTableBase::Registered().empty());
    EXPECT_EQ(table.size(), 0u);
    EXPECT_FALSE(System::HasErrorFlag());
    // Naming the option again would set probed if its registration had survived the owner.
    CommandLine::Dispatch({"-probe"});
    EXPECT_FALSE(probed);
}

TEST_F(ProgramServicesTest, GettersAnswerNothingWithoutAnOwner)
{
    ASSERT_EQ(ProgramServices::GetCurrent(), nullptr);
    EXPECT_EQ(System::GetSystemComponents(), nullptr);
    EXPECT_EQ(System::GetAssetHandler(), nullptr);
    EXPECT_EQ(System::GetQuadBatch(), nullptr);
    EXPECT_EQ(System::GetPrimitiveBatch(), nullptr);
    EXPECT_EQ(System::GetPlatformComponents(), nullptr);
    EXPECT_FALSE(System::GetIndicatorFactory());
    EXPECT_EQ(System::GetIndicatorReferenceCount(), 0u);
    EXPECT_EQ(System::GetRunningTime(), 0.0);
    EXPECT_FALSE(System::IsLoading());
}

// The input objects belong to the owner: its end releases them (the devices close their game
// controllers while SDL is still up), and no owner means no input objects.
TEST_F(ProgramServicesTest, TheOwnerHoldsAndReleasesThePlatformInputObjects)
{
    // Weak pointers watch the objects without keeping them alive. A shared pointer held here would
    // stop them from expiring with the owner.
    std::weak_ptr<InputHandler> handler;
    std::weak_ptr<InputDevices> devices;
    {
        ProgramServices services;
        CreatePlatformObjects();
        handler = GetInputHandlerShared();
        devices = GetInputDevicesShared();
        ASSERT_FALSE(handler.expired());
        ASSERT_FALSE(devices.expired());
        EXPECT_EQ(GetPlatformComponentsShared()->inputHandler, handler.lock().get());
    }
    EXPECT_TRUE(handler.expired());
    EXPECT_TRUE(devices.expired());
    EXPECT_EQ(GetInputHandlerShared(), nullptr);
    EXPECT_EQ(GetInputDevicesShared(), nullptr);
    EXPECT_EQ(GetMouseActivityTimer(), 0.0f);
}

#ifndef NDEBUG
using ProgramServicesDeathTest = ProgramServicesTest;

// GoogleTest runs suites whose name ends in DeathTest before the others, which is why the fixture
// has this second name.
TEST_F(ProgramServicesDeathTest, SecondOwnerWhileOneLivesStopsDebugBuilds)
{
    // The statement runs in a child process, so the abort leaves this one and its global state
    // untouched.
    EXPECT_DEATH(
        {
            ProgramServices first;
            ProgramServices second;
        },
        "a second ProgramServices while one is alive");
}

TEST_F(ProgramServicesDeathTest, StartingTheSystemWithoutAnOwnerStopsDebugBuilds)
{
    EXPECT_DEATH(System::SetLoading(true), "the System runs without a ProgramServices");
}
#endif

} // namespace
} // namespace qrn
