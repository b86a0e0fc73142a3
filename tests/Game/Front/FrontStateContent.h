/*
 * Gives a front-end state test its own content folder and the engine services that read from it. A
 * test writes sprite sets, files and a cutscene table through the Add methods, then calls Start,
 * which opens the folder, builds the asset cache and the fonts and publishes both in components.
 * PumpUntil and Drain then run the main-thread work by hand when queues were asked for. The file
 * handler, asset types, cutscene table and text suspension are shared by the whole process, so the
 * destructor puts them back for the next test.
 */
#pragma once
// Content for the front-end state tests, written to a temporary folder: sprite sets made from
// records, the three fonts the states use (one glyph each, with a page), the cutscene table, the
// settings the states read and one 1920 x 1080 view. Work queues on request, pumped by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
#include "Framework/Code/Common/Graphics/TextSuspension.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/FontContent.h"
#include "tests/Support/SpriteSetRecords.h"
#include "tests/Support/TextureContent.h"

namespace qrn::test {

// Notes each quad's colour and texture name; draws nothing without a window.
class NotingQuadBatch : public QuadBatch
{
public:
    NotingQuadBatch() : QuadBatch(256) {}
    void AddQuad(const QuadDescription& description) override
    {
        // Both vectors grow by one for each quad, so entry n of each belongs to the same quad. A
        // quad without a texture gets an empty name instead of being skipped, which keeps them in
        // step.
        colors.push_back(description.color);
        textures.push_back(description.texture != nullptr ? description.texture->name.str() : std::string());
        QuadBatch::AddQuad(description);
    }
    size_t CountTexture(const std::string& name) const
    {
        return static_cast<size_t>(std::count(textures.begin(), textures.end(), name));
    }
    // Nothing here clears these; a test that wants the quads of a single draw clears them first.
    std::vector<PackedColor> colors;
    std::vector<std::string> textures;
};

// A symbol of that many frames whose child "picture" shows the white atlas square throughout, before
// the other children; shapes and labels go on the result.
inline SpriteDefinition& AddPicture(SpriteSet& set, const std::string& name, uint32_t frames,
                                    const std::vector<SpriteChild>& children = {})
{
    // The shared symbol goes into a set once, so several pictures can be added to one set without
    // defining it twice.
    const bool hasWhite = std::any_of(set.definitions.begin(), set.definitions.end(),
                                      [](const SpriteDefinition& d) { return d.name == "white_picture"; });
    if (!hasWhite)
        AddSpriteDefinition(set, "white_picture", {}, 1, "white");
    // The last frame is frames - 1, so 60 frames run from 0 to 59. The count is unsigned and must
    // be at least 1, since 0 would wrap round to a huge last frame.
    std::vector<SpriteChild> placed{SpriteChild("picture", "white_picture", 0, frames - 1)};
    placed.insert(placed.end(), children.begin(), children.end());
    return AddSpriteDefinition(set, name, placed, frames);
}

// Objects built on components must be destroyed before this one, because the pointers in there
// lead to the cache and fonts owned here.
class FrontStateContent
{
public:
    // Each name serves as the file name, the page's name and the key the font is loaded under.
    static constexpr const char* kFonts[3] = {"ingame_small", "body_large", "body_medium"};
    static constexpr int32_t kLineHeight = 14;

    FrontStateContent()
    {
        const std::string dir = env_.ContentDir();
        WriteTextureContent(dir);
        const uint8_t rgba[4] = {255, 255, 255, 255};
        const std::vector<uint8_t> png = EncodePngImage(rgba, 1, 1, {});
        for (const char* name : kFonts) {
            // The page named inside the font data must match the picture written beside it: for
            // body_large both say body_large.png.
            const std::vector<uint8_t> font =
                WriteFontData(SmallFontData(kLineHeight, std::string(name) + ".png"), name);
            // The string is built from a range, not from a C string, so zero bytes in the binary
            // data are kept.
            WriteContentFile(dir, std::string("Fonts/") + name + ".fnt", std::string(font.begin(), font.end()));
            WriteContentFile(dir, std::string("Fonts/") + name + ".png", std::string(png.begin(), png.end()));
        }
        // Declared before Start, so a test can change values before any state reads them.
        DeclareSettings();
    }
    ~FrontStateContent()
    {
        // Queued work may still refer to assets, so the queues go before the fonts and the cache.
        if (queues_)
            DestroyWorkQueues();
        // The public pointer is cleared before its object is freed. The fonts go before the asset
        // handler because they were loaded through it.
        components.fontSet = nullptr;
        fonts_.reset();
        components.assetHandler = nullptr;
        assets_.reset();
        TableOf<CutsceneDefinition>().Clear();
        AssetHandler::ClearAssetTypes();
        if (started_)
            FileHandler::Shutdown();
        SetTextSuspended(suspended_);
    }
    FrontStateContent(const FrontStateContent&) = delete;
    FrontStateContent& operator=(const FrontStateContent&) = delete;

