// The bundle's characters: the "ingame" asset set loads them all, and each has what the battle asks
// of a unit's body.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Graphics/AssetSet.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/Files/XmlFileInput.h"
#include "tests/Content/BundleContent.h"

namespace qrn {
namespace {

using Definition = RigidCharacterDefinition;

// Loads character files through the asset cache and checks their animations, markers, effect
// names, hit shapes and bones. The fixture registers the engine's asset types for each test and
// clears them afterwards, while the bundle itself is opened once for the suite. One test compares
// the "ingame" set with the files on disk; the others fetch the two characters named here and read
// their tables by index.
const char* const kGrunt = "Characters/Cowbots/Grunt.irc";
const char* const kGunner = "Characters/Royalists/Gunner.irc";

class CharacterContent : public test::BundleContent
{
protected:
    // assets_ is already constructed when this body runs, but no asset is requested before the
    // test body, so the types are registered in time.
    CharacterContent() { RegisterEngineAssetTypes(); }
    // The registered types are static and outlive the fixture object; clearing them lets the next
    // test's constructor register them afresh.
    ~CharacterContent() override { AssetHandler::ClearAssetTypes(); }

    // Callers check GetState() before they read bones, quads or frames from the result.
    std::shared_ptr<Definition> Character(const char* path)
    {
        return assets_.Get<Definition>(mapped_const_string_ref::Intern(path));
    }

    // The set lists pictures too, so the handler has a texture handler (without GL: no uploads).
    AssetHandler assets_{std::make_unique<TextureHandler>()};
};

TEST_F(CharacterContent, TheIngameSetLoadsEveryCharacterFile)
{
    const auto set = assets_.Get<AssetSet>(mapped_const_string_ref::Intern("ingame"));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetState(), AssetLoaded);
    // A set, because neither the order of the assets nor a repeated one matters to the comparison
    // with the folder.
    std::set<std::string> loaded;
    for (const std::shared_ptr<Asset>& asset : set->GetAssets())
        if (const auto character = std::dynamic_pointer_cast<Definition>(asset)) {
            EXPECT_EQ(character->GetState(), AssetLoaded) << character->GetPath();
            loaded.insert(character->GetPath());
        }
    std::vector<std::string> files;
    FileHandler::ListFiles(FileHandler::ContentRoot, files, "Characters", "*.irc", 0);
    // Fails in both directions: for a file the set does not load, and for a loaded character that
    // is not among the files.
    EXPECT_EQ(loaded, std::set<std::string>(files.begin(), files.end()));
    // Two empty sets would be equal too, so two known characters must be present.
    EXPECT_TRUE(loaded.count(kGrunt) && loaded.count(kGunner));
}

TEST_F(CharacterContent, EveryCharacterHasTheUnitAnimationsAndNamesRealEffects)
{
    // The names are read from this file's XML and not from the definition table the fixture has
    // loaded.
    Xml::FileDocument effects("Definitions/effects.xml", FileHandler::ContentRoot);
    std::set<std::string> effectNames;
    for (pugi::xml_node effect : effects.Root().children("Effect"))
        effectNames.insert(effect.child_value("Name"));

    for (const char* path : {kGrunt, kGunner}) {
        SCOPED_TRACE(path);
        const auto character = Character(path);
        ASSERT_EQ(character->GetState(), AssetLoaded);
        for (const char* name : {"Idle", "Walk", "Aim", "AimUp", "AimFront", "AimDown"})
            EXPECT_NE(Definition::Find(character->animationIndex, name), Definition::kNotFound) << name;
        const Definition::Animation& walk = character->animations[Definition::Find(character->animationIndex, "Walk")];
        int footsteps = 0;
        // The frames of all animations share one array, and an animation is a run in it. With
        // firstFrame 10 and frameCount 8, the walk would cover frames 10 to 17.
        for (std::uint32_t f = 0; f < walk.frameCount; ++f)
            footsteps += character->frames[walk.firstFrame + f].marker == "footstep" ? 1 : 0;
        EXPECT_GE(footsteps, 2);

        int particles = 0;
        for (const Definition::Empty& empty : character->empties)
            for (const auto& [key, value] : empty.properties)
                if (key == "Particle") {
                    ++particles;
                    EXPECT_TRUE(effectNames.count(value.c_str())) << empty.name.c_str() << " names " << value.c_str();
                }
        // Without this count, a character with no "Particle" property would pass, as the check
        // inside the loops would never run.
        EXPECT_GE(particles, 1);
    }
}

TEST_F(CharacterContent, TheRobotsQuadsAllHitAndTheCrewMemberHasAHeadAndJaw)
{
    const auto grunt = Character(kGrunt);
    ASSERT_EQ(grunt->GetState(), AssetLoaded);
    // 0 is a valid shape index, so a negative one is what fails here.
    for (const Definition::Quad& quad : grunt->quads)
        EXPECT_GE(quad.shape, 0) << quad.name.c_str();

    const auto gunner = Character(kGunner);
    ASSERT_EQ(gunner->GetState(), AssetLoaded);
    const std::uint32_t head = Definition::Find(gunner->boneIndex, "Head");
    const std::uint32_t jaw = Definition::Find(gunner->boneIndex, "Jaw");
    // Fatal, because the jaw's index is used to read the bone array below.
    ASSERT_NE(head, Definition::kNotFound);
    ASSERT_NE(jaw, Definition::kNotFound);
    // The head must be the direct parent; a bone placed between the two would fail.
    EXPECT_EQ(gunner->bones[jaw].parent, head);
}

} // namespace
} // namespace qrn
