#pragma once

#include "Framework/Code/Common/Core/BusyLock.h"
#include "Framework/Code/Common/Core/Event.h"

namespace qrn {

// Window, focus and shutdown notifications for the whole program; one instance lives
// from the platform start-up to the end of the shutdown, owned by the program's
// services.
class SystemEvents
{
public:
    SystemEvents();
    virtual ~SystemEvents();
    SystemEvents(const SystemEvents&) = delete;
    SystemEvents& operator=(const SystemEvents&) = delete;

    // The instance made most recently and still alive, or null.
    static SystemEvents* GetInstance();

    BusyCriticalSection lock;
    Event<> FocusLost;
    Event<> FocusGained;
    Event<> Shutdown;
    Event<> Resized;
    Event<> WindowModeChanged;
    Event<> ControlsChanged;
    Event<> ControllerConnected;
    Event<> ControllerDisconnected;
};

// Raises one event of the live instance; nothing when there is none.
void RaiseSystemEvent(Event<> SystemEvents::*event);

} // namespace qrn
