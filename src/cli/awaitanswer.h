// The one place the command line waits: a command that needs one answer
// from the browser or the network before it can print anything runs the
// event loop until that answer is in.
#pragma once

#include <functional>

namespace cli {

// Calls `ask` with the function that tells that the answer is in, then runs
// the event loop until it is called or `timeoutMs` pass (a negative
// time-out waits without limit). False on the time-out. Calling the
// function late, or more than once, does no harm.
bool awaitAnswer(int timeoutMs, const std::function<void(std::function<void()> answered)>& ask);

} // namespace cli
