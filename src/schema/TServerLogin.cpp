/*
 * Turns a connection source string into a TServerLogin. SourceParts splits the string into the
 * data source name and key/value attributes. OfSource reads the named data source's settings from
 * the ODBC configuration and then lets the attributes override them. SourceWithDatabase rewrites
 * only the database attribute. OptionFileText renders the login as a client option group with
 * escaped, quoted values, WriteOptionFile stores that text in an owner-only temporary file, and
 * OptionFileArgument names the file for the server's command-line programs.
 */
#include "TServerLogin.h"

#include "platform/OdbcInstaller.h"

#include <QDir>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace {

// The parts of "name;KEY=value;KEY={va;lue}": the data source name first, then the attributes
// with their keys in capitals, braces taken off.
QList<std::pair<QString, QString>> SourceParts(const QString &source, QString *dataSource)
{
    QList<std::pair<QString, QString>> parts;
    QString current;
    bool braced = false;
    QStringList pieces;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        // Inside a brace-quoted value, semicolons are kept and "}}" stands for one "}":
        // "src;PWD={a;b}}c}" gives the pieces "src" and "PWD=a;b}c".
        if (braced) {
            if (c == u'}' && i + 1 < source.size() && source.at(i + 1) == u'}') {
                current += u'}';
                ++i;
            } else if (c == u'}') {
                braced = false;
            } else {
                current += c;
            }
        } else if (c == u'{' && current.endsWith(u'=')) {
            braced = true;
        } else if (c == u';') {
            pieces.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The text after the last semicolon is a piece too, even when it is empty.
    pieces.append(current);
    *dataSource = QString();
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        const qsizetype eq = piece.indexOf(u'=');
        // A piece without "=" is the data source name only when it comes first; later ones are
        // dropped.
        if (eq < 0) {
            if (i == 0)
                *dataSource = piece.trimmed();
            continue;
        }
        // Keys are trimmed and upper-cased, but values are kept exactly as written.
        const QString key = piece.left(eq).trimmed().toUpper();
        // A first piece written as "DSN=name" also names the data source.
        if (i == 0 && key == u"DSN")
            *dataSource = piece.mid(eq + 1).trimmed();
        else
            parts.append({key, piece.mid(eq + 1)});
    }
    return parts;
}

// An option file value between double quotes, as the server's programs read it back.
QString Quoted(const QString &value)
{
    QString text = value;
    // Backslashes are doubled first, so the backslashes the later escapes add are not doubled
    // again.
    text.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).replace(u'\n', u"\\n"_s)
        .replace(u'\r', u"\\r"_s).replace(u'\t', u"\\t"_s);
    return u'"' + text + u'"';
}

} // namespace

TServerLogin TServerLogin::OfSource(const QString &source)
{
    QString dataSource;
    const auto attributes = SourceParts(source, &dataSource);
    TServerLogin login;
    // Without a data source name, only the attributes in the string give values.
    if (!dataSource.isEmpty()) {
        login.host = OdbcInstaller::Setting(dataSource, u"SERVER"_s);
        login.port = OdbcInstaller::Setting(dataSource, u"PORT"_s);
        login.socket = OdbcInstaller::Setting(dataSource, u"SOCKET"_s);
        login.user = OdbcInstaller::Setting(dataSource, u"UID"_s);
        login.password = OdbcInstaller::Setting(dataSource, u"PWD"_s);
        login.database = OdbcInstaller::Setting(dataSource, u"DATABASE"_s);
        // A data source that has no DATABASE setting may name its database with DB.
        if (login.database.isEmpty())
            login.database = OdbcInstaller::Setting(dataSource, u"DB"_s);
    }
    // What the connection names itself wins over the data source, as it does for the driver.
    for (const auto &[key, value] : attributes) {
        if (key == u"SERVER")
            login.host = value;
        else if (key == u"PORT")
            login.port = value;
        else if (key == u"SOCKET")
            login.socket = value;
        else if (key == u"UID" || key == u"USER")
            login.user = value;
        else if (key == u"PWD" || key == u"PASSWORD")
            login.password = value;
        else if (key == u"DATABASE" || key == u"DB")
            login.database = value;
    }
    return login;
}

QString TServerLogin::SourceWithDatabase(const QString &source, const QString &database)
{
    QStringList kept;
    // The first piece is kept whatever its key, and every later DATABASE or DB piece is dropped.
    // "src;DB=a;UID=u" with "b" gives "src;UID=u;DATABASE=b".
    const QStringList pieces = source.split(u';');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString key = pieces.at(i).section(u'=', 0, 0).trimmed().toUpper();
        if (i > 0 && (key == u"DATABASE" || key == u"DB"))
            continue;
        kept.append(pieces.at(i));
    }
    return kept.join(u';') + u";DATABASE="_s + database;
}

QByteArray TServerLogin::OptionFileText() const
{
    QString text = u"[client]\n"_s;
    // Empty fields are left out, so the programs use their own defaults for them.
    if (!host.isEmpty())
        text += u"host="_s + Quoted(host) + u'\n';
    if (!port.isEmpty())
        text += u"port="_s + Quoted(port) + u'\n';
    if (!socket.isEmpty())
        text += u"socket="_s + Quoted(socket) + u'\n';
    if (!user.isEmpty())
        text += u"user="_s + Quoted(user) + u'\n';
    // Always written: without it the programs would read a password from elsewhere, or none.
    text += u"password="_s + Quoted(password) + u'\n';
    return text.toUtf8();
}

std::unique_ptr<QTemporaryFile> TServerLogin::WriteOptionFile(QString *error) const
{
    // QTemporaryFile replaces the XXXXXX with a unique part and removes the file when the object
    // is destroyed.
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + u"/velimo-XXXXXX.cnf"_s);
    // QTemporaryFile makes the file for its owner alone; said again, so no umask can widen it.
    if (!file->open() || !file->setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file->write(OptionFileText()) < 0 || !file->flush()) {
        // `error` may be null, and then the reason is simply not given.
        if (error)
            *error = u"Dočasný soubor s přihlášením k serveru nelze zapsat: %1"_s.arg(
                file->errorString());
        // The file object is destroyed here, and with it the file, if it was made.
        return {};
    }
    return file;
}

QString TServerLogin::OptionFileArgument(const QString &fileName)
{
    return u"--defaults-extra-file="_s + fileName;
}
