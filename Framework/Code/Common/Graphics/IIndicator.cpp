#include "Framework/Code/Common/Graphics/IIndicator.h"

namespace qrn {

namespace {
// Not owned: points into the services owner, like the other service instances.
const IndicatorFactory* g_textIndicatorFactory = nullptr;
} // namespace

void SetTextIndicatorFactory(const IndicatorFactory* factory)
{
    g_textIndicatorFactory = factory;
}

const IndicatorFactory* GetTextIndicatorFactory()
{
    return g_textIndicatorFactory;
}

} // namespace qrn
