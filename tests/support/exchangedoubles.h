// The exchange tests use the shared doubles under the names they read best
// with.
#pragma once

#include "doubles.h"
#include "recordingdialogs.h"

using RecordingClipboard = MemoryClipboard;
using RecordingShell = ScriptedShell;
