#include "TUpdateChecks.h"

#include "TDBUpdate.h"
#include "TUpdaterFiles.h"
#include "base/SeatFolder.h"
#include "base/TDialogs.h"
#include "platform/HttpClient.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

const QString kDownloadFailed = u"Stažení aktualizace se nezdařilo."_s;

} // namespace

TUpdateChecks::TUpdateChecks(TContext context)
    : m_context(std::move(context))
{}

void TUpdateChecks::Log(const QString &text) const
{
    if (m_context.log)
        m_context.log(text);
}

void TUpdateChecks::Splash(const QString &text) const
{
    if (m_context.splashLine)
        m_context.splashLine(text);
}

NetVersion::TNetVer TUpdateChecks::CheckNetVersion() const
{
    const QString response = HttpClient::HttpGetText(
        NetVersion::CheckAddress(m_context.serviceAddress, m_context.programVersion,
                                 m_context.identifier),
        m_context.timeoutMs);
    return NetVersion::ParseAnswer(response, m_context.fileFolder);
}

bool TUpdateChecks::Install(const QString &archive)
{
    const bool started = m_context.startUpdater
                             ? m_context.startUpdater(archive)
                             : StartUpdater(m_context.programFolder, m_context.seatFolder, archive);
    if (!started) {
        QFile::remove(archive);
        ShowWarning(u"Program Neuvo nelze spustit, aktualizace nebyla nainstalována."_s);
    }
    return started;
}

bool TUpdateChecks::StartUpdater(const QString &programFolder, const QString &seatFolder,
                                 const QString &archive)
{
    const TUpdaterFiles files(programFolder);
    if (!files.WriteUpdater())
        return false;
    QStringList arguments;
    if (!seatFolder.isEmpty()
        && QDir(seatFolder).canonicalPath() != QDir(programFolder).canonicalPath())
        arguments << u"--seat"_s << seatFolder;
    arguments << archive;
    return QProcess::startDetached(files.UpdaterPath(), arguments, programFolder);
}

bool TUpdateChecks::Run(const TSwitches &switches)
{
    if (switches.noup)
        return false;
    const QString program = m_context.programVersion;
    TDBUpdate store;
    const QString stored = store.StoredVersion(TDBUpdate::Module);
    const bool writable = FolderWritable(m_context.programFolder);
    if (!writable)
        Log(u"Do složky programu %1 nelze zapisovat: aktualizace se nenabízí."_s.arg(
            m_context.programFolder));
    const bool mayAsk = !(m_context.hasRight && m_context.hasRight(45));

    if (!switches.nonet && writable) {
        const NetVersion::TNetVer net = CheckNetVersion();
        if ((NetVersion::Newer(net.version, program) || switches.donet)
            && AskQuestion(u"Nalezena novější verze (NET). Aktualizovat ?"_s)) {
            Splash(u"Download NET"_s);
            const QString archive
                = QDir(m_context.programFolder)
                      .filePath(net.fileName.isEmpty() ? TDBUpdate::ArchiveName(TDBUpdate::Module)
                                                       : net.fileName);
            if (!net.address.isEmpty()
                && HttpClient::DownloadFile(net.address, archive, m_context.downloadTimeoutMs,
                                            HttpClient::DefaultFileLimit, net.size)) {
                if (Install(archive))
                    return true;
            } else {
                Log(u"Aktualizace z %1 se nezdařila."_s.arg(net.address));
                ShowWarning(kDownloadFailed);
            }
        }
    }

    if (NetVersion::Newer(program, stored) || switches.doup) {
        if (mayAsk && AskQuestion(u"Tato verze je upgrade. Aktualizovat úložiště ?"_s)) {
            Splash(u"Upload DB"_s);
            QString message;
            if (store.StoreArchive(TDBUpdate::PublishedFiles(), TDBUpdate::Module, program,
                                   m_context.programFolder, &message)
                != TDBUpdate::TStored::Stored)
                ShowWarning(message);
            return false;
        }
    }

    if (NetVersion::Newer(stored, program) && writable && mayAsk
        && AskQuestion(u"Nalezena novější verze (DB). Aktualizovat ?"_s)) {
        Splash(u"Download DB"_s);
        const QString archive = store.FetchArchive(m_context.programFolder, TDBUpdate::Module);
        if (archive.isEmpty()) {
            ShowWarning(kDownloadFailed);
            return false;
        }
        return Install(archive);
    }
    return false;
}
