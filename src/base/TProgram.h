#pragma once

#include <QString>
#include <QStringList>

// Program-wide facts every subsystem may ask: service mode (switch "debug"), whether the
// start-up has finished, and the program folder (where "LOGS/" and the settings files live).
class TProgram
{
public:
    static bool ServiceMode();
    static void SetServiceMode(bool on);
    static bool Started();
    static void SetStarted(bool started);
    // Set when something asked the program to end (an update about to be installed, "Ukončit"):
    // windows opened after it close at once, since Qt ignores quit() before the event loop runs.
    // Whether long operations (the subsidised-price preparation, say) send their progress texts
    // to the status display. Off by default; the callers that run long enough to need it turn
    // it on for their run.
    static bool ShowProgress();
    static void SetShowProgress(bool on);
    static bool QuitRequested();
    static void SetQuitRequested(bool requested);
    // The folder of the executable with a trailing "/", unless set otherwise (tests).
    static QString Folder();
    static void SetFolder(const QString &folder);
    // The main window's title: name and version, the text of switch "cpt", " DBG" in service
    // mode.
    static QString WindowTitle(const QStringList &arguments, bool serviceMode);
    // The program and version as paper carries them in the report footer, the same from the
    // program and the command tool: the title of this process's arguments without the service
    // mark, which a technician's session must never leave on a customer's document.
    static QString PrintedTitle();
};
