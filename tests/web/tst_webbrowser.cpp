/*
 * Runs the web pages in a real headless browser against a TWebServer that listens on a loopback
 * port picked by the system. Each test slot seeds the rows it needs and starts a Python WebDriver
 * script, passing the address and the values the script needs as arguments. It then reads from the
 * database what the script's clicks left behind. The server and the script share only the database
 * opened in initTestCase. The script's requests are served on the test thread, so the slot must
 * keep that thread's event loop turning until the script exits. init restores boarder 1's password
 * before every slot, because orderInTheBrowser has the script change it.
 */
#include "TProgramDatabase.h"
#include "TestPaths.h"
#include "base/TPaymentQr.h"
#include "base/TWebCredentials.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TCanteenCalendar.h"
#include "parents/TParentAccounts.h"
#include "web/TWebServer.h"

#include <QHostAddress>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The pages in a real browser: headless Chromium driven through WebDriver by
// browser_order.py, browser_phone.py and browser_family.py, against the server of this test on a
// loopback port: an order and a change of the password; a parent's orders on a phone, each
// notice in view; a parent's account ordering for two children, another family's child refused.
class TstWebBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every slot needs the database open with its tables; on failure the run stops with the
        // database's own error text.
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Seeds one course, one category with its prices, boarder 1 ('jan', empty password) and a
        // supplier. The variable symbol 2026001 and the supplier's account are the ones the
        // payment code in orderInTheBrowser is built from. ExecMulti counts as a success at any
        // non-negative result.
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) "
                "VALUES (1, 'Oběd', 'Oběd', 1, 1)"_s,
                u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM) VALUES "
                "(1, 'Zaměstnanci', 1, 0)"_s,
                u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, "
                "PocetKusuDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2020-01-01', 1, 1, "
                "35, 70)"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, "
                "StravnikLoginName, StravnikPassword, defaultVydejna) VALUES "
                "(1, 'Adam', 'Jan', 'jan', '', 1)"_s,
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id, StravnikVarSymbol) "
                "VALUES (1, '2020-01-01', 1, '2026001')"_s,
                u"INSERT INTO dodavatel (nazev, cislo_uctu, kod_banky, provozovna) VALUES "
                "('Školní jídelna Lipová', '19-2000145399', '0800', 1)"_s})
            >= 0);
    }

    // Runs after the last slot and leaves TDbConnection with no program set.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        // Exactly one row must change: boarder 1's password becomes the hash of "tajne" again,
        // whatever an earlier slot's script set it to.
        QCOMPARE(ExecSQLFmt(u"UPDATE tstravnicistat SET StravnikPassword = '%0:s' WHERE "
                            "Stravnik_Id = 1"_s,
                            {TWebCredentials::Hash(u"tajne"_s)}),
                 1);
    }

private:
    // A day at least `ahead` days away on which the canteen serves.
    static QDate ServingDay(int ahead)
    {
        // Days 6 and 7 of the week are skipped, and so is any day PublicHoliday names. For
        // example, if today plus `ahead` falls on a Saturday, the loop moves to Monday, or further
        // if that Monday is a holiday.
        QDate day = QDate::currentDate().addDays(ahead);
        while (day.dayOfWeek() > 5 || !TCanteenCalendar::PublicHoliday(day).isEmpty())
            day = day.addDays(1);
        return day;
    }

    bool RunBrowser(const QStringList &arguments)
    {
        // Runs the interpreter with the given script and arguments, waiting up to 120 s. It
        // returns true only on a normal exit with code 0; otherwise the merged stdout and stderr
        // go to the warning log.
        QProcess browser;
        browser.setProcessChannelMode(QProcess::MergedChannels);
        // The spy is attached before start so that a script which ends quickly still has its
        // finished signal recorded.
        QSignalSpy finished(&browser, &QProcess::finished);
        // Debian's own interpreter, which the package python3-selenium serves.
        browser.start(u"/usr/bin/python3"_s, arguments);
        // The server answers on this thread: the wait turns its event loop.
        const bool ran = browser.waitForStarted() && finished.wait(120000);
        // A crash or a non-zero exit code both count as a failure, as does a start or a wait that
        // timed out.
        const bool ok = ran && browser.exitStatus() == QProcess::NormalExit
                        && browser.exitCode() == 0;
        if (!ok)
            qWarning("%s", browser.readAll().constData());
        return ok;
    }

