#pragma once

#include <functional>

// SIGTERM and SIGINT, a service manager's and a terminal's request to stop, handed to the event
// loop of the thread that calls Watch: the handler only writes the signal's number into a pipe
// (nothing else is safe inside a handler), and a notifier on that loop reads it and calls
// `stop`. Once per process; false when the pipe or the handlers could not be set up.
namespace StopSignal {

bool Watch(const std::function<void(int signal)> &stop);

} // namespace StopSignal
