/*
 * Registers the single owner of the program's services and stops whatever is still running when it
 * ends. The constructor publishes the indicator factory, the glyph cache, the popup queue and the
 * notifications through global pointers; the destructor withdraws each pointer before its target
 * is freed. Other code finds the owner through g_current, either with GetCurrent, which may give
 * null, or with detail::State, which asserts that there is one.
 */
#include "Framework/Code/Common/Engine/ProgramServices.h"

#include "Framework/Code/Common/Audio/Audio.h"
#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Engine/ProgramMain.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Engine/SystemState.h"
#include "Framework/Code/Common/Engine/Window/PlatformComponents.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/CommandLine.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/MainError.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/BlurScreen.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Notifications.h"
#include "Framework/Code/Common/UI/Popup.h"

namespace qrn {

namespace {
// Not an owner: points at the one ProgramServices alive, which registers itself.
ProgramServices* g_current = nullptr;
} // namespace

ProgramServices::ProgramServices()
{
    QRN_ASSERT(g_current == nullptr, "a second ProgramServices while one is alive");
    // Set before the members below are made, so code they call can already find the owner.
    g_current = this;
    // The text mark-up reaches the factory the System installs here.
    SetTextIndicatorFactory(&indicatorFactory);
    SetGlyphSetCache(&glyphSets);
    popups = std::make_unique<PopupQueue>();
    PopupQueue::SetGlobal(popups.get());
    notifications = std::make_unique<NotificationList>();
    NotificationList::SetGlobal(notifications.get());
}

ProgramServices::~ProgramServices()
{
    screenSettingsConnection.reset();
    inputConnection.reset();
    // One of these still being held means that the System was started, perhaps only in part, and
    // not shut down. After the normal end of RunProgram they are empty and this is skipped.
    if (settings || assets || components)
        System::Shutdown();
    SetTextIndicatorFactory(nullptr);
    SetGlyphSetCache(nullptr);
    DestroyWorkQueues();
    blurScreen.reset();
    // No thread is left to add a notification.
    NotificationList::SetGlobal(nullptr);
    notifications.reset();
    PopupQueue::SetGlobal(nullptr);
    popups.reset();
    ReleasePlatformObjects();
    DestroyLogAndSystemEvents();
    FileHandler::Shutdown();
    System::ClearStateFactories();
    AssetHandler::ClearAssetTypes();
    CommandLine::ClearOptions();
    DefinitionTableBase::ResetRegistry();
    System::ClearErrorFlag();
    // Cleared last, because DestroyLogAndSystemEvents above still reaches the owner through it and
    // would fail its assertion.
    g_current = nullptr;
}

ProgramServices* ProgramServices::GetCurrent()
{
    return g_current;
}

// For code that cannot work without an owner; where none may exist, GetCurrent and a null check
// are the way.
ProgramServices& detail::State()
{
    QRN_ASSERT(g_current != nullptr, "the System runs without a ProgramServices");
    return *g_current;
}

} // namespace qrn
