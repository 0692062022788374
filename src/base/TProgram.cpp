/*
 * Process-wide flags and the program folder, kept in file-level variables behind static setters
 * and getters; the window titles are built from the arguments, the program's version and the
 * service flag.
 */
#include "TProgram.h"

#include "base/TSwitches.h"
#include "base/TVersionInfo.h"

#include <QCoreApplication>

#include <atomic>

namespace {

// Atomic, so a flag set on one thread is read on another without a lock.
std::atomic_bool g_serviceMode = false;
std::atomic_bool g_started = false;
std::atomic_bool g_quitRequested = false;
std::atomic_bool g_showProgress = false;
QString g_folder;

} // namespace

bool TProgram::ServiceMode()
{
    return g_serviceMode;
}

void TProgram::SetServiceMode(bool on)
{
    g_serviceMode = on;
}

bool TProgram::Started()
{
    return g_started;
}

void TProgram::SetStarted(bool started)
{
    g_started = started;
}

bool TProgram::ShowProgress()
{
    return g_showProgress;
}

void TProgram::SetShowProgress(bool on)
{
    g_showProgress = on;
}

bool TProgram::QuitRequested()
{
    return g_quitRequested;
}

void TProgram::SetQuitRequested(bool requested)
{
    g_quitRequested = requested;
}

QString TProgram::Folder()
{
    // An empty folder falls back to the executable's directory; either way a "/" is added when
    // missing, so callers append file names directly.
    QString folder = g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void TProgram::SetFolder(const QString &folder)
{
    g_folder = folder;
}

QString TProgram::WindowTitle(const QStringList &arguments, bool serviceMode)
{
    const TSwitches switches(arguments);
    QString title = QStringLiteral("Velimo - stravné (") + TVersionInfo::OfProgram().Text()
                    + QLatin1Char(')');
    // The "cpt" value is appended with no separator of its own.
    if (switches.Has(QStringLiteral("cpt")))
        title += switches.Value(QStringLiteral("cpt"));
    if (serviceMode)
        title += QStringLiteral(" DBG");
    return title;
}

QString TProgram::PrintedTitle()
{
    // Without an application object no arguments are read, so the printed title then carries no
    // "cpt" text.
    return WindowTitle(QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList(),
                       false);
}
