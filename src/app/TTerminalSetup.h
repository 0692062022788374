#pragma once

class TMainVars;

// Creates the seat's terminal drivers from its settings and hands them to the terminal layer:
// the kind of communication, the router folder and time-outs, and the ordering source both
// drivers serve. Their progress texts go to the status display and their log lines to the
// terminal log. Run at start-up and again after the settings are saved.
class TTerminalSetup
{
public:
    static void Apply(TMainVars &vars);
    // The source the seat serves: its setting, else the first terminal row, else 4 (the drivers
    // then report that the source has no row).
    static int SourceId(const TMainVars &vars);
};
