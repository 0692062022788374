/*
 * Offers four actions. keygen writes a signing key pair into a folder, and check asks the version
 * service; neither connects to the database. status and publish connect and read the version
 * stored in the update store. publish also loads and checks the private key, inspects the program
 * folder for its files and version, and stores a signed archive only when that version is newer
 * than the stored one or --force is given.
 */
#include "UpdateCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "base/TProgram.h"
#include "schema/TDBUpdate.h"
#include "schema/TNetVersion.h"
#include "schema/TUpdateChecks.h"
#include "schema/TUsageReport.h"
#include "TUpdateTrust.h"
#include "base/FileRoutines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString UpdateCommand::Summary() const
{
    return u"verze programu v úložišti a na internetu, uložení aktualizace"_s;
}

QString UpdateCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] update status\n"
           "        velimo update keygen SLOŽKA\n"
           "        velimo [--seat SLOŽKA | --dsn ZDROJ] update publish --key SOUBOR\n"
           "                [--from SLOŽKA] [--force]\n"
           "        velimo [--seat SLOŽKA | --dsn ZDROJ] update check\n"
           "\n"
           "status: vypíše verzi tohoto programu, verzi pro Linux uloženou v databázi s datem\n"
           "uložení a zda je novější.\n"
           "\n"
           "keygen: vytvoří ve složce pár klíčů Ed25519 pro podepisování aktualizací:\n"
           "velimo-update.key (soukromý, práva 0600, zůstává u toho, kdo vydává) a\n"
           "velimo-update.pub (veřejný, patří na každé pracoviště do /etc/velimo/update-keys/).\n"
           "Existující klíče nepřepíše.\n"
           "\n"
           "publish: podepíše soukromým klíčem a uloží do databáze soubory Obrisk, MainSet.dat,\n"
           "Neuvo (a TorvikSQL, je-li tam) ze složky programu (jinak --from) s verzí, kterou\n"
           "uvede tamní Obrisk --version, jen je-li novější než uložená (s --force vždy).\n"
           "Složku, které chybí některý z těch tří souborů, odmítne a soubor jmenuje.\n"
           "Pracoviště pro Linux si uloženou verzi při spuštění nabídnou, ověří-li její podpis.\n"
           "Je-li archiv větší, než server dovolí, zvýší limit pro příští připojení, vypíše\n"
           "zprávu a skončí kódem 1.\n"
           "\n"
           "check: zeptá se služby verzí a vypíše její odpověď po polích.\n"_s;
}

