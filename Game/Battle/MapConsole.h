#pragma once
// The ship's map console, used by the crew or by the debug command that stands in for it.
namespace qrn {

class GameSession;

// The map opens: the session's map-open flag is set and its map-opened event raised.
void OpenMapConsole(GameSession& session);

} // namespace qrn