private slots:
    void orderInTheBrowser()
    {
        // Port 0 lets the system choose; a returned port of 0 is treated as a failed listen.
        TWebApp::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.source = TWebApp::EnsureSource();
        TWebServer server(context);
        const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);

        // One menu row, approved, for a serving day at least a week ahead; the script receives the
        // same dish name to look for.
        const QDate day = ServingDay(7);
        const QString meal = u"Kuřecí řízek, bramborová kaše"_s;
        QVERIFY(ExecSQLFmt(u"INSERT INTO jidlo (datum, cid, str, id_misto, schvaleno, poradi) "
                           "VALUES ('%0:s', 1, '%1:s', 1, 1, 1)"_s,
                           {day, meal})
                == 1);
        // Allergens 1 and 7 are attached to each menu row of that day; two rows are expected
        // because the day has one meal.
        QVERIFY(ExecSQLFmt(u"INSERT INTO jidloalergeny (JidloId, Alergen) SELECT id, a.n FROM "
                           "jidlo, (SELECT 1 AS n UNION SELECT 7) a WHERE datum = '%0:s'"_s,
                           {day})
                == 2);
        // The payment code is computed from the supplier's account and boarder 1's variable
        // symbol, and is handed to the script as its last argument.
        const QString code = TPaymentQr::Spayd({u"CZ6508000000192000145399"_s, 25000,
                                                u"2026001"_s, u"Stravné Jan Adam"_s});
        QProcess browser;
        browser.setProcessChannelMode(QProcess::MergedChannels);
        QSignalSpy finished(&browser, &QProcess::finished);
        // Debian's own interpreter, which the package python3-selenium serves.
        browser.start(u"/usr/bin/python3"_s,
                      {TestPath(SRCDIR) + u"browser_order.py"_s, u"http://127.0.0.1:%1"_s.arg(port),
                       day.toString(Qt::ISODate), QCoreApplication::applicationDirPath(), meal,
                       code});
        // The wait spins this thread's event loop, which is what lets the server answer the
        // browser at all.
        QVERIFY(browser.waitForStarted());
        // The server answers on this thread: the wait turns its event loop.
        QVERIFY(finished.wait(120000));
        const QString output = QString::fromUtf8(browser.readAll());
        QVERIFY2(browser.exitStatus() == QProcess::NormalExit && browser.exitCode() == 0,
                 qPrintable(output));
        // The script must have ordered one piece for boarder 1 on that day, recorded with the
        // web's source id from EnsureSource.
        QCOMPARE(TSQLFuncions().FirstText(
                     FormatSql(u"SELECT CONCAT(Kusu, '@', ZdrojObj_Id) FROM tobjednavky WHERE "
                               "Stravnik_Id = 1 AND Datum = '%0:s'"_s,
                               {day})),
                 u"1@%1"_s.arg(context.source));
        // The script ends by changing the password; the new one must verify against the stored
        // hash.
        QVERIFY(TWebCredentials::Verify(
            TSQLFuncions().FirstText(
                u"SELECT StravnikPassword FROM tstravnicistat WHERE Stravnik_Id = 1"_s),
            u"nové heslo 2026"_s));
    }

    // A parent on a phone orders on a day at the end of a month and changes it: the notice of
    // each press is where the page opens. The canteen's clock is fixed at the month's start.
    void noticeInViewOnAPhone()
    {
        // A second boarder logs in as 'rodic'. He has no variable symbol.
        QVERIFY(ExecSQLFmt(u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, "
                           "StravnikJmeno, StravnikLoginName, StravnikPassword, defaultVydejna) "
                           "VALUES (2, 'Bílá', 'Eva', 'rodic', '%0:s', 1)"_s,
                           {TWebCredentials::Hash(u"heslo rodiče"_s)})
                == 1);
        QVERIFY(ExecSQL(u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id) VALUES "
                        "(2, '2020-01-01', 1)"_s)
                == 1);
        TWebApp::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.source = TWebApp::EnsureSource();
        // The server's clock is fixed at 1 March 2027 08:00, so day 30 of that month, which the
        // script orders, lies ahead of the server's time whatever the real date is.
        context.clock = [] { return QDateTime(QDate(2027, 3, 1), QTime(8, 0)); };
        TWebServer server(context);
        const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        QProcess browser;
        browser.setProcessChannelMode(QProcess::MergedChannels);
        QSignalSpy finished(&browser, &QProcess::finished);
        // The script gets the month and the day separately, plus the login and password of boarder
        // 2.
        browser.start(u"/usr/bin/python3"_s,
                      {TestPath(SRCDIR) + u"browser_phone.py"_s, u"http://127.0.0.1:%1"_s.arg(port),
                       u"2027-03"_s, u"30"_s, QCoreApplication::applicationDirPath(), u"rodic"_s,
                       u"heslo rodiče"_s});
        QVERIFY(browser.waitForStarted());
        QVERIFY(finished.wait(120000));
        const QString output = QString::fromUtf8(browser.readAll());
        QVERIFY2(browser.exitStatus() == QProcess::NormalExit && browser.exitCode() == 0,
                 qPrintable(output));
        // After the script's changes the day holds one piece, split 1 and 0 between KusuC1 and
        // KusuC2.
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT CONCAT(Kusu, '=', KusuC1, '+', KusuC2) FROM "
                                          "tobjednavky WHERE Stravnik_Id = 2 AND Datum = "
                                          "'2027-03-30'"_s),
                 u"1=1+0"_s);
    }

    // A parent with two children orders the day's lunch for each through the child switcher;
    // the orders land on the children chosen, and a switcher posted with another family's
    // child is refused.
    void familyOrdersThroughTheSwitcher()
    {
        // Three children without logins. 31 and 32 belong to one family and 33 to another, through
        // the links made below.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, "
                    "defaultVydejna) VALUES (31, 'Bílý', 'Karel', 1), (32, 'Bílá', 'Anna', 1), "
                    "(33, 'Cizí', 'Ota', 1)"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id) VALUES "
                    "(31, '2020-01-01', 1), (32, '2020-01-01', 1), (33, '2020-01-01', 1)"_s})
                >= 0);
        // Both accounts must be added before any linking; the ids they return are what Link ties
        // the children to.
        const TParentAccounts::TAdded family = TParentAccounts::Add(
            u"bilovi@example.cz"_s, TWebCredentials::Hash(u"heslo Bílých 2027"_s));
        const TParentAccounts::TAdded other = TParentAccounts::Add(
            u"cizi@example.cz"_s, TWebCredentials::Hash(u"heslo Cizích 2027"_s));
        QVERIFY(family.ok && other.ok);
        QVERIFY(TParentAccounts::Link(family.id, 31) && TParentAccounts::Link(family.id, 32));
        QVERIFY(TParentAccounts::Link(other.id, 33));
        // Fourteen days ahead, so the order falls on a serving day well in the future.
        const QDate day = ServingDay(14);
        QVERIFY(ExecSQLFmt(u"INSERT INTO jidlo (datum, cid, str, id_misto, schvaleno, poradi) "
                           "VALUES ('%0:s', 1, 'Rizoto s kuřecím masem', 1, 1, 1)"_s,
                           {day})
                == 1);
        TWebApp::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.source = TWebApp::EnsureSource();
        TWebServer server(context);
        const quint16 port = server.Listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        // The script receives the two children's display names and the id 33, which it posts in
        // the switcher as the other family's child.
        QVERIFY(RunBrowser({TestPath(SRCDIR) + u"browser_family.py"_s,
                            u"http://127.0.0.1:%1"_s.arg(port), day.toString(Qt::ISODate),
                            QCoreApplication::applicationDirPath(), u"bilovi@example.cz"_s,
                            u"heslo Bílých 2027"_s, u"Anna Bílá"_s, u"Karel Bílý"_s,
                            u"33"_s}));
        // Only children 31 and 32 may hold orders on that day, one piece each from the web source.
        // Any row for 33 would show up in the concatenation.
        QCOMPARE(TSQLFuncions().FirstText(FormatSql(
                     u"SELECT GROUP_CONCAT(CONCAT(Stravnik_Id, ':', Kusu, '@', ZdrojObj_Id) ORDER "
                     "BY Stravnik_Id) FROM tobjednavky WHERE Datum = '%0:s'"_s,
                     {day})),
                 u"31:1@%1,32:1@%1"_s.arg(context.source));
    }

private:
    // The test database's name, "webbrowser"; initTestCase opens it and every slot uses it.
    TProgramDatabase m_db{u"webbrowser"_s};
};

QTEST_MAIN(TstWebBrowser)
#include "tst_webbrowser.moc"
