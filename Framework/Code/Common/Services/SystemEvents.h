#pragma once

#include "Framework/Code/Common/Core/BusyLock.h"
#include "Framework/Code/Common/Core/Event.h"

namespace qrn {

// Window, focus and shutdown notifications for the whole program; one instance lives
// from the platform start-up to the end of the shutdown.
class SystemEvents
{
public:
    SystemEvents();
    virtual ~SystemEvents();
    SystemEvents(const SystemEvents&) = delete;
    SystemEvents& operator=(const SystemEvents&) = delete;

    static SystemEvents* GetInstance();
    static void Create();
    static void Destroy();

    BusyCriticalSection lock;
    Event<> FocusLost;
    Event<> FocusGained;
    Event<> Shutdown;
    Event<> Resized;
    Event<> WindowModeChanged;
    Event<> ControlsChanged;
};

} // namespace qrn
