#include "TDbConnection.h"

#include "TReadRoute.h"
#include "TServerErrors.h"
#include "base/CodePage.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadStorage>

namespace {

// How long a connection may stand idle before the next action checks that the server still
// holds it (one round trip; the server's time-out is hours, an administrator's may be seconds).
constexpr qint64 kIdleCheckMs = 1000;

TDbConnection *g_program = nullptr;
thread_local TDbConnection *t_chosen = nullptr;
QAtomicInteger<quint64> g_counter = 0;

// The bytes 0x80-0x9F as the server's latin1 reads them; 0xA0-0xFF are the same code points.
constexpr char16_t kLatin1High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QChar ServerLatin1Char(uchar byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(kLatin1High[byte - 0x80]);
    return QChar(char16_t(byte));
}

// The byte the server's latin1 stores for the character, or -1 when it has none.
int ServerLatin1Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i) {
        if (kLatin1High[i] == u)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

TDbConnection::TDbConnection()
    : m_name(QStringLiteral("velimo_%1").arg(++g_counter))
{
}

TDbConnection::~TDbConnection()
{
    if (g_program == this)
        g_program = nullptr;
    Close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

bool TDbConnection::Open(const QString &source, const QString &user, const QString &password)
{
    Close();
    // A new session: the named locks of the old one went with it.
    if (m_locksHeld > 0)
        m_locksLost = true;
    m_source = source;
    m_user = user;
    m_password = password;
    QSqlDatabase db = QSqlDatabase::contains(m_name)
        ? QSqlDatabase::database(m_name, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    db.setDatabaseName(DriverConnectionString(source));
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10"));
    if (!db.open()) {
        m_lastError = db.lastError().text();
        return false;
    }
    if (!SetUpSession()) {
        db.close();
        return false;
    }
    m_lastError.clear();
    m_idle.start();
    return true;
}

bool TDbConnection::Reopen()
{
    const QString source = m_source;
    const QString user = m_user;
    const QString password = m_password;
    return Open(source, user, password);
}

void TDbConnection::CheckAfterIdle()
{
    if (m_transactionDepth > 0 || !IsOpen() || (m_idle.isValid() && m_idle.elapsed() < kIdleCheckMs))
        return;
    if (Answers()) {
        m_idle.start();
        return;
    }
    // A connection that cannot run "DO 1" can run nothing: a new one.
    Reopen();
}

bool TDbConnection::EnsureOpen()
{
    if (IsOpen())
        return true;
    if (m_transactionDepth == 0 && !m_source.isEmpty() && Reopen())
        return true;
    const QString reason = m_lastError;
    m_lastError = QStringLiteral("Spojení s databází nelze obnovit, akce nebyla provedena.");
    if (!reason.isEmpty() && reason != m_lastError)
        m_lastError += u'\n' + reason;
    return false;
}

bool TDbConnection::Answers()
{
    if (!IsOpen())
        return false;
    QSqlQuery query(Database());
    return query.exec(QStringLiteral("DO 1"));
}

bool TDbConnection::RecoverLostConnection()
{
    if (m_transactionDepth > 0) {
        m_transactionCut = true;
        m_rollbackOnly = true;
        return false;
    }
    return Reopen();
}

QString TDbConnection::DriverConnectionString(const QString &source)
{
    // The driver's own conversion of single-byte code pages loses letters (Ř, Č, Ú among
    // them), and its default character set depends on the driver's build: every connection asks
    // for UTF-8, and the server converts to the columns' character set.
    QString name = source;
    if (!name.contains(QLatin1String("CHARSET="), Qt::CaseInsensitive))
        name += QStringLiteral(";CHARSET=utf8mb4");
    // Several statements in one packet, so a batch of thousands of updates does not cost a
    // network round trip each.
    if (!name.contains(QLatin1String("OPTION"), Qt::CaseInsensitive))
        name += QStringLiteral(";OPTIONS=67108864");
    return name;
}

bool TDbConnection::SetUpSession()
{
    // Strict: a value too long or too large for its column is refused, never cut and reported as
    // saved. The program's statements quote texts with double quotes, keep zero dates (the data
    // hold them) and group loosely: no ANSI_QUOTES, no NO_BACKSLASH_ESCAPES, no zero-date checks,
    // no ONLY_FULL_GROUP_BY. Per session: other programs sharing the database keep their own.
    QSqlQuery query(Database());
    if (!query.exec(QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES,"
                                   "ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'"))) {
        m_lastError = query.lastError().text();
        return false;
    }
    return true;
}

void TDbConnection::Close()
{
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
}

bool TDbConnection::IsOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase TDbConnection::Database() const
{
    return QSqlDatabase::database(m_name, false);
}

QString TDbConnection::ToWire(const QString &text) const
{
    if (m_encoding == TTextEncoding::Utf)
        return text;
    return Latin1Wire(text);
}

QString TDbConnection::Latin1Wire(const QString &text)
{
    // Each CP1250 byte becomes the character the server's latin1 stores as that byte.
    const QByteArray bytes = ToProgramCodePage(text);
    QString wire(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        wire[i] = ServerLatin1Char(uchar(bytes.at(i)));
    return wire;
}

QString TDbConnection::FromWire(const QString &text) const
{
    if (m_encoding == TTextEncoding::Utf)
        return text;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const int byte = ServerLatin1Byte(c);
        if (byte < 0)
            return text; // not a latin1 column: the text is whole already
        bytes.append(char(byte));
    }
    return FromProgramCodePage(bytes);
}

void TDbConnection::LockReleased()
{
    if (m_locksHeld > 0 && --m_locksHeld == 0)
        m_locksLost = false;
}

bool TDbConnection::Transaction()
{
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        return true;
    }
    // Opened again first: a session that replaced one holding named locks has lost them.
    if (!EnsureOpen())
        return false;
    if (m_locksLost) {
        m_lastError = TServerErrors::LostText();
        return false;
    }
    CheckAfterIdle();
    if (!Database().transaction()) {
        // Nothing ran yet: a connection found closed is opened again and asked once more.
        const QSqlError error = Database().lastError();
        if (!TServerErrors::IsLostConnection(TServerErrors::Code(error)) || !Reopen()
            || !Database().transaction()) {
            m_lastError = Database().lastError().text();
            return false;
        }
    }
    m_transactionDepth = 1;
    m_rollbackOnly = false;
    m_transactionCut = false;
    return true;
}

bool TDbConnection::EndCutTransaction()
{
    // The server rolled the work back when the connection went; the next action gets a new one.
    m_rollbackOnly = false;
    m_transactionCut = false;
    Database().rollback();
    Reopen();
    m_lastError = TServerErrors::LostText();
    return false;
}

bool TDbConnection::Commit()
{
    if (m_transactionDepth <= 0)
        return false;
    if (--m_transactionDepth > 0)
        return !m_rollbackOnly;
    if (m_transactionCut)
        return EndCutTransaction();
    if (m_rollbackOnly) {
        Database().rollback();
        m_rollbackOnly = false;
        return false;
    }
    if (!Database().commit()) {
        const QSqlError error = Database().lastError();
        const int code = TServerErrors::Code(error);
        m_lastServerCode = code;
        // The driver may give no word at all for a connection that went during the commit.
        const bool lost = TServerErrors::IsLostConnection(code)
                          || (TServerErrors::MayBeLost(code) && !Answers());
        Database().rollback();
        // Opening again clears the error: it is set after.
        if (lost)
            Reopen();
        m_lastError = lost ? TServerErrors::CommitLostText() : error.text();
        m_lastServerCode = code;
        return false;
    }
    m_idle.start();
    return true;
}

bool TDbConnection::Rollback()
{
    if (m_transactionDepth <= 0)
        return false;
    if (--m_transactionDepth > 0) {
        m_rollbackOnly = true;
        return true;
    }
    if (m_transactionCut) {
        EndCutTransaction();
        return true;
    }
    m_rollbackOnly = false;
    return Database().rollback();
}

std::unique_ptr<TDbConnection> TDbConnection::CloneForThisThread() const
{
    auto clone = std::make_unique<TDbConnection>();
    clone->SetTextEncoding(m_encoding);
    clone->Open(m_source, m_user, m_password);
    return clone;
}

TDbConnection *TDbConnection::Program()
{
    return g_program;
}

void TDbConnection::SetProgram(TDbConnection *connection)
{
    g_program = connection;
}

void TDbConnection::UseOnThisThread(TDbConnection *connection)
{
    t_chosen = connection;
}

TDbConnection *TDbConnection::ForCurrentThread()
{
    if (TDbConnection *routed = TReadRoute::Current())
        return routed;
    if (t_chosen)
        return t_chosen;
    if (!g_program)
        return nullptr;
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return g_program;
    static QThreadStorage<TDbConnection *> perThread;
    if (!perThread.hasLocalData()) {
        // QThreadStorage deletes the connection when the thread ends.
        perThread.setLocalData(g_program->CloneForThisThread().release());
    }
    TDbConnection *own = perThread.localData();
    if (!own->IsOpen() || own->Source() != g_program->Source()
        || own->TextEncoding() != g_program->TextEncoding()) {
        own->SetTextEncoding(g_program->TextEncoding());
        own->Open(g_program->Source(), g_program->m_user, g_program->m_password);
    }
    return own;
}
