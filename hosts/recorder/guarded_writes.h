// SPDX-License-Identifier: MIT
// Writes that a second signal must not cut in two. The WAV and picture writers run on threads
// of their own; the signal that ends the recorder at once may come while one is inside write().
// Each writer brackets its writes with beginGuardedWrite and endGuardedWrite; the signal
// handler calls stopGuardedWrites, after which no write starts, and waits for those under way,
// so what it then seals or removes is not written to behind its back.
#pragma once

namespace tolvin {

// False once the writes are stopped: the caller writes nothing, and does not call
// endGuardedWrite.
bool beginGuardedWrite();
void endGuardedWrite();

// For the signal handler (async-signal-safe). True when no write is under way; false when the
// wait ran out, which happens when the signal came in the middle of a write on this very
// thread, or a write is stuck (a full pipe, a stalled disk).
bool stopGuardedWrites(int waitMilliseconds);

}  // namespace tolvin
