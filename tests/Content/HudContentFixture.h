#pragma once
// The HUD's pieces over the bundle: the asset and widget types registered, the global random
// generator the icons' effects draw from held by the fixture, one 1920 x 1080 view, and the
// components of a World for the pieces to read.
#include <memory>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/World.h"
#include "tests/Content/BundleContent.h"
#include "tests/Support/DesignView.h"

namespace qrn::test {

// The bundle's English tables and fonts, given to the components' labels; a fixture that shows
// texts holds one after its components.
class BundleTexts
{
public:
    BundleTexts(GameUIComponents& components, AssetHandler& assets) : fonts(&assets)
    {
        RecordMainThread();
        settings.Declare("Language.Custom", "", Variant("en"), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        strings.SelectLanguage("Language");
        fonts.Load(false, {});
        components.fonts = &fonts;
    }

    SettingsHandler settings;
    LocalizationHandler strings;
    FontSet fonts;
};

class HudContentFixture : public BundleContent
{
protected:
    HudContentFixture()
    {
        RegisterEngineAssetTypes();
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        saved_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
    }
    ~HudContentFixture() override
    {
        SetGlobalRandom(saved_);
        AssetHandler::ClearAssetTypes();
    }

    Random random_;
    Random* saved_ = nullptr;
    DesignViewScope designView_;
    AssetHandler assets_{std::make_unique<TextureHandler>()};
    GameSession session_;
    World world_{&session_};
    GameUIComponents components_{&assets_, nullptr, nullptr, nullptr, &world_, nullptr, nullptr};
};

} // namespace qrn::test
