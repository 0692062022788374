/*
 * Tests the program-update path end to end: parsing the version service's answer and building its
 * request addresses, the packet-size rule, storing signed archives in the newver table and
 * fetching them back, installing a published archive, and the start-up update check against a
 * local HTTP service with scripted dialogs. initTestCase opens the test database, starts the local
 * server and makes one key pair that every test signs with. Before each test, init empties newver
 * and the recorded updater starts, so each test starts with nothing stored. Context builds the
 * start-up check's settings with that server and key. The velimo tool is driven as a separate
 * process.
 */
#include "TDialogScript.h"
#include "TLocalHttpServer.h"
#include "TNeuvoInstall.h"
#include "TUpdateTrust.h"
#include "TProgramDatabase.h"
#include "TestPaths.h"
#include "base/TProgram.h"
#include "base/TZipWriter.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "schema/TDBUpdate.h"
#include "schema/TNetVersion.h"
#include "schema/TUpdateChecks.h"
#include "schema/TUsageReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

// Program updates: the version service's answer and requests, the packet rule, the archive store
// in newver (never the Windows rows), and the start-up's step against a local service.
class TstDbUpdate : public QObject
{
    Q_OBJECT

private:
    // Runs the query and returns the first value of its result as text; used to count and list
    // newver rows directly.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    // True only when the file opens and every byte is written, so a short write fails the QVERIFY
    // around it.
    static bool Write(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

    // Returns an empty array when the file cannot be opened, so a missing file compares equal to
    // empty content.
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A program folder to publish: a program for this computer that reports `version`, its
    // settings file and the updater.
    static void Folder(const QTemporaryDir &dir, const QByteArray &version = "1.0.0.1")
    {
        // The same fake program is copied under both names. Each copy is removed first because
        // QFile::copy does not overwrite an existing file, and Folder is called again on folders
        // that already hold them.
        for (const QString &program : {u"Obrisk"_s, u"Neuvo"_s}) {
            QFile::remove(dir.filePath(program));
            QVERIFY(QFile::copy(TestPath(FAKE_PROGRAM), dir.filePath(program)));
        }
        // The fake program reports its version from this file, so rewriting it changes the version
        // a later StoreArchive or MakeArchive sees.
        QVERIFY(Write(dir.filePath(u"version"_s), version + '\n'));
        QVERIFY(Write(dir.filePath(u"MainSet.dat"_s), "nastavení"));
    }

    // Builds the start-up check's settings for one test: the program and seat share the temporary
    // folder, and requests go to the local server, with downloads under /soubory/.
    TUpdateChecks::TContext Context(const QTemporaryDir &folder, const QString &version)
    {
        TUpdateChecks::TContext context;
        context.programFolder = folder.path();
        context.seatFolder = folder.path();
        context.programVersion = version;
        context.serviceAddress = m_http.Url({});
        context.fileFolder = m_http.Url(u"/soubory/"_s);
        context.identifier = u"AB12CD3"_s;
        context.timeoutMs = 2000;
        // Both timeouts are two seconds, so a case whose service fails ends quickly instead of
        // hanging the test.
        context.downloadTimeoutMs = 2000;
        // As Neuvo --check decides, with the test's publisher trusted (the real call below).
        context.check = [this, version](const QString &archive) {
            // Only the test's public key is trusted, and the product and current version are
            // fixed. An archive signed by any other key fails Verify, and the lambda returns its
            // error text; an empty string means accepted.
            TNeuvoArchive check(archive, {{m_public}, u"str-linux"_s, version, {}});
            return check.Verify() ? QString() : check.Error();
        };
        // Records the call as "path=content" instead of launching anything, and reports success;
        // checks compares this record with the served archive.
        context.startUpdater = [this](const QString &archive) {
            m_started << archive + u'=' + QString::fromLatin1(Read(archive));
            return true;
        };
        return context;
    }

private slots:
    void initTestCase()
    {
        // All store tests need the database with its tables, so a failure here stops the whole run
        // with the connection's error text.
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(m_http.Start());
        // One key pair for the whole run. m_key signs every archive the tests publish, and
        // m_public is what Context's check and the installer trust.
        const auto pair = TUpdateTrust::GenerateKeyPair();
        QVERIFY(pair);
        m_key = pair->privatePem;
        m_public = pair->publicPem;
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        // Every test that reads StoredVersion expects an empty store at its start; this clears
        // rows left by the previous test.
        QVERIFY(ExecSQL(u"DELETE FROM newver"_s) >= 0);
        m_started.clear();
    }

    void answer_data()
    {
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("size");
        // The address is the file folder joined with the offered name, and the size is read from
        // the third field.
        QTest::newRow("offer") << u"*ver#str-linux.zip#2600000#9.9.9.9*\n"_s
                               << u"http://f/str-linux.zip"_s << u"9.9.9.9"_s << qint64(2600000);
        // An answer that does not end in a line end is rejected whole: no address, no version and
        // size -1.
        QTest::newRow("without the line end")
            << u"*ver#str-linux.zip#2600000#9.9.9.9*"_s << QString() << QString() << qint64(-1);
        // A CRLF ending is accepted, and "Now" is kept as the version text.
        QTest::newRow("now") << u"*ver#str-linux.zip#10#Now*\r\n"_s << u"http://f/str-linux.zip"_s
                             << u"Now"_s << qint64(10);
        QTest::newRow("empty") << QString() << QString() << QString() << qint64(-1);
        // These rows expect names with a parent folder, a sub-folder or a program extension to
        // yield no address, while version and size are still parsed.
        QTest::newRow("parent folder")
            << u"*ver#../x.zip#1#9.9.9.9*\n"_s << QString() << u"9.9.9.9"_s << qint64(1);
        QTest::newRow("sub-folder")
            << u"*ver#a/b.zip#1#9.9.9.9*\n"_s << QString() << u"9.9.9.9"_s << qint64(1);
        QTest::newRow("program") << u"*ver#x.exe#1#9.9.9.9*\n"_s << QString() << u"9.9.9.9"_s
                                 << qint64(1);
        // A size that is not a number gives -1 but keeps the address, so the size check alone
        // decides later.
        QTest::newRow("no size") << u"*ver#str-linux.zip#?#9.9.9.9*\n"_s
                                 << u"http://f/str-linux.zip"_s << u"9.9.9.9"_s << qint64(-1);
    }
    void answer()
    {
        QFETCH(QString, response);
        QFETCH(QString, address);
        QFETCH(QString, version);
        QFETCH(qint64, size);
        const NetVersion::TNetVer net = NetVersion::ParseAnswer(response, u"http://f/"_s);
        QCOMPARE(net.address, address);
        QCOMPARE(net.version, version);
        QCOMPARE(net.size, size);
        QVERIFY(!NetVersion::Newer(u"Now"_s, u"1.0.0.0"_s));
        QVERIFY(NetVersion::Newer(u"1.2.3.15"_s, u"1.2.3.4"_s));
        QVERIFY(!NetVersion::Newer(u"1.2.3.15"_s, u"1.2.4.4"_s));
    }

    void identifierAndRequests()
    {
        // The identifier must be exactly the requested length and use only digits and capital
        // letters.
        const QString id = NetVersion::NewInstallationId(7);
        QCOMPARE(id.size(), 7);
        for (const QChar c : id)
            QVERIFY(u"1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s.contains(c));
        // An empty identifier and the fixed sample value both need replacing; a freshly made one
        // does not.
        QVERIFY(NetVersion::NeedsNewIdentifier({}));
        QVERIFY(NetVersion::NeedsNewIdentifier(u"24W07MX"_s));
        QVERIFY(!NetVersion::NeedsNewIdentifier(id));
        // The product field joins the program path and identifier with '|' (encoded %7C). Every
        // value is percent-encoded, including '/', spaces, '&', ',' and UTF-8 letters, where í
        // becomes %C3%AD.
        QCOMPARE(
            NetVersion::ReportAddress(u"http://s"_s, u"/opt/velimo 2/Obrisk"_s, u"AB1"_s,
                                      u"1.0.0.1"_s, u"Jídelna A&B, Hlavní 1, Brno, 60200"_s),
            u"http://s/update/version.php?a=report&product=%2Fopt%2Fvelimo%202%2FObrisk%7CAB1"
            "&ver=1.0.0.1&comp=J%C3%ADdelna%20A%26B%2C%20Hlavn%C3%AD%201%2C%20Brno%2C%2060200"_s);
        // Plain values with no reserved characters appear unchanged in the check request.
        QCOMPARE(NetVersion::CheckAddress(u"http://s"_s, u"1.0.0.1"_s, u"AB1"_s),
                 u"http://s/update/version.php?a=version&ver=1.0.0.1&ident=AB1"_s);
    }

    void packetRule_data()
    {
        QTest::addColumn<qint64>("size");
        // The column holds the expected raised packet size, or 0 when the size fits and no raise
        // is returned.
        QTest::addColumn<qint64>("value"); // 0: stored
        // Against a 1048576 limit, the expected values match twice the size rounded up to a whole
        // million: 2×2600000 = 5200000 gives 6000000, 2×2500000 = 5000000 stays, and 2×3500000
        // gives 7000000. 1000000 fits under the limit.
        QTest::newRow("2.6 MB") << qint64(2600000) << qint64(6000000);
        QTest::newRow("2.5 MB") << qint64(2500000) << qint64(5000000);
        QTest::newRow("3.5 MB") << qint64(3500000) << qint64(7000000);
        QTest::newRow("below") << qint64(1000000) << qint64(0);
    }
    void packetRule()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, value);
        const auto raise = TDBUpdate::PacketRule(size, 1048576);
        QCOMPARE(raise.has_value(), value != 0);
        if (raise) {
            QCOMPARE(raise->value, value);
            // The warning text is checked for one row only; it names the raised value and the
            // archive size, each with CRLF endings.
            if (size == 2600000)
                QCOMPARE(raise->warning, u"Nelze uložit soubor do DB.(6000000/2600000)\r\nNastavte "
                                         "'max_allowed_packet' alespoň na hodnotu 2600000\r\n"_s);
        }
    }

