/*
 * Defines the virtual destructor, so implementations can be deleted through the interface.
 */
#include "Framework/Code/Common/UI/NotificationSink.h"

namespace qrn {

NotificationSink::~NotificationSink() = default;

} // namespace qrn
