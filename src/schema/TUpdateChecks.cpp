/*
 * Runs the start-up update step: the version service's offer first, then the archive store, with
 * at most one updater started per run. Run drives everything. Refusal uses the context's check
 * when one is set, else the Neuvo --check process. Install uses the context's starter when one is
 * set, else StartUpdater. Both built-in paths write the updater through TUpdaterFiles before
 * running it. Log and Splash do nothing when the context leaves their callbacks empty.
 */
#include "TUpdateChecks.h"

#include "TDBUpdate.h"
#include "TUpdateTrust.h"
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

QString TUpdateChecks::CheckWithUpdater(const QString &programFolder, const QString &archive)
{
    const TUpdaterFiles files(programFolder);
    const QString cannot = u"Program Neuvo nelze spustit, aktualizaci nelze ověřit."_s;
    if (!files.WriteUpdater())
        return cannot;
    QProcess neuvo;
    neuvo.setProgram(files.UpdaterPath());
    neuvo.setArguments({u"--check"_s, archive});
    neuvo.setWorkingDirectory(programFolder);
    neuvo.start();
    // Neuvo gets 10 s to start and 120 s to finish; on either timeout the archive counts as
    // unverified.
    if (!neuvo.waitForStarted(10000))
        return cannot;
    if (!neuvo.waitForFinished(120000)) {
        neuvo.kill();
        // After the kill, waits up to 5 s for the process to end before the QProcess goes out of
        // scope.
        neuvo.waitForFinished(5000);
        return cannot;
    }
    // Only a normal exit with code 0 accepts the archive; a crash or any other code is a refusal.
    if (neuvo.exitStatus() == QProcess::NormalExit && neuvo.exitCode() == 0)
        return {};
    const QString said = QString::fromUtf8(neuvo.readAllStandardOutput()).trimmed();
    // Neuvo's trimmed standard output is the reason; an empty output falls back to the generic
    // message.
    return said.isEmpty() ? cannot : said;
}

QString TUpdateChecks::Refusal(const QString &archive) const
{
    return m_context.check ? m_context.check(archive)
                           : CheckWithUpdater(m_context.programFolder, archive);
}

NetVersion::TNetVer TUpdateChecks::CheckNetVersion() const
{
    if (!NetVersion::SecureAddress(m_context.serviceAddress))
        return {};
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
    // A failed start deletes the downloaded archive, so nothing is left in the program folder.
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
    // The seat goes to the updater only when it resolves to another folder: a seat that is the
    // program folder under a different path gets no --seat.
    if (!seatFolder.isEmpty()
        && QDir(seatFolder).canonicalPath() != QDir(programFolder).canonicalPath())
        arguments << u"--seat"_s << seatFolder;
    arguments << archive;
    // Detached, so the updater keeps running after this program returns true and ends.
    return QProcess::startDetached(files.UpdaterPath(), arguments, programFolder);
}

bool TUpdateChecks::Run(const TSwitches &switches)
{
    if (switches.noup)
        return false;
    const QString program = m_context.programVersion;
    TDBUpdate store;
    // Read before the package check: the packaged message is shown to the operator only when the
    // store holds a newer version.
    const QString stored = store.StoredVersion(TDBUpdate::Module);
    if (TUpdateTrust::PackagedFolder(m_context.programFolder)) {
        Log(TUpdateTrust::PackagedMessage);
        if (NetVersion::Newer(stored, program))
            ShowInfo(TUpdateTrust::PackagedMessage);
        return false;
    }
    const bool writable = FolderWritable(m_context.programFolder);
    if (!writable) {
        Log(u"Do složky programu %1 nelze zapisovat: aktualizace se nenabízí."_s.arg(
            m_context.programFolder));
        return false;
    }
    // Right 45 suppresses only the store's offer below; without a hasRight callback the offer may
    // be asked.
    const bool mayAsk = !(m_context.hasRight && m_context.hasRight(45));
    const auto refused = [this](const QString &archive, const QString &reason) {
        QFile::remove(archive);
        Log(u"Aktualizace odmítnuta: "_s + reason);
        ShowWarning(u"Aktualizace byla odmítnuta: "_s + reason);
    };

    if (!switches.nonet) {
        const NetVersion::TNetVer net = CheckNetVersion();
        // With donet the question is asked even when the service reports no newer version.
        if ((NetVersion::Newer(net.version, program) || switches.donet)
            && AskQuestion(u"Nalezena novější verze (NET). Aktualizovat ?"_s)) {
            Splash(u"Download NET"_s);
            const QString archive
                = QDir(m_context.programFolder)
                      .filePath(net.fileName.isEmpty() ? TDBUpdate::ArchiveName(TDBUpdate::Module)
                                                       : net.fileName);
            // Only a secure address is downloaded, with the offer's size as the expected size; a
            // refused address and a failed download get the same warning.
            if (NetVersion::SecureAddress(net.address)
                && HttpClient::DownloadFile(net.address, archive, m_context.downloadTimeoutMs,
                                            HttpClient::DefaultFileLimit, net.size)) {
                if (const QString reason = Refusal(archive); !reason.isEmpty()) {
                    refused(archive, reason);
                    return false;
                }
                // When the updater cannot be started, the run goes on to the store's offer below.
                if (Install(archive))
                    return true;
            } else {
                Log(u"Aktualizace z %1 se nezdařila."_s.arg(net.address));
                ShowWarning(kDownloadFailed);
            }
        }
    }

    // The store's archive is fetched and checked before the question, and deleted on refusal or a
    // "no".
    if (NetVersion::Newer(stored, program) && mayAsk) {
        // Checked before it is offered: an archive nobody trusted to sign is never proposed.
        const QString archive = store.FetchArchive(m_context.programFolder, TDBUpdate::Module);
        if (archive.isEmpty()) {
            ShowWarning(kDownloadFailed);
            return false;
        }
        if (const QString reason = Refusal(archive); !reason.isEmpty()) {
            refused(archive, reason);
            return false;
        }
        if (!AskQuestion(u"Nalezena novější verze (DB). Aktualizovat ?"_s)) {
            QFile::remove(archive);
            return false;
        }
        Splash(u"Download DB"_s);
        return Install(archive);
    }
    return false;
}
