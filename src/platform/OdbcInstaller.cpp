/*
 * Lists, reads, writes and removes ODBC data sources, and lists drivers, through the installer
 * API. Each call switches the installer's config mode and sets it back to both files afterwards.
 * g_scope, set by SetScope, decides whether the system file is tried at all, and g_lastError
 * carries the installer's message from WriteDataSource and RemoveDataSource to LastError. Both are
 * plain process-wide globals. The installer returns lists as zero-separated buffers, which
 * ZeroList splits.
 */
#include "OdbcInstaller.h"

#include <QByteArray>

#include <odbcinst.h>

namespace {

OdbcInstaller::TScope g_scope = OdbcInstaller::TScope::SystemFirst;
QString g_lastError;

QByteArray Bytes(const QString &text)
{
    return text.toUtf8();
}

QString InstallerError()
{
    DWORD code = 0;
    char message[SQL_MAX_MESSAGE_LENGTH + 1] = {};
    WORD length = 0;
    if (SQLInstallerError(1, &code, message, sizeof(message) - 1, &length) != SQL_SUCCESS)
        return QStringLiteral("ODBC installer error");
    return QString::fromUtf8(message, qMin<int>(length, SQL_MAX_MESSAGE_LENGTH));
}

// A list of zero-terminated texts ended by one more zero byte.
QStringList ZeroList(const char *buffer, qsizetype size)
{
    QStringList items;
    qsizetype start = 0;
    // For example, "A\0B\0\0" gives A and B: the empty text between the last two zeros ends the
    // list, and any text with no zero after it within size is dropped.
    for (qsizetype i = 0; i < size; ++i) {
        if (buffer[i] != 0)
            continue;
        if (i == start)
            break;
        items.append(QString::fromUtf8(buffer + start, i - start));
        start = i + 1;
    }
    return items;
}

QString ProfileString(const QString &section, const QString &key)
{
    char value[4096] = {};
    // With an empty default, a missing key comes back with length 0 and so as a null QString.
    const int length = SQLGetPrivateProfileString(Bytes(section).constData(), Bytes(key).constData(),
                                                  "", value, sizeof(value), "odbc.ini");
    return length > 0 ? QString::fromUtf8(value, length) : QString();
}

// Runs the write in the system file first (unless only the user's is wanted), then the user's.
template<typename Write>
bool WriteSomewhere(Write write)
{
    // If the system write fails, it falls through to the user's file; UserOnly goes there straight
    // away.
    if (g_scope == OdbcInstaller::TScope::SystemFirst) {
        SQLSetConfigMode(ODBC_SYSTEM_DSN);
        const bool ok = write();
        SQLSetConfigMode(ODBC_BOTH_DSN);
        if (ok)
            return true;
    }
    SQLSetConfigMode(ODBC_USER_DSN);
    const bool ok = write();
    SQLSetConfigMode(ODBC_BOTH_DSN);
    // Only the final failure is recorded, so a system failure followed by a user success leaves
    // LastError empty.
    if (!ok)
        g_lastError = InstallerError();
    return ok;
}

} // namespace

void OdbcInstaller::SetScope(TScope scope)
{
    g_scope = scope;
}

QMap<QString, QString> OdbcInstaller::DataSources()
{
    QMap<QString, QString> sources;
    SQLSetConfigMode(g_scope == TScope::UserOnly ? ODBC_USER_DSN : ODBC_BOTH_DSN);
    char buffer[16384] = {};
    // A null section and key ask for the names of all sections, separated by zeros.
    const int length = SQLGetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof(buffer),
                                                  "odbc.ini");
    // length + 1 takes in the final zero that ends the list for ZeroList.
    for (const QString &name : ZeroList(buffer, length + 1)) {
        // These sections hold the list of sources and the general settings, not data sources
        // themselves.
        if (name.compare(QLatin1String("ODBC Data Sources"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) == 0)
            continue;
        sources.insert(name, ProfileString(name, QStringLiteral("Driver")));
    }
    SQLSetConfigMode(ODBC_BOTH_DSN);
    return sources;
}

