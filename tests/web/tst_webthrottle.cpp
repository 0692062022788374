#include "TProgramDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "web/TTrustedProxies.h"
#include "web/TWebThrottle.h"

#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// The log-in throttle's waits and its bounded table, and the client's address that a trusted
// proxy vouches for: what decides whom a wait holds up.
class TstWebThrottle : public QObject
{
    Q_OBJECT

private:
    const QDateTime m_start{QDate(2026, 12, 7), QTime(13, 50)};
    TProgramDatabase m_db{u"webthrottle"_s};

private slots:
    void initTestCase() { QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText())); }
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }
    void init() { QVERIFY(ExecSQL(u"DELETE FROM webomezeni"_s) >= 0); }

    void waits_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("free");
        QTest::addColumn<qint64>("wait");
        QTest::newRow("none") << 0 << 0 << qint64(0);
        QTest::newRow("first") << 1 << 0 << qint64(1);
        QTest::newRow("second") << 2 << 0 << qint64(2);
        QTest::newRow("sixth") << 6 << 0 << qint64(32);
        QTest::newRow("seventh, the longest") << 7 << 0 << qint64(60);
        QTest::newRow("thousandth") << 1000 << 0 << qint64(60);
        QTest::newRow("free ones") << 10 << 10 << qint64(0);
        QTest::newRow("past the free ones") << 12 << 10 << qint64(2);
    }

    void waits()
    {
        QFETCH(int, failures);
        QFETCH(int, free);
        QFETCH(qint64, wait);
        QCOMPARE(TWebThrottle::WaitAfter(failures, free, 60), wait);
    }

    // An account's wait holds that account alone, from any address; an address's wait starts
    // past its free failures and holds that address alone. A good log-in forgives the account,
    // not the address.
    void accountsAndAddresses()
    {
        TWebThrottle throttle;
        throttle.Failed(u"#1"_s, u"10.0.0.1"_s, m_start);
        throttle.Failed(u"#1"_s, u"10.0.0.2"_s, m_start.addSecs(1));
        QCOMPARE(throttle.Wait(u"#1"_s, u"10.0.0.3"_s, m_start.addSecs(1)), 2);
        QCOMPARE(throttle.Wait(u"#2"_s, u"10.0.0.1"_s, m_start.addSecs(1)), 0);
        QCOMPARE(throttle.Wait(u"#1"_s, u"10.0.0.3"_s, m_start.addMSecs(2500)), 1);
        QCOMPARE(throttle.Wait(u"#1"_s, u"10.0.0.3"_s, m_start.addSecs(3)), 0);
        throttle.Succeeded(u"#1"_s);
        QCOMPARE(TWebThrottle::AccountEntries(), 0);
        QCOMPARE(TWebThrottle::AddressEntries(), 2);

        const int free = TWebThrottle::TLimits().addressFreeFailures;
        for (int i = 0; i < free; ++i)
            throttle.Failed(u"=name%1"_s.arg(i), u"10.0.0.9"_s, m_start);
        QCOMPARE(throttle.Wait(u"#3"_s, u"10.0.0.9"_s, m_start), 0);
        throttle.Failed(u"=another"_s, u"10.0.0.9"_s, m_start);
        QCOMPARE(throttle.Wait(u"#3"_s, u"10.0.0.9"_s, m_start), 1);
        QCOMPARE(throttle.Wait(u"#3"_s, u"10.0.0.8"_s, m_start), 0);
        throttle.Succeeded(u"#3"_s);
        QCOMPARE(throttle.Wait(u"#3"_s, u"10.0.0.9"_s, m_start), 1);
        // A clock set back never makes a wait longer than it is.
        QCOMPARE(throttle.Wait(u"#3"_s, u"10.0.0.9"_s, m_start.addSecs(-3600)), 1);
    }

    // Tries of one account at the same moment, each on its own connection as the web servers'
    // workers have them: wrong passwords are checked one at a time, so the first failure's wait
    // refuses the rest unchecked; right ones (a double-click) count nothing and all log in.
    void parallelTries_data()
    {
        QTest::addColumn<int>("tries");
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("checked");
        QTest::addColumn<int>("refused");
        QTest::newRow("wrong passwords") << 24 << false << 1 << 23;
        QTest::newRow("a double-click with the right one") << 2 << true << 2 << 0;
    }

    void parallelTries()
    {
        QFETCH(int, tries);
        QFETCH(bool, right);
        QFETCH(int, checked);
        QFETCH(int, refused);
        QAtomicInt checks;
        QAtomicInt waits;
        QAtomicInt matches;
        QAtomicInt unanswered;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < tries; ++i) {
            threads.emplace_back(QThread::create([&, i] {
                TWebThrottle throttle;
                const TWebThrottle::TAttempt attempt
                    = throttle.Attempt(u"#5"_s, u"10.2.0.%1"_s.arg(i), m_start, [&] {
                          checks.fetchAndAddOrdered(1);
                          QThread::msleep(50); // what a password's hash takes, about
                          return right;
                      });
                if (!attempt.answered)
                    unanswered.fetchAndAddOrdered(1);
                else if (attempt.wait > 0)
                    waits.fetchAndAddOrdered(1);
                else if (attempt.matched)
                    matches.fetchAndAddOrdered(1);
            }));
        }
        for (const auto &thread : threads)
            thread->start();
        for (const auto &thread : threads)
            QVERIFY(thread->wait(60000));
        QCOMPARE(unanswered.loadRelaxed(), 0);
        QCOMPARE(checks.loadRelaxed(), checked);
        QCOMPARE(waits.loadRelaxed(), refused);
        QCOMPARE(matches.loadRelaxed(), right ? tries : 0);
        QCOMPARE(TWebThrottle::AccountEntries(), right ? 0 : 1);
    }

    // Failed log-ins with names never seen, from addresses never seen: both kinds of entry stay
    // at their bound, the newest kept; a quarter of an hour later the sweep leaves none. An entry
    // past its forgetting that fails again counts from one.
    void tablesStayBounded()
    {
        TWebThrottle::TLimits limits;
        limits.entries = 40;
        TWebThrottle throttle(limits);
        for (int i = 0; i < 200; ++i) {
            const QDateTime at = m_start.addMSecs(i);
            throttle.Failed(u"=name%1"_s.arg(i), u"10.0.%1.%2"_s.arg(i >> 8).arg(i & 255), at);
            QVERIFY(TWebThrottle::AccountEntries() <= 40);
        }
        QCOMPARE(TWebThrottle::AccountEntries(), 40);
        QCOMPARE(TWebThrottle::AddressEntries(), 40);
        const QDateTime end = m_start.addMSecs(199);
        QCOMPARE(throttle.Wait(u"=name199"_s, u"10.9.9.9"_s, end), 1);
        QCOMPARE(throttle.Wait(u"=name0"_s, u"10.9.9.9"_s, end), 0);

        const QDateTime later = end.addSecs(limits.forgetAfter + 1);
        throttle.Failed(u"=name199"_s, u"10.9.9.9"_s, later);
        QCOMPARE(throttle.Wait(u"=name199"_s, u"10.9.9.8"_s, later), 1);
        throttle.Sweep(later);
        QCOMPARE(TWebThrottle::AccountEntries(), 1);
        QCOMPARE(TWebThrottle::AddressEntries(), 1);
    }

    void clientAddress_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QByteArray>("forwardedFor");
        QTest::addColumn<QString>("client");
        QTest::newRow("no proxy of ours")
            << u"203.0.113.5"_s << QByteArray("10.0.0.1") << u"203.0.113.5"_s;
        QTest::newRow("through the proxy")
            << u"127.0.0.1"_s << QByteArray("10.0.0.1") << u"10.0.0.1"_s;
        QTest::newRow("IPv4 on an IPv6 socket")
            << u"::ffff:127.0.0.1"_s << QByteArray("10.0.0.1") << u"10.0.0.1"_s;
        QTest::newRow("what the client wrote itself")
            << u"127.0.0.1"_s << QByteArray("10.0.0.2, 10.0.0.1") << u"10.0.0.1"_s;
        QTest::newRow("two proxies of ours")
            << u"127.0.0.1"_s << QByteArray("10.0.0.2, 10.0.0.1, 192.168.1.1") << u"10.0.0.1"_s;
        QTest::newRow("no header") << u"127.0.0.1"_s << QByteArray() << u"127.0.0.1"_s;
        QTest::newRow("garbage last")
            << u"127.0.0.1"_s << QByteArray("10.0.0.1, nonsense") << u"127.0.0.1"_s;
        QTest::newRow("IPv6 with port")
            << u"127.0.0.1"_s << QByteArray("[2001:db8::1]:443") << u"2001:db8::1"_s;
        QTest::newRow("IPv4 with port")
            << u"127.0.0.1"_s << QByteArray("10.0.0.1:5000") << u"10.0.0.1"_s;
    }

    void clientAddress()
    {
        QFETCH(QString, peer);
        QFETCH(QByteArray, forwardedFor);
        QFETCH(QString, client);
        TTrustedProxies proxies;
        proxies.Add(QHostAddress(u"127.0.0.1"_s));
        proxies.Add(QHostAddress(u"192.168.1.1"_s));
        QCOMPARE(proxies.ClientOf(QHostAddress(peer), forwardedFor), client);
        QCOMPARE(TTrustedProxies().ClientOf(QHostAddress(peer), forwardedFor),
                 QHostAddress(peer).isEqual(QHostAddress(u"127.0.0.1"_s),
                                            QHostAddress::TolerantConversion)
                     ? u"127.0.0.1"_s
                     : peer);
    }
};

QTEST_GUILESS_MAIN(TstWebThrottle)
#include "tst_webthrottle.moc"
