#pragma once

// Whether the standard error output is a terminal (a progress bar may redraw in place) rather
// than a file or a pipe of a nightly job.
bool ErrorOutputIsTerminal();
