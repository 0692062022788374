/*
 * Pure helpers for the update check. They build the report and check request addresses with every
 * value percent-encoded, read the service's star-delimited answer into a TNetVer, and decide
 * whether an address is acceptable and whether one version is newer. They also draw random
 * installation identifiers. The functions share no state; the only randomness comes from the
 * system generator.
 */
#include "TNetVersion.h"

#include "base/TVersionInfo.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace NetVersion {

bool IsBareArchiveName(const QString &name)
{
    static const QRegularExpression bare(u"^[A-Za-z0-9._-]+\\.zip$"_s);
    // A leading dot is refused as well, which also turns away "..zip" and ".x.zip".
    return bare.match(name).hasMatch() && name != u".zip"_s && !name.startsWith(u'.');
}

TNetVer ParseAnswer(const QString &response, const QString &fileFolder)
{
    TNetVer net;
    // Up to and including the first "*" goes, and the last character; the answer is what then
    // precedes the next "*".
    const qsizetype first = response.indexOf(u'*');
    if (first < 0)
        return net;
    const QString rest = response.mid(first + 1).chopped(response.size() > first + 1 ? 1 : 0);
    const qsizetype second = rest.indexOf(u'*');
    if (second < 0)
        return net;
    // Missing fields read as empty through value(), so a short answer leaves the version empty and
    // the size at -1.
    const QStringList fields = rest.left(second).split(u'#');
    if (fields.value(0) != u"ver"_s)
        return net;
    net.version = fields.value(3).trimmed();
    bool sized = false;
    const qint64 size = fields.value(2).trimmed().toLongLong(&sized);
    net.size = sized && size >= 0 ? size : -1;
    const QString name = fields.value(1).trimmed();
    // A name that is not bare leaves address and fileName empty, while the version is still
    // reported.
    if (IsBareArchiveName(name)) {
        net.fileName = name;
        net.address = fileFolder + name;
    }
    return net;
}

QString ProgramVersion()
{
    const TVersionInfo version = TVersionInfo::OfProgram();
    return u"%1.%2.%3.%4"_s.arg(version.Major)
        .arg(version.Minor)
        .arg(version.Release)
        .arg(version.Build);
}

bool SecureAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https"_s)
        return true;
    const QString host = url.host();
    // Plain http is accepted only for the three loopback host names. Any other scheme, or an
    // address without a host, is refused.
    return url.scheme() == u"http"_s
           && (host == u"127.0.0.1"_s || host == u"::1"_s || host == u"localhost"_s);
}

bool Newer(const QString &a, const QString &b)
{
    // "Now" is turned into an empty text before the comparison.
    const auto plain = [](const QString &text) { return text == u"Now"_s ? QString() : text; };
    return TVersionInfo::Compare(plain(a), plain(b)) > 0;
}

QString NewInstallationId(int length)
{
    static const QString alphabet = u"1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
    QString id;
    for (int i = 0; i < length; ++i)
        id += alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size()))));
    return id;
}

bool NeedsNewIdentifier(const QString &identifier)
{
    return identifier.trimmed().isEmpty() || identifier.trimmed() == ShippedIdentifier;
}

namespace {

QString Encoded(const QString &value)
{
    // Everything but the unreserved characters is encoded, so "&", "|" or "=" in a value cannot
    // break the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString ReportAddress(const QString &service, const QString &programPath, const QString &identifier,
                      const QString &version, const QString &site)
{
    // The program path and the identifier are joined by "|" and sent as one encoded value.
    return service + u"/update/version.php?a=report&product="_s
           + Encoded(programPath + u'|' + identifier) + u"&ver="_s + Encoded(version) + u"&comp="_s
           + Encoded(site);
}

QString CheckAddress(const QString &service, const QString &version, const QString &identifier)
{
    return service + u"/update/version.php?a=version&ver="_s + Encoded(version) + u"&ident="_s
           + Encoded(identifier);
}

} // namespace NetVersion
