/*
 * Builds the item by handing its arguments to MenuItem; page position, count and list start at
 * their defaults.
 */
#include "Framework/Code/Common/UI/PageIndicators.h"

namespace qrn {

PageIndicators::PageIndicators(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                               const SpriteRef& sprite_, int32_t constructionFlags_)
    : MenuItem(components_, parent_, description, sprite_, constructionFlags_)
{}

PageIndicators::~PageIndicators() = default;

} // namespace qrn
