/*
 * Publishes the newest SystemEvents through a global pointer, which RaiseSystemEvent uses to raise
 * the event the caller picks by member pointer, such as &SystemEvents::Resized.
 */
#include "Framework/Code/Common/Services/SystemEvents.h"

namespace qrn {

namespace {
SystemEvents* g_instance = nullptr;
}

SystemEvents::SystemEvents()
{
    g_instance = this;
}

SystemEvents::~SystemEvents()
{
    if (g_instance == this)
        g_instance = nullptr;
}

SystemEvents* SystemEvents::GetInstance()
{
    return g_instance;
}

void RaiseSystemEvent(Event<> SystemEvents::*event)
{
    if (SystemEvents* events = SystemEvents::GetInstance())
        (events->*event).Raise();
}

} // namespace qrn
