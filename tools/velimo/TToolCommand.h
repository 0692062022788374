#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TToolContext;

// One command of the tool. Run() gets the arguments after the command's name and returns the
// exit status: 0 success, 1 failure (said on the error output), 2 bad usage.
class TToolCommand
{
public:
    virtual ~TToolCommand() = default;
    virtual QString Name() const = 0;
    // One line for the tool's own help.
    virtual QString Summary() const = 0;
    // The command's help: its usage line and what it does.
    virtual QString Help() const = 0;
    virtual int Run(TToolContext &context, QStringList arguments) = 0;

    // Prints the reason and the command's usage line; returns 2.
    int BadUsage(const QString &reason) const;
};

enum TToolExit : int { ToolSuccess = 0, ToolFailure = 1, ToolBadUsage = 2 };

// Every command of the tool, in the order of its help.
std::vector<std::unique_ptr<TToolCommand>> ToolCommands();

// The whole tool: global options, the command, its arguments. Returns the exit status.
int RunTool(const QStringList &arguments, bool terminal);
