#pragma once

#include <QString>

// The version service's side of the program updates, without the network: the addresses asked,
// the answer read, the installation identifier. Pure.
namespace NetVersion {

// Where the service and the archives are. Until the project runs its own service they lie under
// the reserved domain ".invalid", so that no seat ever asks a stranger; the checks take them as
// arguments, so the tests hand in a local server's.
inline const QString ServiceAddress = QStringLiteral("https://verze.velimo.invalid");
inline const QString FileFolder = QStringLiteral("https://soubory.velimo.invalid/stravne/");
inline const QString ShippedIdentifier = QStringLiteral("24W07MX");

// What the service offers.
struct TNetVer
{
    QString address;  // the file folder + the file name; empty when nothing is offered
    QString fileName; // a bare name ending in ".zip"
    QString version;  // the newest version, or "Now"
    qint64 size = -1; // as the service gave it; -1 when it gave none
};

// The answer between the first two "*" of the response (which must go on after the second):
// "ver#NAME#SIZE#VERSION". A name that is not bare letters, digits, ".", "-", "_" ending in
// ".zip" offers nothing.
TNetVer ParseAnswer(const QString &response, const QString &fileFolder);
bool IsBareArchiveName(const QString &name);

// True for an https address, and for plain http to this computer only (a local service or
// proxy): the version service and its archives are reached over nothing else.
bool SecureAddress(const QString &address);

// The plain four numbers of the running program, without its build flags.
QString ProgramVersion();
// a newer than b; "Now" and unreadable texts count as 0.
bool Newer(const QString &a, const QString &b);

// `length` characters of "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ", drawn at random.
QString NewInstallationId(int length = 7);
// An identifier that must be replaced: empty or the one the shipped settings carry.
bool NeedsNewIdentifier(const QString &identifier);

// The requests, every value percent-encoded.
QString ReportAddress(const QString &service, const QString &programPath, const QString &identifier,
                      const QString &version, const QString &site);
QString CheckAddress(const QString &service, const QString &version, const QString &identifier);

} // namespace NetVersion