namespace {

// Needs no seat or connection. It refuses when either key file already exists, so an existing pair
// is never replaced, not even by halves.
int MakeKeys(const QString &folder)
{
    const QDir dir(folder);
    const QString privatePath = dir.filePath(u"velimo-update.key"_s);
    const QString publicPath = dir.filePath(u"velimo-update.pub"_s);
    if (!dir.exists()) {
        TToolContext::PrintError(u"Složka %1 neexistuje."_s.arg(folder));
        return ToolFailure;
    }
    if (QFileInfo::exists(privatePath) || QFileInfo::exists(publicPath)) {
        TToolContext::PrintError(
            u"Ve složce %1 už klíče jsou, nic se nepřepisuje."_s.arg(folder));
        return ToolFailure;
    }
    const auto pair = TUpdateTrust::GenerateKeyPair();
    if (!pair) {
        TToolContext::PrintError(u"Klíče se nepodařilo vytvořit."_s);
        return ToolFailure;
    }
    // The private key is readable by its owner only from the moment it exists.
    QFile key(privatePath);
    // NewOnly fails if the file appeared after the check above, and the permissions are set before
    // any key bytes are written. A short write or failed flush removes the partial file.
    if (!key.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !key.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || key.write(pair->privatePem) != pair->privatePem.size() || !key.flush()) {
        key.remove();
        TToolContext::PrintError(u"Soubor %1 nelze zapsat."_s.arg(privatePath));
        return ToolFailure;
    }
    key.close();
    if (!WriteFileWhole(publicPath, pair->publicPem).isEmpty()) {
        TToolContext::PrintError(u"Soubor %1 nelze zapsat."_s.arg(publicPath));
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Soukromý klíč: %1"_s.arg(privatePath));
    // The fingerprint is printed so the public key can be checked where it is installed.
    TToolContext::PrintLine(u"Veřejný klíč:  %1 (otisk %2)"_s.arg(
        publicPath, TUpdateTrust::Fingerprint(pair->publicPem)));
    return ToolSuccess;
}

} // namespace

int UpdateCommand::Run(TToolContext &context, QStringList arguments)
{
    // The action is taken before the options are removed, so it must be the first argument:
    // "update --force publish" is refused as an unknown action.
    const QString action = arguments.isEmpty() ? QString() : arguments.takeFirst();
    const bool force = TakeFlag(arguments, u"--force"_s);
    bool missing = false;
    QString keyFile = TakeOption(arguments, u"--key"_s, missing).value_or(QString());
    QString from = TakeOption(arguments, u"--from"_s, missing).value_or(QString());
    if (missing)
        return BadUsage(u"--key a --from potřebují hodnotu"_s);
    if (action.isEmpty())
        return BadUsage(u"chybí status, keygen, publish nebo check"_s);
    if (action != u"status"_s && action != u"publish"_s && action != u"check"_s
        && action != u"keygen"_s)
        return BadUsage(u"neznámá akce %1"_s.arg(action));
    // The publish options are refused with every other action instead of being ignored.
    if ((force || !keyFile.isEmpty() || !from.isEmpty()) && action != u"publish"_s)
        return BadUsage(u"--force, --key a --from patří k publish"_s);
    if (action == u"keygen"_s) {
        // keygen takes exactly one folder and returns before any other argument check.
        if (arguments.size() != 1)
            return BadUsage(u"keygen potřebuje jednu složku"_s);
        return MakeKeys(arguments.first());
    }
    if (!arguments.isEmpty())
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.first()));
    QByteArray privateKey;
    QString published; // the version the folder's Obrisk reports
    if (action == u"publish"_s) {
        if (keyFile.isEmpty())
            return BadUsage(u"publish potřebuje --key se soukromým klíčem (velimo update keygen)"_s);
        QFile key(keyFile);
        // Keys larger than 64 KiB are refused before their contents are read.
        if (!key.open(QIODevice::ReadOnly) || key.size() > 64 * 1024) {
            TToolContext::PrintError(u"Klíč %1 nelze přečíst."_s.arg(keyFile));
            return ToolFailure;
        }
        privateKey = key.readAll();
        // The key is validated by deriving its public key; an empty result means the file is not
        // an Ed25519 private key.
        if (TUpdateTrust::PublicKeyOf(privateKey).isEmpty()) {
            TToolContext::PrintError(u"Soubor %1 není soukromý klíč Ed25519."_s.arg(keyFile));
            return ToolFailure;
        }
        // The program's own folder, not the seat's: the seat holds settings, not the program.
        if (from.isEmpty())
            from = QCoreApplication::applicationDirPath();
        // A non-empty problem names what is wrong with the folder, such as a missing file; the
        // version is that folder's, not the running program's.
        const TDBUpdate::TProgramFolder folder = TDBUpdate::InspectFolder(from);
        if (!folder.problem.isEmpty()) {
            TToolContext::PrintError(folder.problem);
            return ToolFailure;
        }
        published = folder.version;
    }

    // The running tool's own version, used by check and status for comparison.
    const QString program = NetVersion::ProgramVersion();
    if (action == u"check"_s) {
        TUpdateChecks::TContext update;
        update.programVersion = program;
        update.identifier = TUsageReport::EnsureIdentifier();
        const NetVersion::TNetVer net = TUpdateChecks(update).CheckNetVersion();
        TToolContext::PrintLine(u"Verze programu:   %1"_s.arg(program));
        TToolContext::PrintLine(u"Nejnovější verze: %1"_s.arg(net.version));
        TToolContext::PrintLine(u"Soubor:           %1"_s.arg(net.fileName));
        TToolContext::PrintLine(u"Adresa:           %1"_s.arg(net.address));
        TToolContext::PrintLine(
            u"Velikost:         %1"_s.arg(net.size >= 0 ? QString::number(net.size) : QString()));
        TToolContext::PrintLine(u"Novější:          %1"_s.arg(
            NetVersion::Newer(net.version, program) ? u"ano"_s : u"ne"_s));
        return ToolSuccess;
    }

    if (!context.Connect())
        return ToolFailure;
    TDBUpdate store;
    const QString stored = store.StoredVersion(TDBUpdate::Module);
    // A failed read shows up as an error box, so it is detected through the context's error count
    // rather than the returned version.
    if (context.ErrorCount() > 0) {
        TToolContext::PrintError(u"Úložiště aktualizací se nepodařilo přečíst."_s);
        return ToolFailure;
    }
    if (action == u"status"_s) {
        const QDateTime time = store.StoredTime(TDBUpdate::Module);
        TToolContext::PrintLine(u"Verze programu:  %1"_s.arg(program));
        TToolContext::PrintLine(u"Uložená verze:   %1"_s.arg(
            stored.isEmpty() ? u"žádná"_s
                             : stored + u" ("_s + time.toString(u"d.M.yyyy H:mm:ss"_s) + u')'));
        TToolContext::PrintLine(u"Uložená je novější: %1"_s.arg(
            NetVersion::Newer(stored, program) ? u"ano"_s : u"ne"_s));
        if (TUpdateTrust::PackagedFolder(QCoreApplication::applicationDirPath()))
            TToolContext::PrintLine(TUpdateTrust::PackagedMessage);
        return ToolSuccess;
    }
    // Without --force, storing goes ahead only when NetVersion::Newer reports the folder's version
    // newer than the stored one.
    if (!force && !NetVersion::Newer(published, stored)) {
        TToolContext::PrintError(
            u"Uložená verze %1 není starší než vydávaná (%2), nic se neukládá (jinak --force)."_s
                .arg(stored, published));
        return ToolFailure;
    }
    QString message;
    QString signedVersion;
    const TDBUpdate::TStored result
        = store.StoreArchive(TDBUpdate::Module, from, privateKey, &message, &signedVersion);
    if (result != TDBUpdate::TStored::Stored) {
        TToolContext::PrintError(message.trimmed());
        return ToolFailure;
    }
    TToolContext::PrintLine(
        u"Verze %1 je uložena v úložišti aktualizací, podepsána klíčem %2."_s.arg(
            signedVersion, TUpdateTrust::Fingerprint(TUpdateTrust::PublicKeyOf(privateKey))));
    return ToolSuccess;
}
