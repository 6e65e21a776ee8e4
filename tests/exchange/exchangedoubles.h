// The exchange tests use the shared doubles under the names they read best
// with.
#pragma once

#include "doubles.h"

using RecordingClipboard = MemoryClipboard;
using RecordingShell = ScriptedShell;
