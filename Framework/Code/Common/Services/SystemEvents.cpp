#include "Framework/Code/Common/Services/SystemEvents.h"

namespace qrn {

namespace {
SystemEvents* g_instance = nullptr;
}

SystemEvents::SystemEvents() = default;
SystemEvents::~SystemEvents() = default;

SystemEvents* SystemEvents::GetInstance()
{
    return g_instance;
}

void SystemEvents::Create()
{
    delete g_instance;
    g_instance = new SystemEvents();
}

void SystemEvents::Destroy()
{
    delete g_instance;
    g_instance = nullptr;
}

} // namespace qrn
