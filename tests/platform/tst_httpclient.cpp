/*
 * Tests HttpClient's text fetch and file download against a local server whose routes are set once
 * in initTestCase. The tests cover body encodings, addresses without a scheme, missing paths,
 * server errors, refused connections, timeouts and size bounds. A failed fetch gives an empty
 * string. A failed download returns false and leaves no file at the target path.
 */
#include "platform/HttpClient.h"

#include "TLocalHttpServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstHttpClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_server.Route(QStringLiteral("/verze.txt"), QByteArrayLiteral("1.2.3.4\r\n"));
        m_server.Route(QStringLiteral("/czech.txt"), QStringLiteral("Žluťoučký kůň").toUtf8());
        m_server.Route(QStringLiteral("/cp1250.txt"), QByteArray("\x8e\x6c\x75\x9d", 4));
        // This route answers late, so the 300 ms timeouts below run out first.
        m_server.Route(QStringLiteral("/pomalu"), QByteArrayLiteral("late"), 200, 3000);
        // The body is 70000 bytes plus 4, which makes 70004, and it ends with a NUL byte to show
        // that binary data arrives whole.
        m_server.Route(QStringLiteral("/archiv.zip"), QByteArray(70000, 'x') + QByteArray("\0end", 4));
        m_server.Route(QStringLiteral("/chyba"), QByteArrayLiteral("boom"), 500);
        QVERIFY(m_server.Start());
    }

    void getText_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        const QString base = m_server.Url({});
        QTest::newRow("plain") << base + u"/verze.txt"_s << u"1.2.3.4\r\n"_s;
        QTest::newRow("without scheme") << base.mid(7) + u"/verze.txt"_s << u"1.2.3.4\r\n"_s;
        QTest::newRow("utf8 body") << base + u"/czech.txt"_s << u"Žluťoučký kůň"_s;
        // The body is not UTF-8 but must still come back as the expected text.
        QTest::newRow("cp1250 body") << base + u"/cp1250.txt"_s << u"Žluť"_s;
        QTest::newRow("missing path") << base + u"/nic"_s << QString();
        QTest::newRow("server error") << base + u"/chyba"_s << QString();
        // Nothing listens on port 1, so the connection fails.
        QTest::newRow("nobody listens") << u"http://127.0.0.1:1/x"_s << QString();
        QTest::newRow("empty address") << QString() << QString();
    }

    void getText()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(HttpClient::HttpGetText(address), expected);
    }

    void timeOutGivesEmptyText()
    {
        QCOMPARE(HttpClient::HttpGetText(m_server.Url(u"/pomalu"_s), 300), QString());
    }

    void downloadWritesWholeBody()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"archiv.zip"_s);
        QVERIFY(HttpClient::DownloadFile(m_server.Url(u"/archiv.zip"_s), file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.size(), 70004);
        QVERIFY(f.readAll().endsWith(QByteArray("\0end", 4)));
    }

    void failedDownloadLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"archiv.zip"_s);
        QVERIFY(!HttpClient::DownloadFile(m_server.Url(u"/chyba"_s), file));
        QVERIFY(!QFile::exists(file));
    }

    // A download past its bound, of another size than promised or timed out leaves no file; a
    // text answer is read up to its limit.
    void boundedTransfers()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"archiv.zip"_s);
        // A bound of 65536 is below the 70004-byte body.
        QVERIFY(!HttpClient::DownloadFile(m_server.Url(u"/archiv.zip"_s), file,
                                          HttpClient::DefaultTimeoutMs, 65536));
        QVERIFY(!QFile::exists(file));
        // A promised size of 70000 differs from the 70004 bytes sent.
        QVERIFY(!HttpClient::DownloadFile(m_server.Url(u"/archiv.zip"_s), file,
                                          HttpClient::DefaultTimeoutMs, HttpClient::DefaultFileLimit, 70000));
        QVERIFY(!QFile::exists(file));
        QVERIFY(!HttpClient::DownloadFile(m_server.Url(u"/pomalu"_s), file, 300));
        QVERIFY(!QFile::exists(file));
        // With the bound and the size both at 70004, the download succeeds.
        QVERIFY(HttpClient::DownloadFile(m_server.Url(u"/archiv.zip"_s), file,
                                         HttpClient::DefaultTimeoutMs, 70004, 70004));
        // Text is read only up to TextLimit, so the longer body gives exactly that many
        // characters.
        QCOMPARE(HttpClient::HttpGetText(m_server.Url(u"/archiv.zip"_s)).size(), HttpClient::TextLimit);
    }

private:
    TLocalHttpServer m_server;
};

QTEST_GUILESS_MAIN(TstHttpClient)
#include "tst_httpclient.moc"
