#pragma once
// A texture page without a GL texture: what is drawn from it is only queued in the batch.
#include <memory>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

namespace qrn::test {

inline std::shared_ptr<PhysicalTexture> FakeTexturePage(const char* name, float width, float height)
{
    auto physical = std::make_shared<PhysicalTexture>();
    physical->name = name;
    physical->width = width;
    physical->height = height;
    physical->uScale = 1.0f / width;
    physical->vScale = 1.0f / height;
    return physical;
}

} // namespace qrn::test