    // The set's files (definitions and a white 8 x 8 atlas "white") as that sprite set folder.
    void AddSet(const std::string& folder, SpriteSet& set, uint32_t framesPerSecond = 60)
    {
        // Changes the caller's set, and has to come before the set is written out below.
        set.framesPerSecond = framesPerSecond;
        const std::string dir = env_.ContentDir();
        const std::vector<uint8_t> bytes = WriteSpriteSetData(set, folder);
        WriteContentFile(dir, folder + "/spriteset.dat", std::string(bytes.begin(), bytes.end()));
        // The list names the atlas picture; atlas.txt names the areas in it. Its one entry, white,
        // starts at 0 0 and is 8 by 8, the whole picture, and is what AddPicture's symbol shows.
        WriteContentFile(dir, folder + "/atlas.lst", "atlases:\natlas.png\n");
        const std::vector<uint8_t> pixels(8 * 8 * 4, 255);
        const std::vector<uint8_t> png = EncodePngImage(pixels.data(), 8, 8, {});
        WriteContentFile(dir, folder + "/atlas.png", std::string(png.begin(), png.end()));
        WriteContentFile(dir, folder + "/atlas.txt", "white = 0 0 8 8\n");
    }
    void AddFile(const std::string& path, const std::string& text) { WriteContentFile(env_.ContentDir(), path, text); }
    std::string ContentDir() const { return env_.ContentDir(); }
    // Call it before Start, which looks for this file once.
    void AddCutscenes(const std::string& xml) { WriteContentFile(env_.ContentDir(), "Definitions/cutscenes.xml", xml); }

    // Opens the folder: asset cache, fonts, the cutscene table when written; queues when asked.
    void Start(bool withQueues = false)
    {
        // The file handler may still be open on another folder, so it is closed before it is
        // opened on this one.
        FileHandler::Shutdown();
        FileHandler::Initialize(env_.ContentDir());
        started_ = true;
        // The types must be known before the first load; the fonts below already need theirs.
        AssetHandler::RegisterAssetType<SpriteManager>("SpriteSet");
        AssetHandler::RegisterAssetType<FontInternal>("Font");
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        fonts_ = std::make_unique<FontSet>(assets_.get());
        for (const char* name : kFonts)
            fonts_->LoadFont(std::string("Fonts/") + name, mapped_const_string_ref::Intern(name));
        components.assetHandler = assets_.get();
        components.fontSet = fonts_.get();
        if (FileHandler::FileExists(FileHandler::ContentRoot, "Definitions/cutscenes.xml"))
            DefinitionLoader::LoadFile(&TableOf<CutsceneDefinition>(), "Definitions/cutscenes.xml");
        if (withQueues) {
            CreateWorkQueues();
            queues_ = true;
        }
        // Read before it is overwritten, so the destructor can put the old value back.
        suspended_ = IsTextSuspended();
        SetTextSuspended(false);
    }

    // Pumps the main-thread queue until the condition holds; false after two seconds.
    static bool PumpUntil(const std::function<bool()>& condition)
    {
        // A steady clock is not moved by changes of the system time. The condition is checked
        // before the deadline, so one that already holds returns true without pumping.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            MainThreadQueue::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Until the worker has run everything posted so far and its completions have run.
    static bool Drain()
    {
        // Pumping inside the condition runs waiting completions at least once, even when the first
        // check would pass. Both queues must be idle in the same check, as a completion can post
        // new work. Needs Start(true), which creates the queues.
        return PumpUntil([] {
            MainThreadQueue::Pump();
            return !GetWorkerQueue()->IsBusy() && !GetMainThreadQueue()->IsBusy();
        });
    }

    SettingsHandler settings;
    SystemComponents components;

private:
    void DeclareSettings()
    {
        // The literal's type becomes the default's type: 0.0f declares a float, 0 an integer.
        const auto declare = [this](const char* key, const Variant& value, SettingPersistence persistence) {
            settings.Declare(key, "", value, persistence, SettingVisibility::Internal);
        };
        declare("Game.SkipIntroCutscene", Variant(false), SettingPersistence::Persistent);
        declare("Game.CutscenesPlayed", Variant(0), SettingPersistence::Persistent);
        declare("Game.Subtitles", Variant(true), SettingPersistence::Persistent);
        declare("Cutscene.Name", Variant(std::string("Intro")), SettingPersistence::Temporary);
        declare("Cutscene.SystemState", Variant(4), SettingPersistence::Temporary);
        declare("SoundVolume", Variant(0.5f), SettingPersistence::Persistent);
        declare("MusicVolume", Variant(0.75f), SettingPersistence::Persistent);
        declare("Screen.SafeAreaScale", Variant(0.0f), SettingPersistence::Persistent);
    }

    TempEnvironment env_;
    DesignViewScope view_;
    std::unique_ptr<AssetHandler> assets_;
    std::unique_ptr<FontSet> fonts_;
    // These two record what Start did, so the destructor undoes that and no more.
    bool started_ = false;
    bool queues_ = false;
    bool suspended_ = true;
};

} // namespace qrn::test
