#include "Framework/Code/Common/UI/Panel.h"

namespace qrn {

Panel::~Panel() = default;

} // namespace qrn
