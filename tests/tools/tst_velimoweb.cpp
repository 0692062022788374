/*
 * Checks the velimo tool's web mode and its setup and web-account commands against a test
 * database. The tool runs in child processes, and the test talks HTTP to the web process over a
 * plain TCP socket. The test slots depend on their order. setupMakesTheAccount creates the
 * database account and stores its password in m_password, which WebConnection needs.
 * webRunsUnderTheAccount inserts boarder 1, whom webAccountCommand links and lists. nothingElse
 * runs one statement per row on a separate connection as the account, and expects each refused one
 * to fail with an access-denied error.
 */
#include "TTestDatabase.h"
#include "TestPaths.h"
#include "base/TWebCredentials.h"
#include "data/TDbConnection.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;

// `velimo web` under the database account that `velimo setup --web-user` makes: the pages work
// (log-in, the month, an order with its split, a password change) and the account can write
// nothing else, nor read the operators.
class TstVelimoWeb : public QObject
{
    Q_OBJECT

private:
    // status stays -1 when the run takes over 120 seconds or does not exit normally.
    struct TRun
    {
        int status = -1;
        QString out;
        QString err;
    };

    // The arguments go through unchanged, so each call gives its own --dsn, and the environment is
    // inherited as it is.
    static TRun Run(const QStringList &arguments)
    {
        QProcess process;
        process.start(TestPath(VELIMO_TOOL), arguments);
        if (!process.waitForFinished(120000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // The web account's connection string on the test database.
    QString WebConnection() const
    {
        // m_password is empty until setupMakesTheAccount has read it from the tool's output.
        return m_db.ConnectionString() + u";UID="_s + m_user + u";PWD="_s + m_password;
    }

    // Runs the statement on the test's own connection, with the privileges the web account lacks.
    // A failure is logged with the statement and returned as false, which some callers ignore.
    bool Admin(const QString &statement)
    {
        QSqlQuery query(m_db.Connection());
        if (query.exec(statement))
            return true;
        qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        return false;
    }

    // First column of the first row, or an empty string when the statement fails or returns
    // nothing.
    QString AdminText(const QString &statement)
    {
        QSqlQuery query(m_db.Connection());
        return query.exec(statement) && query.next() ? query.value(0).toString() : QString();
    }

    // One request to the web process; the status line and the headers with the body.
    QByteArray Http(const QByteArray &request)
    {
        QTcpSocket socket;
        socket.connectToHost(u"127.0.0.1"_s, m_port);
        // An empty result fails every later startsWith check.
        if (!socket.waitForConnected(10000))
            return {};
        socket.write(request);
        QByteArray data;
        // Stops once the blank line ending the headers is in and the body has reached
        // Content-Length. With the headers ending at offset 100 and a length of 20, that is at 124
        // bytes. Without that header, it stops when nothing arrives for 30 seconds or the server
        // closes the connection, which Connection: close asks for.
        while (socket.waitForReadyRead(30000)) {
            data += socket.readAll();
            const qsizetype end = data.indexOf("\r\n\r\n");
            const QRegularExpressionMatch length
                = QRegularExpression(u"Content-Length: (\\d+)"_s).match(QString::fromLatin1(data));
            if (end >= 0 && length.hasMatch()
                && data.size() >= end + 4 + length.captured(1).toInt())
                break;
        }
        return data;
    }

    QByteArray Post(const QByteArray &path, const QByteArray &form, const QByteArray &cookie = {})
    {
        // Content-Length is the form's byte count. The Cookie header is left out when no cookie is
        // given.
        return Http("POST " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n"
                    + (cookie.isEmpty() ? QByteArray() : "Cookie: " + cookie + "\r\n")
                    + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                    + QByteArray::number(form.size()) + "\r\n\r\n" + form);
    }

    QByteArray Get(const QByteArray &path, const QByteArray &cookie)
    {
        return Http("GET " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\nCookie: "
                    + cookie + "\r\n\r\n");
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.Open(), qPrintable(m_db.ErrorText()));
        // The process id gives each run an account name of its own.
        m_user = u"vw_%1"_s.arg(QCoreApplication::applicationPid());
    }

    void cleanupTestCase() { Admin(u"DROP USER IF EXISTS '%1'@'127.0.0.1'"_s.arg(m_user)); }

    // The account is made once with a password told once; a second run keeps the password and
    // sets the privileges again.
    void setupMakesTheAccount()
    {
        TRun run = Run({u"--dsn"_s, m_db.ConnectionString(), u"setup"_s, u"--web-user"_s, m_user,
                        u"--web-host"_s, u"127.0.0.1"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QRegularExpressionMatch said
            = QRegularExpression(u"velimo web: (\\S+)@127.0.0.1, heslo: (\\S+) "_s).match(run.out);
        QVERIFY2(said.hasMatch(), qPrintable(run.out));
        QCOMPARE(said.captured(1), m_user);
        m_password = said.captured(2);
        // The pattern reads the password up to the next space, and the tool generates it 24
        // characters long.
        QCOMPARE(m_password.size(), 24);

        run = Run({u"--dsn"_s, m_db.ConnectionString(), u"setup"_s, u"--web-user"_s, m_user,
                   u"--web-host"_s, u"127.0.0.1"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(u"už existuje, heslo zůstává"_s), qPrintable(run.out));
        // A second run must not print the password again.
        QVERIFY(!run.out.contains(m_password));

        run = Run(
            {u"--dsn"_s, m_db.ConnectionString(), u"setup"_s, u"--web-user"_s, u"x'; DROP"_s});
        // A name with a quote in it is refused with status 2.
        QCOMPARE(run.status, 2);
    }

    // Under the account the pages log in, show the month, order, split and change the password.
    void webRunsUnderTheAccount()
    {
        // Aims at day 15 of the next month: a month is added, then the gap between today's day and
        // 15. On the 10th, a month ahead is the 10th, plus 5 days gives the 15th.
        const QDate day
            = QDate::currentDate().addMonths(1).addDays(15 - QDate::currentDate().day());
        QVERIFY(Admin(u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) "
                      "VALUES (1, 'Oběd', 'Oběd', 1, 1)"_s));
        QVERIFY(Admin(u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM) VALUES "
                      "(1, 'Zaměstnanci', 1, 0)"_s));
        // This price row, with DotChod 1 and PocetKusuDo 1, is what the 2=1+1 split checked below
        // rests on.
        QVERIFY(Admin(u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, "
                      "PocetKusuDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2020-01-01', 1, "
                      "1, 35, 70)"_s));
        // The stored password is TWebCredentials::Hash of the plain one that the log-in below
        // sends.
        QVERIFY(Admin(u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, "
                      "StravnikLoginName, StravnikPassword, defaultVydejna) VALUES (1, 'Adam', "
                      "'Jan', 'jan', '%1', 1)"_s.arg(TWebCredentials::Hash(u"tajne"_s))));
        QVERIFY(Admin(u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id) VALUES "
                      "(1, '2020-01-01', 1)"_s));

        QProcess web;
        // Kills the web process on any early return from a failed check.
        const auto stop = qScopeGuard([&web] {
            if (web.state() != QProcess::NotRunning) {
                web.kill();
                web.waitForFinished(10000);
            }
        });
        // The month's reads through a second connection of the account, as from another node.
        web.start(TestPath(VELIMO_TOOL), {u"--dsn"_s, WebConnection(), u"web"_s, u"--port"_s,
                                          u"0"_s, u"--workers"_s, u"2"_s, u"--read-dsn"_s,
                                          WebConnection()});
        QByteArray out;
        // With --port 0 the server's port is chosen at start and printed in its address line.
        // Output is gathered until a line ends in a slash or the process exits, for up to a
        // minute.
        QTRY_VERIFY_WITH_TIMEOUT((out += web.readAllStandardOutput()).contains("/\n")
                                     || web.state() == QProcess::NotRunning,
                                 60000);
        const QRegularExpressionMatch address
            = QRegularExpression(u"http://127.0.0.1:(\\d+)/"_s).match(QString::fromUtf8(out));
        QVERIFY2(address.hasMatch(),
                 qPrintable(QString::fromUtf8(out + web.readAllStandardError())));
        m_port = quint16(address.captured(1).toUInt());

        // The form first, as a browser shows it: its token and cookie go with the log-in.
        const QString formPage = QString::fromUtf8(Get("/prihlaseni", {}));
        const QString formCookie
            = QRegularExpression(u"Set-Cookie: (velimo_prihlaseni=[0-9a-f]+)"_s).match(formPage).captured(1);
        const QString formToken
            = QRegularExpression(u"name=\"csrf\" value=\"([0-9a-f]+)\""_s).match(formPage).captured(1);
        QVERIFY(!formCookie.isEmpty() && !formToken.isEmpty());
        // The log-in carries both the form's csrf token and its cookie. Success is a 303 redirect
        // that sets the session cookie velimo.
        const QByteArray login = Post("/prihlaseni",
                                      "csrf=" + formToken.toLatin1() + "&jmeno=jan&heslo=tajne",
                                      formCookie.toLatin1());
        QVERIFY2(login.startsWith("HTTP/1.1 303"), login.constData());
        const QRegularExpressionMatch cookieMatch
            = QRegularExpression(u"Set-Cookie: (velimo=[0-9a-f]+)"_s)
                  .match(QString::fromLatin1(login));
        QVERIFY(cookieMatch.hasMatch());
        const QByteArray cookie = cookieMatch.captured(1).toLatin1();
        const QByteArray month = "/mesic?m=" + day.toString(u"yyyy-MM"_s).toLatin1();
        const QByteArray page = Get(month, cookie);
        QVERIFY2(page.startsWith("HTTP/1.1 200"), page.constData());
        const qsizetype at = page.indexOf("name=\"csrf\" value=\"");
        QVERIFY(at > 0);
        // 19 is the length of the searched text, so the token starts there, and 64 characters of
        // it are taken.
        const QByteArray csrf = page.mid(at + 19, 64);
        // Two pieces of course 1 on the chosen day, sent with potvrzeno=1 and the month page's
        // token.
        const QByteArray order
            = Post("/objednavka",
                   "m=" + day.toString(u"yyyy-MM"_s).toLatin1() + "&den="
                       + QByteArray::number(day.day()) + "&chod=1&kusy=2&potvrzeno=1&csrf=" + csrf,
                   cookie);
        QVERIFY2(order.startsWith("HTTP/1.1 303"), order.constData());
        QVERIFY(Get(month, cookie).contains("Uloženo:"));
        // Split: one subsidised piece a day, the other at full price.
        QCOMPARE(AdminText(u"SELECT CONCAT(Kusu, '=', KusuC1, '+', KusuC2) FROM tobjednavky WHERE "
                           "Stravnik_Id = 1 AND Datum = '%1'"_s.arg(day.toString(Qt::ISODate))),
                 u"2=1+1"_s);
        // The token from the month page also serves the password form.
        const QByteArray changed = Post(
            "/heslo", "csrf=" + csrf + "&stare=tajne&nove=nove-heslo-1&nove2=nove-heslo-1", cookie);
        QVERIFY2(changed.startsWith("HTTP/1.1 303"), changed.constData());
        QVERIFY(TWebCredentials::Verify(
            AdminText(u"SELECT StravnikPassword FROM tstravnicistat WHERE Stravnik_Id = 1"_s),
            u"nove-heslo-1"_s));

        // The balancer's check: 200 while the database answers, 503 while the account cannot
        // connect (its connections cut, the account locked), 200 again once it can.
        QVERIFY(Get("/zdravi", {}).startsWith("HTTP/1.1 200"));
        QVERIFY(Admin(u"ALTER USER '%1'@'127.0.0.1' ACCOUNT LOCK"_s.arg(m_user)));
        // Unlocks the account if a check below fails first. At scope end it runs once more, after
        // the explicit unlock.
        const auto unlock = qScopeGuard(
            [this] { Admin(u"ALTER USER '%1'@'127.0.0.1' ACCOUNT UNLOCK"_s.arg(m_user)); });
        {
            QSqlQuery sessions(m_db.Connection());
            QVERIFY(sessions.exec(
                u"SELECT ID FROM information_schema.PROCESSLIST WHERE USER = '%1'"_s.arg(m_user)));
            // A KILL that fails is only logged, since Admin's result is not checked here.
            while (sessions.next())
                Admin(u"KILL %1"_s.arg(sessions.value(0).toLongLong()));
        }
        QVERIFY(Get("/zdravi", {}).startsWith("HTTP/1.1 503"));
        QVERIFY(Admin(u"ALTER USER '%1'@'127.0.0.1' ACCOUNT UNLOCK"_s.arg(m_user)));
        // Reconnecting may take a while, so the check is retried for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(Get("/zdravi", {}).startsWith("HTTP/1.1 200"), 20000);

        // terminate asks the process to stop rather than killing it. So it must end with code 0
        // and its closing message, and its error output from the whole run must hold neither an
        // error nor a denied access.
        web.terminate();
        QVERIFY(web.waitForFinished(30000));
        const QString errors = QString::fromUtf8(web.readAllStandardError());
        QCOMPARE(web.exitCode(), 0);
        QVERIFY(web.readAllStandardOutput().contains("Ukončeno."));
        QVERIFY2(!errors.contains(u"CHYBA"_s) && !errors.contains(u"denied"_s), qPrintable(errors));
    }

    void nothingElse_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("allowed");
        // Of these rows, only reading orders, deleting sessions, counting a failure, linking a
        // child and spooling a notice are expected to succeed for the web account.
        QTest::newRow("read the orders") << u"SELECT COUNT(*) FROM tobjednavky"_s << true;
        QTest::newRow("write a payment")
            << u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka) VALUES (1, '2026-01-01', 100)"_s
            << false;
        QTest::newRow("change a payment") << u"UPDATE tplatby SET Castka = 0"_s << false;
        QTest::newRow("rename a boarder")
            << u"UPDATE tstravnicistat SET StravnikJmeno = 'X'"_s << false;
        QTest::newRow("read the operators") << u"SELECT * FROM users"_s << false;
        QTest::newRow("delete a period") << u"DELETE FROM tstravnici"_s << false;
        QTest::newRow("change a price") << u"UPDATE tcenik SET Cena1VcetneDPH = 0"_s << false;
        QTest::newRow("change the settings")
            << u"UPDATE tnastaveni SET WebUzaverka = ''"_s << false;
        QTest::newRow("drop the orders") << u"DROP TABLE tobjednavky"_s << false;
        QTest::newRow("make an account") << u"CREATE USER 'zly'@'%' IDENTIFIED BY 'x'"_s << false;
        QTest::newRow("end the sessions") << u"DELETE FROM websezeni"_s << true;
        QTest::newRow("count a failure")
            << u"INSERT INTO webomezeni (Druh, Klic, Neuspechu, Posledni) VALUES (2, 'x', 1, 0)"_s
            << true;
        QTest::newRow("link a child") << u"INSERT INTO webrodicedeti (Rodic_Id, Stravnik_Id) "
                                         "VALUES (99, 1)"_s
                                      << true;
        // Making and changing parents' accounts is refused to the web account. webAccountCommand
        // makes one through the test's own connection string instead.
        QTest::newRow("make a parent's account")
            << u"INSERT INTO webrodice (Email, OdberKlic, Zalozeno) VALUES ('x@example.cz', '', 0)"_s
            << false;
        QTest::newRow("move a parent's address") << u"UPDATE webrodice SET Email = 'y@example.cz'"_s
                                                 << false;
        QTest::newRow("spool a notice")
            << u"INSERT INTO weboznameni (Rodic_Id, Druh, Adresa, Predmet, Telo, Dalsi, Vznik) "
               "VALUES (99, 1, 'x@example.cz', 'x', 'x', 0, 0)"_s
            << true;
        QTest::newRow("mark a notice sent") << u"UPDATE weboznameni SET Stav = 1"_s << false;
    }

