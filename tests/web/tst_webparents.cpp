/*
 * Drives the web app in process through hand-built requests to check parent accounts: initTestCase
 * fills the database with three boarders and links two of them to one parent account, then builds
 * the app on that database. Each test logs in, reads the csrf value from a page and posts forms
 * carrying it. The app's clock reads m_now, so a test moves time forward to let a log-in wait
 * pass, and init resets that time, the throttle rows and the links before each test. Tests that
 * change the shared links, orders or password put them back at their end. The last test calls the
 * account store from two threads without the app.
 */
#include "TProgramDatabase.h"
#include "base/TWebCredentials.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "parents/TParentAccounts.h"
#include "web/TWebApp.h"

#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

// A parent's account on the ordering pages: his log-in by address, the children he may see and
// switch between, orders and payment codes per child, a child added with his access data, and
// every id a page carries refused when it names a boarder not his.
class TstWebParents : public QObject
{
    Q_OBJECT

private:
    TProgramDatabase m_db{u"webparents"_s};
    // Built last in initTestCase because its context needs the database's main set file; released
    // in cleanupTestCase before the connection's program is cleared.
    std::unique_ptr<TWebApp> m_app;
    // The time the app sees through context.clock, read at every call, so assigning it between
    // calls moves the app's time.
    QDateTime m_now;
    // Every line the app passes to its log callback, appended in order.
    QStringList m_log;
    // Id of the account created in initTestCase; init relinks boarders 11 and 12 to it, and the
    // password test restores its hash through it.
    int m_parent = 0;

