/*
 * Defines the virtual destructors that let implementations be deleted through either interface.
 */
#include "Framework/Code/Common/UI/PopupQueue.h"

namespace qrn {

PopupQueue::~PopupQueue() = default;

NotificationSink::~NotificationSink() = default;

} // namespace qrn
