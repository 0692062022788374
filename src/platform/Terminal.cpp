/*
 * isatty gives 1 only when standard error is a terminal device.
 */
#include "Terminal.h"

#include <unistd.h>

bool ErrorOutputIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}