    TWebApp::TResponse Call(const QByteArray &method, const QString &path,
                            const QByteArray &session, const QList<std::pair<QString, QString>> &form = {},
                            const QString &query = {})
    {
        // The request goes straight to Handle and the response comes back synchronously, with no
        // network in between.
        TWebApp::TRequest request;
        request.method = method;
        request.path = path;
        request.query = QUrlQuery(query);
        // Each value is percent-encoded before it is added, so a value such as "13 OR 1=1" stays
        // one field ("13%20OR%201%3D1") rather than being split at '=' or a space.
        for (const auto &[field, value] : form)
            request.form.addQueryItem(field, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        // An empty session sends no cookie at all, which the app sees as a request without log-in.
        if (!session.isEmpty())
            request.cookies.insert(TWebApp::CookieName, session);
        request.address = u"127.0.0.1"_s;
        request.host = "localhost";
        return m_app->Handle(request);
    }

    static QString Text(const TWebApp::TResponse &response)
    {
        return QString::fromUtf8(response.body);
    }

    static QString Header(const TWebApp::TResponse &response, const QByteArray &name)
    {
        // Returns the first header whose name matches byte for byte, or an empty string when there
        // is none, so a missing Location compares as empty.
        for (const auto &[key, value] : response.headers)
            if (key == name)
                return QString::fromUtf8(value);
        return {};
    }

    // The session of a log-in; empty when it failed.
    QByteArray LogIn(const QString &name, const QString &password)
    {
        TWebApp::TRequest request;
        request.method = "POST";
        request.path = u"/prihlaseni"_s;
        // The same 64-character value goes in the log-in cookie and in the csrf field, so the two
        // agree without fetching the log-in page first.
        const QByteArray formToken(64, 'c');
        request.cookies.insert(TWebApp::LoginCookieName, formToken);
        request.form.addQueryItem(u"csrf"_s, QString::fromLatin1(formToken));
        request.form.addQueryItem(u"jmeno"_s, QString::fromLatin1(QUrl::toPercentEncoding(name)));
        request.form.addQueryItem(u"heslo"_s,
                                  QString::fromLatin1(QUrl::toPercentEncoding(password)));
        request.address = u"127.0.0.1"_s;
        const TWebApp::TResponse response = m_app->Handle(request);
        // Only a 303 redirect counts as a log-in; any other status gives an empty session, which
        // is how tests detect a refused or throttled log-in.
        if (response.status != 303)
            return {};
        const QString cookie = Header(response, "Set-Cookie");
        // Accepts the cookie only when it starts the header and its value is exactly 64 lowercase
        // hex digits followed by ';'; anything else captures nothing and also reads as an empty
        // session.
        const QRegularExpression value(u"^velimo=([0-9a-f]{64});"_s);
        return value.match(cookie).captured(1).toLatin1();
    }

    QString Csrf(const QByteArray &session)
    {
        // Reads the hidden csrf field of the "/deti" page for this session; if the page has no
        // such field, for example after a redirect, the result is empty.
        const QRegularExpression field(u"name=\"csrf\" value=\"([0-9a-f]{64})\""_s);
        return field.match(Text(Call("GET", u"/deti"_s, session))).captured(1);
    }

    static QString Orders(int boarder)
    {
        // Lists a boarder's orders as day:pieces pairs in date order, joined by commas: one piece
        // on 8 December gives "8:1". IFNULL turns no rows into an empty string, which compares
        // equal to QString().
        return TSQLFuncions().FirstText(FormatSql(
            u"SELECT IFNULL(GROUP_CONCAT(CONCAT(DAY(Datum), ':', Kusu) ORDER BY Datum), '') FROM "
            "tobjednavky WHERE Stravnik_Id = %0:d"_s,
            {boarder}));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Anna and Bohouš are the Dvořáks' children, Cyril is somebody else's (log-in cyril /
        // cyrilovo-heslo, as on his access sheet).
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) "
                "VALUES (1, 'Oběd', 'Oběd', 1, 1)"_s,
                u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM) VALUES "
                "(1, 'Žáci', 2, 0)"_s,
                u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, "
                "PocetKusuDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2026-01-01', 1, 2, "
                "30, 60)"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, "
                "StravnikLoginName, StravnikPassword, defaultVydejna) VALUES "
                "(11, 'Dvořáková', 'Anna', 'anna', '', 1), (12, 'Dvořák', 'Bohouš', 'bohous', '', 1), "
                "(13, 'Cihlář', 'Cyril', 'cyril', '', 1)"_s,
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id, StravnikVarSymbol) "
                "VALUES (11, '2026-01-01', 1, '2026011'), (12, '2026-01-01', 1, '2026012'), "
                "(13, '2026-01-01', 1, '2026013')"_s,
                u"INSERT INTO dodavatel (nazev, cislo_uctu, kod_banky, provozovna) VALUES "
                "('Školní jídelna Lipová', '19-2000145399', '0800', 1)"_s})
            >= 0);
        // The rows were inserted with empty passwords; each is set to the Hash of its plain text,
        // and each update must touch exactly one row.
        for (const auto &[id, password] :
             {std::pair{11, u"annino-heslo"_s}, {12, u"bohousovo-heslo"_s},
              {13, u"cyrilovo-heslo"_s}})
            QCOMPARE(ExecSQLFmt(u"UPDATE tstravnicistat SET StravnikPassword = '%0:s' WHERE "
                                "Stravnik_Id = %1:d"_s,
                                {TWebCredentials::Hash(password), id}),
                     1);
        // The address carries spaces and mixed case, while the tests log in with other cases, so
        // they expect the address to match however it is typed.
        const TParentAccounts::TAdded added
            = TParentAccounts::Add(u" Dvorakovi@Example.CZ "_s, TWebCredentials::Hash(u"rodicovske-heslo"_s));
        // created must be true, so the account did not already exist in this database.
        QVERIFY2(added.ok && added.created, qPrintable(added.message));
        m_parent = added.id;
        // Only 11 and 12 are linked; 13 stays foreign and serves as the refused child.
        QVERIFY(TParentAccounts::Link(m_parent, 11));
        QVERIFY(TParentAccounts::Link(m_parent, 12));

        TWebApp::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.source = TWebApp::EnsureSource();
        // Captures this, so the app reads the current m_now on each call.
        context.clock = [this] { return m_now; };
        context.log = [this](const QString &line) { m_log << line; };
        m_app = std::make_unique<TWebApp>(context);
    }

    void cleanupTestCase()
    {
        m_app.reset();
        TDbConnection::SetProgram(nullptr);
    }

    void init()
    {
        // A fixed morning inside the month "2026-12" that the tests order for, and after the price
        // list's start on 2026-01-01.
        m_now = QDateTime(QDate(2026, 12, 7), QTime(9, 0));
        // Emptied so that a wait left by one test's failed log-ins does not carry into the next
        // test.
        QVERIFY(ExecSQL(u"DELETE FROM webomezeni"_s) >= 0);
        // Relinks 11, which unlinkedChildLeavesTheSession removes; linking a child who is already
        // linked must still return true.
        QVERIFY(TParentAccounts::Link(m_parent, 11));
        QVERIFY(TParentAccounts::Link(m_parent, 12));
    }

    // The address logs in however it is typed; the month shows the first child with a
    // switcher of his own children only; each child gets his orders and his payment code.
    void parentOrdersForEachChild()
    {
        const QByteArray session = LogIn(u"DVORAKOVI@example.cz"_s, u"rodicovske-heslo"_s);
        QVERIFY(!session.isEmpty());
        TWebApp::TResponse month = Call("GET", u"/mesic"_s, session, {}, u"m=2026-12"_s);
        QCOMPARE(month.status, 200);
        QVERIFY(Text(month).contains(u"<p>Anna Dvořáková"_s));
        QVERIFY(Text(month).contains(u"<option value=\"12\">Bohouš Dvořák</option>"_s));
        QVERIFY(!Text(month).contains(u"Cyril"_s));
        const QString csrf = Csrf(session);

        // The order goes to the child the session shows, checked below as "8:1" for boarder 11.
        QCOMPARE(Call("POST", u"/objednavka"_s, session,
                      {{u"csrf"_s, csrf}, {u"m"_s, u"2026-12"_s}, {u"z"_s, u"8:1:1"_s}})
                     .status,
                 303);
        // The switch changes the session's child, so the next order and the payment page concern
        // boarder 12.
        QCOMPARE(Call("POST", u"/dite"_s, session, {{u"csrf"_s, csrf}, {u"s"_s, u"12"_s}}).status,
                 303);
        month = Call("GET", u"/mesic"_s, session, {}, u"m=2026-12"_s);
        QVERIFY(Text(month).contains(u"<p>Bohouš Dvořák"_s));
        QCOMPARE(Call("POST", u"/objednavka"_s, session,
                      {{u"csrf"_s, csrf}, {u"m"_s, u"2026-12"_s}, {u"z"_s, u"9:1:1"_s}})
                     .status,
                 303);
        QCOMPARE(Orders(11), u"8:1"_s);
        QCOMPARE(Orders(12), u"9:1"_s);
        QCOMPARE(Orders(13), QString());

        // With boarder 12 selected, the page shows his variable symbol from tstravnici, not
        // Anna's.
        const QString payment = Text(Call("GET", u"/platba"_s, session));
        QVERIFY2(payment.contains(u"<dt>Variabilní symbol</dt><dd>2026012</dd>"_s),
                 qPrintable(payment));
        // The code is accepted either as its text or as an svg image.
        QVERIFY(payment.contains(u"X-VS:2026012"_s) || payment.contains(u"<svg"_s));
    }

    // Every id a page carries, pointed at Cyril, who is not the Dvořáks': refused, or ignored
    // in favour of the session's child; nothing is written on him.
    void foreignChildRefused_data()
    {
        // A row whose status is 403 expects the switch to be refused. Rows with 303 or 200 expect
        // the foreign id to be ignored, so the request ends as it would without that field.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("status");
        QTest::newRow("switch to him") << QByteArray("POST") << u"/dite"_s << u"s"_s << u"13"_s << 403;
        QTest::newRow("switch to nobody") << QByteArray("POST") << u"/dite"_s << u"s"_s << u"0"_s << 403;
        QTest::newRow("switch by text") << QByteArray("POST") << u"/dite"_s << u"s"_s << u"13 OR 1=1"_s
                                        << 403;
        QTest::newRow("order naming him") << QByteArray("POST") << u"/objednavka"_s << u"s"_s
                                          << u"13"_s << 303;
        QTest::newRow("order with his id") << QByteArray("POST") << u"/objednavka"_s
                                           << u"Stravnik_Id"_s << u"13"_s << 303;
        QTest::newRow("month naming him") << QByteArray("GET") << u"/mesic"_s << u"s"_s << u"13"_s
                                          << 200;
        QTest::newRow("payment naming him") << QByteArray("GET") << u"/platba"_s << u"s"_s
                                            << u"13"_s << 200;
    }

    void foreignChildRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, status);
        const QByteArray session = LogIn(u"dvorakovi@example.cz"_s, u"rodicovske-heslo"_s);
        QVERIFY(!session.isEmpty());
        const QString csrf = Csrf(session);
        TWebApp::TResponse response;
        // A POST also orders day 10, so the check on Orders(13) proves the order did not go to the
        // named boarder. A GET puts the field in the query instead.
        if (method == "POST")
            response = Call(method, path, session,
                            {{u"csrf"_s, csrf}, {u"m"_s, u"2026-12"_s}, {u"z"_s, u"10:1:1"_s},
                             {field, value}});
        else
            response = Call(method, path, session, {}, field + u'=' + value);
        QCOMPARE(response.status, status);
        QVERIFY(!Text(response).contains(u"Cyril"_s));
        QVERIFY(!Text(response).contains(u"2026013"_s));
        QCOMPARE(Orders(13), QString());
        // The session still shows the child it showed.
        QVERIFY(Text(Call("GET", u"/mesic"_s, session, {}, u"m=2026-12"_s))
                    .contains(u"<p>Anna Dvořáková"_s));
        // Removes the day-10 order that the accepted rows write for boarder 11, so each data row
        // starts with no orders.
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky"_s) >= 0);
    }

    // A child unlinked at the desk is gone from the session at its next request: no page of
    // his, no order written; the parent chooses among the children left.
    void unlinkedChildLeavesTheSession()
    {
        const QByteArray session = LogIn(u"dvorakovi@example.cz"_s, u"rodicovske-heslo"_s);
        const QString csrf = Csrf(session);
        // Unlink returns the number of links removed, here the one link to boarder 11.
        QCOMPARE(TParentAccounts::Unlink(m_parent, 11), 1);
        const TWebApp::TResponse order
            = Call("POST", u"/objednavka"_s, session,
                   {{u"csrf"_s, csrf}, {u"m"_s, u"2026-12"_s}, {u"z"_s, u"10:1:1"_s}});
        // The order is not refused outright: the session loses the child and is sent to choose
        // again, and nothing is written for 11.
        QCOMPARE(order.status, 303);
        QCOMPARE(Header(order, "Location"), u"/deti"_s);
        QCOMPARE(Orders(11), QString());
        const QString children = Text(Call("GET", u"/deti"_s, session));
        QVERIFY(!children.contains(u"Anna"_s));
        QVERIFY(children.contains(u"Bohouš Dvořák"_s));
        // Switching back to the unlinked boarder is now refused.
        QCOMPARE(Call("POST", u"/dite"_s, session, {{u"csrf"_s, csrf}, {u"s"_s, u"11"_s}}).status,
                 403);
    }

    // A child is added with his access data; a wrong password counts against his own account's
    // throttle, as at his log-in.
    void childAddedWithHisAccessData()
    {
        // A second account with no children, separate from the fixture parent.
        QVERIFY(TParentAccounts::Add(u"cihlarovi@example.cz"_s,
                                     TWebCredentials::Hash(u"cihlarovo-heslo"_s))
                    .created);
        const QByteArray session = LogIn(u"cihlarovi@example.cz"_s, u"cihlarovo-heslo"_s);
        QVERIFY(!session.isEmpty());
        // No child yet: every page of a boarder leads to the children's page.
        QCOMPARE(Header(Call("GET", u"/mesic"_s, session), "Location"), u"/deti"_s);
        const QString csrf = Csrf(session);
        TWebApp::TResponse response = Call(
            "POST", u"/deti"_s, session,
            {{u"csrf"_s, csrf}, {u"jmeno"_s, u"cyril"_s}, {u"heslo"_s, u"spatne-heslo"_s}});
        // A wrong password for the child's account is refused with 401 and starts a wait on that
        // account.
        QCOMPARE(response.status, 401);
        response = Call("POST", u"/deti"_s, session,
                        {{u"csrf"_s, csrf}, {u"jmeno"_s, u"cyril"_s}, {u"heslo"_s, u"cyrilovo-heslo"_s}});
        // The right password at the same m_now is still throttled with 429, because the wait has
        // not passed.
        QCOMPARE(response.status, 429);
        QCOMPARE(LogIn(u"cyril"_s, u"cyrilovo-heslo"_s), QByteArray()); // his own account waits too
        // One second later the wait is over and the same data succeed; the name typed in capitals
        // also matches "cyril".
        m_now = m_now.addSecs(1);
        response = Call("POST", u"/deti"_s, session,
                        {{u"csrf"_s, csrf}, {u"jmeno"_s, u"CYRIL"_s}, {u"heslo"_s, u"cyrilovo-heslo"_s}});
        QCOMPARE(response.status, 303);
        QVERIFY(Text(Call("GET", u"/mesic"_s, session, {}, u"m=2026-12"_s))
                    .contains(u"Dítě Cyril Cihlář bylo přidáno"_s));
        // The boarder's own log-in keeps working beside his parents'.
        QVERIFY(!LogIn(u"cyril"_s, u"cyrilovo-heslo"_s).isEmpty());
    }

    // A password change ends the account's other sessions; one set through a reset (the link
    // proves the address) ends them all.
    void passwordChangeEndsOtherSessions()
    {
        const QByteArray first = LogIn(u"dvorakovi@example.cz"_s, u"rodicovske-heslo"_s);
        const QByteArray second = LogIn(u"dvorakovi@example.cz"_s, u"rodicovske-heslo"_s);
        const QByteArray child = LogIn(u"anna"_s, u"annino-heslo"_s);
        QVERIFY(!first.isEmpty() && !second.isEmpty() && !child.isEmpty());
        const TWebApp::TResponse changed = Call(
            "POST", u"/heslo"_s, first,
            {{u"csrf"_s, Csrf(first)}, {u"stare"_s, u"rodicovske-heslo"_s},
             {u"nove"_s, u"nove-rodicovske"_s}, {u"nove2"_s, u"nove-rodicovske"_s}});
        QCOMPARE(changed.status, 303);
        // The session that made the change stays valid.
        QCOMPARE(Call("GET", u"/mesic"_s, first, {}, u"m=2026-12"_s).status, 200);
        // The other session of the same account is sent back to log in.
        QCOMPARE(Header(Call("GET", u"/mesic"_s, second), "Location"), u"/prihlaseni"_s);
        // The boarder's own session belongs to a different account and is unaffected.
        QCOMPARE(Call("GET", u"/mesic"_s, child, {}, u"m=2026-12"_s).status, 200);
        // The old password now fails and starts a wait, which the next line steps past.
        QVERIFY(LogIn(u"dvorakovi@example.cz"_s, u"rodicovske-heslo"_s).isEmpty());
        m_now = m_now.addSecs(1); // the failure's wait
        QVERIFY(!LogIn(u"dvorakovi@example.cz"_s, u"nove-rodicovske"_s).isEmpty());
        // Clears the throttle rows and puts back the old hash, so the other tests can still log in
        // with "rodicovske-heslo".
        QVERIFY(ExecSQL(u"DELETE FROM webomezeni"_s) >= 0);
        QCOMPARE(ExecSQLFmt(u"UPDATE webrodice SET Heslo = '%0:s' WHERE Rodic_Id = %1:d"_s,
                            {TWebCredentials::Hash(u"rodicovske-heslo"_s), m_parent}),
                 1);
    }

    // Two seats adding the same address and linking the same child at the same moment (the
    // command tool's add and link, or the desk's link by e-mail): one account, one link, one
    // e-mail to verify the address, and both seats are told it is there.
    void twoSeatsAddTheSameAccount_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("desk");
        QTest::newRow("two adds") << u"soubezne"_s << false;
        QTest::newRow("an add and the desk") << u"prepazka"_s << true;
    }

    void twoSeatsAddTheSameAccount()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, desk);
        // Both threads walk the same 20 addresses in the same order, so each address is added by
        // both seats at nearly the same time.
        constexpr int rounds = 20;
        // Each thread appends only to its own list, and the lists are read only after both threads
        // have finished waiting.
        QList<int> ids[2];
        auto seat = [&ids, prefix, desk](int which) {
            return QThread::create([&ids, which, prefix, desk] {
                for (int i = 0; i < rounds; ++i) {
                    const QString email = u"%1%2@example.cz"_s.arg(prefix).arg(i);
                    // In the desk row, seat 1 links by e-mail instead of adding; otherwise both
                    // seats add with an empty hash and then link boarder 11.
                    if (desk && which == 1) {
                        const TParentAccounts::TAdded added = TParentAccounts::LinkEmail(11, email);
                        // A failure records 0, which the check that neither list contains 0 then
                        // catches.
                        ids[which].append(added.ok ? added.id : 0);
                        continue;
                    }
                    const TParentAccounts::TAdded added = TParentAccounts::Add(email, {});
                    ids[which].append(added.ok && TParentAccounts::Link(added.id, 11) ? added.id
                                                                                      : 0);
                }
            });
        };
        std::unique_ptr<QThread> first(seat(0));
        std::unique_ptr<QThread> second(seat(1));
        first->start();
        second->start();
        QVERIFY(first->wait(60000));
        QVERIFY(second->wait(60000));
        // Both seats must receive the same account id for each address, in the same order.
        QCOMPARE(ids[0], ids[1]);
        QVERIFY(!ids[0].contains(0));
        // The prefix differs between the two data rows, so each row counts only its own addresses.
        const QString like = u" LIKE '%1%'"_s.arg(prefix);
        // Exactly one account per address, even though two seats created each of them.
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM webrodice WHERE Email"_s + like),
                 QString::number(rounds));
        // One link per account, so the two seats' links to boarder 11 did not duplicate.
        QCOMPARE(TSQLFuncions().FirstText(
                     u"SELECT COUNT(*) FROM webrodicedeti d JOIN webrodice r ON r.Rodic_Id = "
                     "d.Rodic_Id WHERE r.Email"_s + like),
                 QString::number(rounds));
        // One weboznameni row of Druh 5 per address, neither duplicated nor missing.
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM weboznameni WHERE Druh = 5 AND "
                                          "Adresa"_s + like),
                 QString::number(rounds));
    }
};

// Provides main with a core application and no GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstWebParents)
#include "tst_webparents.moc"