    // An empty store takes the first row; a second store overwrites the newest row and leaves
    // the older ones; the Windows row is never read; the archive comes back byte for byte.
    void store()
    {
        QTemporaryDir folder, fetched;
        Folder(folder);
        TDBUpdate store;
        // StoredVersion returns an empty string when no row exists yet.
        QCOMPARE(store.StoredVersion(3), QString());
        QCOMPARE(store.StoreArchive(3, folder.path(), m_key), TDBUpdate::TStored::Stored);
        QCOMPARE(store.StoredVersion(3), u"1.0.0.1"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM newver"_s), u"1"_s);

        // Adds an older str-linux row and a far newer 'str' row. The 'str' row must be ignored by
        // every later read even though its date and version are the highest.
        QVERIFY(ExecSQL(u"INSERT INTO newver (Zkr, DT, Verze) VALUES ('str-linux', '2020-01-01', "
                        u"'0.9.0.0'), "
                        "('str', '2099-01-01', '9.9.9.9')"_s)
                == 2);
        QVERIFY(Write(folder.filePath(u"version"_s), "1.0.0.2\n"));
        QCOMPARE(store.StoreArchive(3, folder.path(), m_key), TDBUpdate::TStored::Stored);
        QCOMPARE(store.StoredVersion(3), u"1.0.0.2"_s);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(Zkr, ' ', Verze) ORDER BY Verze) FROM newver"_s),
                 u"str-linux 0.9.0.0,str-linux 1.0.0.2,str 9.9.9.9"_s);
        // The archive is written into the given folder under the fixed name str-linux.zip, and its
        // path is returned.
        const QString archive = store.FetchArchive(fetched.path(), 3);
        QCOMPARE(archive, fetched.filePath(u"str-linux.zip"_s));
        // Rebuilding from the same folder and key must give the same bytes that were stored, so
        // MakeArchive is expected to be repeatable.
        QCOMPARE(Read(archive), TDBUpdate::MakeArchive(folder.path(), m_key));
    }

    // Two seats publishing into an empty store at the same moment: one row, both stored.
    void twoSeatsStoreIntoAnEmptyStore()
    {
        QVERIFY(ExecSQL(u"DELETE FROM newver"_s) >= 0);
        QTemporaryDir older, newer;
        Folder(older, "1.0.0.3");
        Folder(newer, "1.0.0.4");
        // Atomic because both threads increment it.
        std::atomic<int> stored = 0;
        // Each thread makes its own TDBUpdate, so neither shares an object with the other; only
        // the database is shared.
        const auto seat = [this, &stored](const QString &folder) {
            if (TDBUpdate().StoreArchive(3, folder, m_key) == TDBUpdate::TStored::Stored)
                ++stored;
        };
        std::unique_ptr<QThread> first(QThread::create(seat, older.path()));
        std::unique_ptr<QThread> second(QThread::create(seat, newer.path()));
        first->start();
        second->start();
        // A wait that times out fails the test instead of blocking it.
        QVERIFY(first->wait(60000) && second->wait(60000));
        QCOMPARE(stored.load(), 2);
        // Both stores succeed, yet the two racing first inserts must leave exactly one str-linux
        // row.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM newver WHERE Zkr = 'str-linux'"_s), u"1"_s);
    }

    // What a seat publishes is what the updater installs: the archive the program writes itself
    // passes the updater's every check (CRC, manifest, kinds) and lands with its rights.
    void publishedArchiveInstalls()
    {
        QTemporaryDir source, target;
        Folder(source, "1.0.0.3");
        Folder(target, "1.0.0.2");
        // Distinct settings content in the source proves the installer replaced the target's
        // MainSet.dat and did not keep the old one.
        QVERIFY(Write(source.filePath(u"MainSet.dat"_s), "nová nastavení"));
        const QByteArray archive = TDBUpdate::MakeArchive(source.path(), m_key);
        QVERIFY(Write(target.filePath(u"str-linux.zip"_s), archive));
        TNeuvoInstall::TOptions options;
        options.folder = target.path();
        options.archive = target.filePath(u"str-linux.zip"_s);
        // The installer must not launch the installed program during the test.
        options.startProgram = false;
        // The installer trusts only the key the archive was signed with.
        options.keys = {m_public};
        TNeuvoInstall install(options);
        QVERIFY2(install.Run(), qPrintable(install.Error()));
        QCOMPARE(Read(target.filePath(u"Obrisk"_s)), Read(source.filePath(u"Obrisk"_s)));
        QCOMPARE(Read(target.filePath(u"MainSet.dat"_s)), QByteArray("nová nastavení"));
        // Both programs must keep their executable rights after being unpacked from the archive.
        QVERIFY(QFileInfo(target.filePath(u"Obrisk"_s)).isExecutable());
        QVERIFY(QFileInfo(target.filePath(u"Neuvo"_s)).isExecutable());
        QCOMPARE(TNeuvoInstall::InstalledVersion(target.path()), u"1.0.0.3"_s);
    }

    // A folder that is not a whole program, or whose Obrisk reports no version, is not published:
    // the missing file is named and nothing is stored.
    void publishRefuses_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QByteArray>("neuvo"); // the updater's bytes; empty: a real program
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QString>("reason");
        QTest::newRow("without Neuvo") << u"Neuvo"_s << QByteArray() << QByteArray("1.0.0.3")
                                       << u"chybí soubor Neuvo programu"_s;
        QTest::newRow("without MainSet.dat")
            << u"MainSet.dat"_s << QByteArray() << QByteArray("1.0.0.3")
            << u"chybí soubor MainSet.dat programu"_s;
        // The shell script replaces the updater, so the folder has every file, but Neuvo is not a
        // program.
        QTest::newRow("Neuvo not a program") << QString() << QByteArray("#!/bin/sh\n")
                                             << QByteArray("1.0.0.3") << u"není program Neuvo"_s;
        QTest::newRow("Obrisk reports no version")
            << u"version"_s << QByteArray() << QByteArray("1.0.0.3") << u"neuvedl svou verzi"_s;
        // A version with three parts counts as no version at all.
        QTest::newRow("Obrisk reports three numbers")
            << QString() << QByteArray() << QByteArray("1.0.3") << u"neuvedl svou verzi"_s;
    }
    void publishRefuses()
    {
        QFETCH(QString, removed);
        QFETCH(QByteArray, neuvo);
        QFETCH(QByteArray, version);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        Folder(folder, version);
        if (!removed.isEmpty())
            QVERIFY(QFile::remove(folder.filePath(removed)));
        // A non-empty neuvo column swaps the updater for those bytes; an empty one keeps the real
        // copy.
        if (!neuvo.isEmpty()) {
            QVERIFY(QFile::remove(folder.filePath(u"Neuvo"_s)));
            QVERIFY(Write(folder.filePath(u"Neuvo"_s), neuvo));
        }
        QString message;
        QCOMPARE(TDBUpdate().StoreArchive(3, folder.path(), m_key, &message),
                 TDBUpdate::TStored::Failed);
        // Every refusal names its reason and also says that nothing is stored.
        QVERIFY2(message.contains(reason) && message.contains(u"nic se neukládá"_s),
                 qPrintable(message));
        // Nothing was stored, because init emptied the store and the refused publish wrote no row.
        QCOMPARE(TDBUpdate().StoredVersion(3), QString());
    }

    // An archive over the server's limit raises it for the next start and changes no row.
    void storeTooLarge()
    {
        QTemporaryDir folder;
        Folder(folder);
        TDBUpdate store;
        // The first store runs with the default limit and succeeds, so there is a row that must
        // survive the failing one.
        QCOMPARE(store.StoreArchive(3, folder.path(), m_key), TDBUpdate::TStored::Stored);
        qint64 raised = 0;
        // A limit of 100 bytes makes any archive too large, and the raise callback records the
        // value instead of changing the server.
        store.SetPacketLimitSource([] { return qint64(100); });
        store.SetPacketRaise([&raised](qint64 value) {
            raised = value;
            return true;
        });
        QString message;
        QVERIFY(Write(folder.filePath(u"version"_s), "2.0.0.0\n"));
        QCOMPARE(store.StoreArchive(3, folder.path(), m_key, &message),
                 TDBUpdate::TStored::TooLarge);
        // The expected raise is 3000000, with the message starting with that value and the archive
        // size.
        QCOMPARE(raised, qint64(3000000));
        QVERIFY(message.startsWith(u"Nelze uložit soubor do DB.(3000000/"_s));
        QCOMPARE(store.StoredVersion(3), u"1.0.0.1"_s);
    }

    // The start-up's step against a local service, each case with the questions it asks. An
    // archive is offered only when signed by a trusted key; nothing is ever published at start.
    void checks_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<QByteArray>("service"); // "SIZE" stands for the served archive's size
        QTest::addColumn<int>("fileStatus"); // of the archive on the file server
        QTest::addColumn<bool>("stranger");  // archives signed by a key nobody trusts
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QStringList>("dialogs"); // "text=answer"
        QTest::addColumn<bool>("installs");
        const QByteArray offer = "*ver#str-linux.zip#SIZE#9.9.9.9*\n";
        const QString net = u"Nalezena novější verze (NET). Aktualizovat ?"_s;
        const QString db = u"Nalezena novější verze (DB). Aktualizovat ?"_s;
        const QString failed = u"Stažení aktualizace se nezdařilo."_s;
        const QString untrusted = u"Aktualizace byla odmítnuta: Podpis archivu neodpovídá žádnému "
                                  "důvěryhodnému klíči"_s;
        const QString v1 = u"1.0.0.1"_s;
        // Taking the network offer downloads and starts the archive even when the same version is
        // also stored.
        QTest::newRow("net offer taken") << v1 << v1 << offer << 200 << false << QStringList{}
                                         << QStringList{net + u"=Ano"_s} << true;
        QTest::newRow("net offer declined, nothing stored")
            << v1 << QString() << offer << 200 << false << QStringList{}
            << QStringList{net + u"=Ne"_s} << false;
        QTest::newRow("net archive of a stranger")
            << v1 << v1 << offer << 200 << true << QStringList{}
            << QStringList{net + u"=Ano"_s, untrusted + u"=Ok"_s} << false;
        QTest::newRow("file missing") << v1 << v1 << offer << 404 << false << QStringList{}
                                      << QStringList{net + u"=Ano"_s, failed + u"=Ok"_s} << false;
        QTest::newRow("wrong size")
            << v1 << v1 << QByteArray("*ver#str-linux.zip#999#9.9.9.9*\n") << 200 << false
            << QStringList{} << QStringList{net + u"=Ano"_s, failed + u"=Ok"_s} << false;
        // An empty service answer makes the route reply with 500. No dialog appears, and nothing
        // is installed.
        QTest::newRow("service failing") << v1 << v1 << QByteArray() << 200 << false
                                         << QStringList{} << QStringList{} << false;
        QTest::newRow("now") << v1 << v1 << QByteArray("*ver#str-linux.zip#7#Now*\n") << 200
                             << false << QStringList{} << QStringList{} << false;
        // With donet, an answer of "Now" still brings the network question.
        QTest::newRow("donet") << v1 << v1 << QByteArray("*ver#str-linux.zip#7#Now*\n") << 200
                               << false << QStringList{u"donet"_s} << QStringList{net + u"=Ne"_s}
                               << false;
        // noup and nonet make no request at all, as the request check at the end of checks
        // confirms.
        QTest::newRow("noup") << v1 << QString() << offer << 200 << false
                              << QStringList{u"noup"_s} << QStringList{} << false;
        QTest::newRow("nonet") << v1 << v1 << offer << 200 << false << QStringList{u"nonet"_s}
                               << QStringList{} << false;
        QTest::newRow("doup publishes nothing")
            << v1 << QString() << QByteArray() << 200 << false << QStringList{u"doup"_s}
            << QStringList{} << false;
        // With no service answer, a stored archive newer than the program is offered from the
        // database.
        QTest::newRow("stored newer") << v1 << u"1.0.0.2"_s << QByteArray() << 200 << false
                                      << QStringList{} << QStringList{db + u"=Ano"_s} << true;
        QTest::newRow("stored newer of a stranger")
            << v1 << u"1.0.0.2"_s << QByteArray() << 200 << true << QStringList{}
            << QStringList{untrusted + u"=Ok"_s} << false;
    }
    void checks()
    {
        QFETCH(QString, program);
        QFETCH(QString, stored);
        QFETCH(QByteArray, service);
        QFETCH(int, fileStatus);
        QFETCH(bool, stranger);
        QFETCH(QStringList, switches);
        QFETCH(QStringList, dialogs);
        QFETCH(bool, installs);
        QTemporaryDir folder;
        Folder(folder);
        // A stranger case signs with a new key that Context's check does not trust, so its
        // archives are refused.
        const QByteArray key = stranger ? TUpdateTrust::GenerateKeyPair()->privatePem : m_key;
        if (!stored.isEmpty()) {
            TDBUpdate store;
            // Stores an archive reporting the stored version before the service's archive is
            // built.
            QVERIFY(Write(folder.filePath(u"version"_s), stored.toLatin1() + '\n'));
            QCOMPARE(store.StoreArchive(3, folder.path(), key), TDBUpdate::TStored::Stored);
        }
        QVERIFY(Write(folder.filePath(u"version"_s), "9.9.9.9\n"));
        const QByteArray served = TDBUpdate::MakeArchive(folder.path(), key);
        // The "SIZE" placeholder becomes the real archive size so the size check passes. The
        // "wrong size" row keeps 999 and must fail.
        service.replace("SIZE", QByteArray::number(served.size()));
        m_http.Route(u"/update/version.php"_s, service, service.isEmpty() ? 500 : 200);
        m_http.Route(u"/soubory/str-linux.zip"_s, served, fileStatus);
        // The server keeps requests from earlier tests; only those after this count are this
        // case's.
        const qsizetype before = m_http.Requests().size();

        TDialogScript script;
        // Each "text=answer" entry becomes an expected dialog with its scripted reply; section
        // splits at the first '='.
        for (const QString &dialog : dialogs)
            script.Expect(dialog.section(u'=', 0, 0), dialog.section(u'=', 1));
        TUpdateChecks checks(Context(folder, program));
        const bool started
            = checks.Run({switches.contains(u"noup"_s), switches.contains(u"nonet"_s),
                          switches.contains(u"donet"_s), switches.contains(u"doup"_s)});
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(started, installs);
        QCOMPARE(m_started.size(), installs ? 1 : 0);
        // Cases with an empty service install from the database, so only network installs are
        // compared with the served bytes.
        if (installs && !service.isEmpty())
            QCOMPARE(m_started.first(), folder.filePath(u"str-linux.zip"_s) + u'='
                                            + QString::fromLatin1(served));
        // Nothing is published at start, and a refused archive does not stay behind.
        QCOMPARE(TDBUpdate().StoredVersion(3), stored);
        // A refused or failed download must not leave str-linux.zip in the program folder.
        if (!installs)
            QVERIFY(!QFileInfo::exists(folder.filePath(u"str-linux.zip"_s)));
        const QStringList requests = m_http.Requests().mid(before);
        const bool asked = !requests.isEmpty();
        // A request goes out unless noup or nonet is given, and the first one is the version check
        // with the program's version and the fixed identifier.
        QCOMPARE(asked, !switches.contains(u"noup"_s) && !switches.contains(u"nonet"_s));
        if (asked)
            QCOMPARE(requests.first(),
                     u"/update/version.php?a=version&ver="_s + program + u"&ident=AB12CD3"_s);
    }

    // The program asks the updater itself: Neuvo --check refuses an archive its keys do not
    // vouch for, and says why.
    void updaterChecks()
    {
        QTemporaryDir folder;
        // A high version makes the archive newer than anything installed, so only the signature
        // decides.
        Folder(folder, "99.0.0.0");
        QVERIFY(QFile::remove(folder.filePath(u"Neuvo"_s)));
        // The real updater replaces the fake copy, and the owner's execute right is added so it
        // can be run.
        QVERIFY(QFile::copy(TestPath(NEUVO), folder.filePath(u"Neuvo"_s)));
        QFile::setPermissions(folder.filePath(u"Neuvo"_s),
                              QFile::permissions(folder.filePath(u"Neuvo"_s)) | QFile::ExeOwner);
        const QString archive = folder.filePath(u"str-linux.zip"_s);
        QVERIFY(Write(archive, TDBUpdate::MakeArchive(folder.path(), m_key)));
        // The test's publisher is nobody this machine trusts.
        QCOMPARE(TUpdateChecks::CheckWithUpdater(folder.path(), archive),
                 TUpdateTrust::TrustedKeys().isEmpty()
                     ? u"Program nezná žádný klíč pro ověření aktualizací, aktualizace odmítnuta."_s
                     : u"Podpis archivu neodpovídá žádnému důvěryhodnému klíči, aktualizace "
                       "odmítnuta."_s);
        // Content that is not a zip is refused with a message saying the archive cannot be opened.
        QVERIFY(Write(archive, "není zip"));
        QVERIFY(TUpdateChecks::CheckWithUpdater(folder.path(), archive).contains(u"nelze otevřít"_s));
    }

    // The version service and its archives over https only; plain http to this computer alone.
    void secureAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("secure");
        QTest::newRow("https") << u"https://verze.example.cz/update"_s << true;
        QTest::newRow("http") << u"http://verze.example.cz/update"_s << false;
        QTest::newRow("http loopback") << u"http://127.0.0.1:8080/"_s << true;
        QTest::newRow("http localhost") << u"http://localhost/"_s << true;
        QTest::newRow("http lookalike") << u"http://127.0.0.1.example.cz/"_s << false;
        QTest::newRow("ftp") << u"ftp://verze.example.cz/"_s << false;
        // The address the program uses by default must itself pass the rule.
        QTest::newRow("shipped") << NetVersion::ServiceAddress << true;
    }
    void secureAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, secure);
        QCOMPARE(NetVersion::SecureAddress(address), secure);
    }

    // The usage report: the identifier made and kept in Set.ini, every value percent-encoded, sent
    // from a thread of its own.
    void usageReport()
    {
        QTemporaryDir seat;
        // Points the program folder at a temporary seat, so the identifier's settings are written
        // there; the trailing slash is part of the folder value.
        TProgram::SetFolder(seat.path() + u'/');
        // A single supplier row supplies the comp value, with characters that must be
        // percent-encoded.
        QVERIFY(ExecSQL(u"DELETE FROM dodavatel"_s) >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO dodavatel (nazev, Ulice, obec, PSC, provozovna) VALUES "
                        "('Jídelna A&B', 'Hlavní 1', 'Brno', '60200', 1)"_s)
                == 1);
        m_http.Route(u"/update/version.php"_s, "*ok*\n");
        const qsizetype before = m_http.Requests().size();
        {
            TUsageReport report;
            report.Send(m_http.Url({}), u"/opt/velimo/Obrisk"_s, u"1.0.0.1"_s, 5000);
        }
        // Returns the identifier the report already sent, so the expected request can be built
        // from it.
        const QString identifier = TUsageReport::EnsureIdentifier();
        QCOMPARE(identifier.size(), 7);
        QCOMPARE(
            m_http.Requests().mid(before),
            QStringList{
                u"/update/version.php?a=report&product=%2Fopt%2Fvelimo%2FObrisk%7C"_s + identifier
                + u"&ver=1.0.0.1&comp=J%C3%ADdelna%20A%26B%2C%20Hlavn%C3%AD%201%2C%20Brno%2C%2060200"_s});
        // Restores the program folder so later tests do not write into the removed temporary seat.
        TProgram::SetFolder({});
    }

    // velimo update: status, publishing only a newer version unless forced, and bad usage (what
    // is published is the store's test above).
    void command()
    {
        // Runs the velimo tool's update command against the test database and returns its exit
        // code with stdout and stderr joined.
        const auto run = [this](const QStringList &arguments) {
            QProcess tool;
            tool.start(TestPath(VELIMO_TOOL),
                       QStringList{u"--dsn"_s, m_db.ConnectionString(), u"update"_s} + arguments);
            tool.waitForFinished(60000);
            return std::pair{tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()
                                                                + tool.readAllStandardError())};
        };
        auto [status, text] = run({u"status"_s});
        QVERIFY2(status == 0 && text.contains(u"Uložená verze:   žádná"_s), qPrintable(text));

        // The key pair: the private key readable by its owner only, never overwritten.
        QTemporaryDir keys, program, empty;
        std::tie(status, text) = run({u"keygen"_s, keys.path()});
        QVERIFY2(status == 0, qPrintable(text));
        const QString keyFile = keys.filePath(u"velimo-update.key"_s);
        // After clearing the user bits, only the owner's read and write may remain: no group or
        // other rights on the private key.
        QCOMPARE(QFileInfo(keyFile).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray publicKey = Read(keys.filePath(u"velimo-update.pub"_s));
        // A second keygen into the same folder fails with status 1 and leaves the existing keys.
        std::tie(status, text) = run({u"keygen"_s, keys.path()});
        QVERIFY2(status == 1 && text.contains(u"už klíče jsou"_s), qPrintable(text));

        // Publishing needs the key and a folder with the whole program; it signs the version the
        // folder's Obrisk reports, not its own.
        Folder(program, "7.1.0.3");
        // The published version must differ from the tool's own, so the stored version can only
        // come from the folder's Obrisk.
        QVERIFY(NetVersion::ProgramVersion() != u"7.1.0.3"_s);
        std::tie(status, text) = run({u"publish"_s});
        // Status 2 is given for missing arguments and other bad usage here, and 1 for refusals.
        QCOMPARE(status, 2);
        std::tie(status, text) = run({u"publish"_s, u"--key"_s, keyFile, u"--from"_s, empty.path()});
        QVERIFY2(status == 1 && text.contains(u"není program Obrisk"_s), qPrintable(text));
        // The public key file given as --key is refused as not a private key.
        std::tie(status, text)
            = run({u"publish"_s, u"--key"_s, keys.filePath(u"velimo-update.pub"_s), u"--from"_s,
                   program.path()});
        QVERIFY2(status == 1 && text.contains(u"není soukromý klíč"_s), qPrintable(text));
        // Moves Neuvo out so the folder is incomplete, then restores it after the refusal.
        QVERIFY(QFile::rename(program.filePath(u"Neuvo"_s), empty.filePath(u"Neuvo"_s)));
        std::tie(status, text)
            = run({u"publish"_s, u"--key"_s, keyFile, u"--from"_s, program.path()});
        QVERIFY2(status == 1 && text.contains(u"chybí soubor Neuvo programu"_s), qPrintable(text));
        QVERIFY(QFile::rename(empty.filePath(u"Neuvo"_s), program.filePath(u"Neuvo"_s)));
        QCOMPARE(TDBUpdate().StoredVersion(3), QString());
        std::tie(status, text) = run({u"publish"_s, u"--key"_s, keyFile, u"--from"_s, program.path()});
        QVERIFY2(status == 0 && text.contains(u"Verze 7.1.0.3 je uložena"_s), qPrintable(text));
        QCOMPARE(TDBUpdate().StoredVersion(3), u"7.1.0.3"_s);
        // What was stored verifies against the public key, as a seat checks it.
        QTemporaryDir fetched;
        TNeuvoArchive archive(TDBUpdate().FetchArchive(fetched.path(), 3),
                              {{publicKey}, u"str-linux"_s, u"0.0.0.1"_s, {}});
        QVERIFY2(archive.Verify(), qPrintable(archive.Error()));
        // The signer must be the fingerprint of the generated public key.
        QCOMPARE(archive.SignedBy(), TUpdateTrust::Fingerprint(publicKey));
        QCOMPARE(archive.Version(), u"7.1.0.3"_s);
#ifdef OBRISK
        // The program itself answers as publishing and the updater ask it.
        QCOMPARE(TUpdateTrust::AskProgramVersion(TestPath(OBRISK)), NetVersion::ProgramVersion());
#endif
        // Publishing the same version again is refused as not newer; --force stores it anyway.
        std::tie(status, text) = run({u"publish"_s, u"--key"_s, keyFile, u"--from"_s, program.path()});
        QVERIFY2(status == 1 && text.contains(u"není starší"_s), qPrintable(text));
        std::tie(status, text)
            = run({u"publish"_s, u"--key"_s, keyFile, u"--from"_s, program.path(), u"--force"_s});
        QVERIFY2(status == 0, qPrintable(text));
        // The stored version is the published program's, newer than this velimo.
        std::tie(status, text) = run({u"status"_s});
        QVERIFY2(status == 0 && text.contains(u"Uložená verze:   7.1.0.3"_s)
                     && text.contains(u"Uložená je novější: ano"_s),
                 qPrintable(text));
        // No subcommand, or --force with status, is bad usage and exits with 2.
        std::tie(status, text) = run({});
        QCOMPARE(status, 2);
        std::tie(status, text) = run({u"status"_s, u"--force"_s});
        QCOMPARE(status, 2);
    }

private:
    // The test database, opened in initTestCase and shared by every test and by the velimo tool
    // through its connection string.
    TProgramDatabase m_db{u"dbupdate"_s};
    TLocalHttpServer m_http;
    // One "archive=content" entry per updater start requested through Context.
    QStringList m_started;
    QByteArray m_key; // the publisher's private key
    QByteArray m_public;
};

// Creates the Qt application the tests need and runs every private slot in declaration order.
QTEST_MAIN(TstDbUpdate)
#include "tst_dbupdate.moc"