    // The parents' accounts from the command line: made once with a password told once, linked
    // and unlinked by the boarder's number, listed; what is refused says so with its status.
    void webAccountCommand()
    {
        const QStringList dsn{u"--dsn"_s, m_db.ConnectionString()};
        // The address is stored in lower case. The twelve-character password told once must verify
        // against the stored hash.
        TRun run = Run(dsn + QStringList{u"web-account"_s, u"add"_s, u"Rodina.Adamova@Example.cz"_s});
        QCOMPARE(run.status, 0);
        const QRegularExpressionMatch told
            = QRegularExpression(u"Založen rodičovský účet rodina.adamova@example.cz, heslo: (\\S{12})"_s)
                  .match(run.out);
        QVERIFY2(told.hasMatch(), qPrintable(run.out + run.err));
        QVERIFY(TWebCredentials::Verify(
            AdminText(u"SELECT Heslo FROM webrodice WHERE Email = 'rodina.adamova@example.cz'"_s),
            told.captured(1)));
        // Adding the same address again reports the existing account and still ends with 0.
        run = Run(dsn + QStringList{u"web-account"_s, u"add"_s, u"rodina.adamova@example.cz"_s});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.contains(u"už má rodičovský účet"_s));
        QCOMPARE(Run(dsn + QStringList{u"web-account"_s, u"link"_s, u"rodina.adamova@example.cz"_s,
                                       u"1"_s})
                     .status,
                 0);
        // The listing is tab-separated: address, state, then the linked boarder's number and name.
        // Here that is boarder 1, made in webRunsUnderTheAccount.
        run = Run(dsn + QStringList{u"web-account"_s, u"list"_s});
        QVERIFY2(run.out.contains(u"rodina.adamova@example.cz\tneověřen\t1 Jan Adam"_s),
                 qPrintable(run.out));
        run = Run(dsn + QStringList{u"web-account"_s, u"link"_s, u"rodina.adamova@example.cz"_s,
                                    u"404"_s});
        // A boarder that does not exist ends with 1 and names the boarder. Below, a malformed
        // address ends with 2 and an unknown account with 1.
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains(u"Strávník 404"_s));
        QCOMPARE(Run(dsn + QStringList{u"web-account"_s, u"add"_s, u"neni adresa"_s}).status, 2);
        QCOMPARE(Run(dsn + QStringList{u"web-account"_s, u"unlink"_s, u"nikdo@example.cz"_s,
                                       u"1"_s})
                     .status,
                 1);
        run = Run(dsn + QStringList{u"web-account"_s, u"unlink"_s, u"rodina.adamova@example.cz"_s,
                                    u"1"_s});
        QCOMPARE(run.status, 0);
        // Unlinking removes the only link.
        QCOMPARE(AdminText(u"SELECT COUNT(*) FROM webrodicedeti"_s), u"0"_s);
    }

    void nothingElse()
    {
        QFETCH(QString, statement);
        QFETCH(bool, allowed);
        const QString name = u"web_account"_s;
        {
            // The named connection is reused across rows and opened by the first row that runs.
            QSqlDatabase db = QSqlDatabase::contains(name)
                                  ? QSqlDatabase::database(name)
                                  : QSqlDatabase::addDatabase(u"QODBC"_s, name);
            db.setDatabaseName(TDbConnection::DriverConnectionString(WebConnection()));
            QVERIFY2(db.isOpen() || db.open(), qPrintable(db.lastError().text()));
            QSqlQuery query(db);
            const bool ran = query.exec(statement);
            QVERIFY2(ran == allowed, qPrintable(query.lastError().text()));
            // A refusal must come from missing privileges, so a failure for any other reason does
            // not count as one.
            if (!allowed)
                QVERIFY2(query.lastError().text().contains(u"denied"_s),
                         qPrintable(query.lastError().text()));
        }
    }

private:
    TTestDatabase m_db{u"velimoweb"_s};
    // Set by initTestCase. m_password is set by setupMakesTheAccount.
    QString m_user;
    QString m_password;
    // The port the web process reported, which Http connects to.
    quint16 m_port = 0;
};

QTEST_GUILESS_MAIN(TstVelimoWeb)
#include "tst_velimoweb.moc"