QStringList OdbcInstaller::Drivers()
{
    char buffer[16384] = {};
    WORD length = 0;
    if (!SQLGetInstalledDrivers(buffer, sizeof(buffer) - 1, &length))
        return {};
    QStringList drivers = ZeroList(buffer, qMin<qsizetype>(length + 1, sizeof(buffer)));
    drivers.removeAll(QStringLiteral("ODBC"));
    return drivers;
}

QString OdbcInstaller::DefaultDriver()
{
    const QStringList drivers = Drivers();
    const QString classic = QStringLiteral("MySQL ODBC 3.51 Driver");
    if (drivers.contains(classic))
        return classic;
    for (const QString &driver : drivers) {
        if (driver.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive)
            || driver.contains(QLatin1String("MySQL"), Qt::CaseInsensitive))
            return driver;
    }
    return drivers.value(0);
}

QString OdbcInstaller::Setting(const QString &dataSource, const QString &key)
{
    SQLSetConfigMode(g_scope == TScope::UserOnly ? ODBC_USER_DSN : ODBC_BOTH_DSN);
    QString value = ProfileString(dataSource, key);
    // The other spellings are tried only when the asked key gives nothing, whatever case the key
    // was given in.
    if (value.isEmpty()) {
        const QString upper = key.toUpper();
        if (upper == u"UID")
            value = ProfileString(dataSource, QStringLiteral("USER"));
        else if (upper == u"PWD")
            value = ProfileString(dataSource, QStringLiteral("PASSWORD"));
    }
    SQLSetConfigMode(ODBC_BOTH_DSN);
    return value;
}

bool OdbcInstaller::WriteDataSource(const QString &dataSource, const QString &driver,
                                    const QList<std::pair<QString, QString>> &attributes)
{
    g_lastError.clear();
    // The name becomes a section header in odbc.ini, so a blank name or one with a bracket is
    // refused before anything is written.
    if (dataSource.trimmed().isEmpty() || dataSource.contains(u'[') || dataSource.contains(u']')) {
        g_lastError = QStringLiteral("Neplatný název zdroje dat.");
        return false;
    }
    return WriteSomewhere([&] {
        // Registers the name with the driver first, then writes each attribute in the given order;
        // the first refused write fails the whole attempt.
        if (!SQLWriteDSNToIni(Bytes(dataSource).constData(), Bytes(driver).constData()))
            return false;
        for (const auto &[key, value] : attributes) {
            if (!SQLWritePrivateProfileString(Bytes(dataSource).constData(), Bytes(key).constData(),
                                              Bytes(value).constData(), "odbc.ini"))
                return false;
        }
        return true;
    });
}

bool OdbcInstaller::RemoveDataSource(const QString &dataSource)
{
    g_lastError.clear();
    // DataSources follows g_scope, so under UserOnly a source that exists only in the system file
    // counts as absent.
    if (!DataSources().contains(dataSource)) {
        g_lastError = QStringLiteral("Zdroj dat %1 neexistuje.").arg(dataSource);
        return false;
    }
    // Remove it wherever it is: the system file first, then the user's.
    bool removed = false;
    if (g_scope == TScope::SystemFirst) {
        SQLSetConfigMode(ODBC_SYSTEM_DSN);
        removed = SQLRemoveDSNFromIni(Bytes(dataSource).constData());
    }
    SQLSetConfigMode(ODBC_USER_DSN);
    // The removal runs before the ||, so the user file is cleaned even when removal from the
    // system file already succeeded.
    removed = SQLRemoveDSNFromIni(Bytes(dataSource).constData()) || removed;
    SQLSetConfigMode(ODBC_BOTH_DSN);
    // If the name is still listed afterwards, for example from a file it could not be removed
    // from, the call fails.
    if (!removed || DataSources().contains(dataSource)) {
        g_lastError = InstallerError();
        return false;
    }
    return true;
}

QString OdbcInstaller::LastError()
{
    return g_lastError;
}
