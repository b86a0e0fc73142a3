#pragma once
// The event action an "event" step carries, and its saved block.
#include "Game/Definitions/Base/EventAction.h"

namespace qrn {

class OutputArchive;
class InputArchive;

using EventEntry = EventAction;

void WriteEventEntry(const EventEntry& entry, OutputArchive& archive);
// Throws InputArchive::CorruptData; "Invalid EventType" for a type no action has.
void ReadEventEntry(EventEntry& entry, InputArchive& archive);

} // namespace qrn
