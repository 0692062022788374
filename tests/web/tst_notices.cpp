#include "TProgramDatabase.h"
#include "TestPaths.h"
#include "base/TCanteenClock.h"
#include "base/TWebCredentials.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "data/TTransaction.h"
#include "ledger/TLedger.h"
#include "orders/TDayClosing.h"
#include "parents/TNoticeSpool.h"
#include "parents/TParentAccounts.h"
#include "web/TNoticeDelivery.h"
#include "web/TWebApp.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The parents' notices: written with the payment, the balance's fall (once per fall) and the
// closed day that cause them, and delivered by `velimo notify send` through a real SMTP server
// (aiosmtpd on a loopback port, STARTTLS with a certificate made for the test, a log-in): the
// messages read back, an address refused for good, the server stopped mid-run and back, two
// runs at once.
class TstNotices : public QObject
{
    Q_OBJECT

private:
    TProgramDatabase m_db{u"notices"_s};
    QTemporaryDir m_dir;
    QString m_mail; // the folder the server writes messages into
    quint16 m_smtpPort = 0;
    std::unique_ptr<QProcess> m_smtp;
    int m_parent = 0;

    static bool Run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool ok = process.waitForFinished(60000) && process.exitCode() == 0;
        if (!ok)
            qWarning("%s", process.readAll().constData());
        return ok;
    }

    bool StartSmtp()
    {
        m_smtp = std::make_unique<QProcess>();
        m_smtp->setProcessChannelMode(QProcess::MergedChannels);
        m_smtp->start(u"/usr/bin/python3"_s,
                      {TestPath(SRCDIR) + u"smtp_server.py"_s, QString::number(m_smtpPort),
                       m_dir.filePath(u"cert.pem"_s), m_dir.filePath(u"key.pem"_s), m_mail,
                       u"jidelna"_s, u"tajne-smtp"_s});
        QByteArray said;
        for (int i = 0; i < 200 && !said.contains("ready"); ++i) {
            m_smtp->waitForReadyRead(100);
            said += m_smtp->readAll();
            if (m_smtp->state() == QProcess::NotRunning)
                break;
        }
        if (!said.contains("ready"))
            qWarning("smtp: %s", said.constData());
        return said.contains("ready");
    }

    void StopSmtp()
    {
        if (m_smtp && m_smtp->state() != QProcess::NotRunning) {
            m_smtp->kill();
            m_smtp->waitForFinished(10000);
        }
    }

    // The messages the server received, as written.
    QList<QByteArray> Received() const
    {
        QList<QByteArray> messages;
        const QStringList names
            = QDir(m_mail).entryList({u"*.eml"_s}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            QFile file(QDir(m_mail).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                messages.append(file.readAll());
        }
        return messages;
    }

    void ForgetReceived() const
    {
        for (const QString &name : QDir(m_mail).entryList({u"*.eml"_s}, QDir::Files))
            QFile::remove(QDir(m_mail).filePath(name));
    }

    static QString Header(const QByteArray &message, const QByteArray &name)
    {
        const QByteArray head = message.left(message.indexOf("\r\n\r\n"));
        // Folded lines joined as a reader joins them.
        const QByteArray unfolded = QByteArray(head).replace("\r\n ", " ");
        for (const QByteArray &line : unfolded.split('\n')) {
            if (line.startsWith(name + ": "))
                return QString::fromUtf8(line.mid(name.size() + 2).trimmed());
        }
        return {};
    }

    // RFC 2047 words decoded as a mail reader decodes them.
    static QString Decoded(const QString &header)
    {
        static const QRegularExpression word(u"=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]+)\\?="_s);
        QByteArray bytes;
        QRegularExpressionMatchIterator it = word.globalMatch(header);
        if (!it.hasNext())
            return header;
        QString out;
        qsizetype at = 0;
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString between = header.mid(at, m.capturedStart() - at);
            if (!between.trimmed().isEmpty()) {
                out += QString::fromUtf8(bytes) + between;
                bytes.clear();
            }
            bytes += QByteArray::fromBase64(m.captured(1).toLatin1());
            at = m.capturedEnd();
        }
        return out + QString::fromUtf8(bytes) + header.mid(at);
    }

    static QString Body(const QByteArray &message)
    {
        QByteArray body = message.mid(message.indexOf("\r\n\r\n") + 4);
        body.replace("=\r\n", "");
        QByteArray decoded;
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (body.at(i) == '=' && i + 2 < body.size()) {
                decoded += char(body.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            } else {
                decoded += body.at(i);
            }
        }
        return QString::fromUtf8(decoded);
    }

    TNoticeDelivery::TSettings Settings()
    {
        QString problem;
        const auto settings = TNoticeDelivery::Read(m_dir.filePath(u"heslo"_s),
                                                    m_dir.filePath(u"cert.pem"_s), &problem);
        if (!settings)
            qWarning("%s", qPrintable(problem));
        return settings.value_or(TNoticeDelivery::TSettings{});
    }

    static QString Rows(const QString &where)
    {
        return TSQLFuncions().FirstText(
            u"SELECT IFNULL(GROUP_CONCAT(CONCAT(Druh, '>', Adresa, ':', Stav) ORDER BY "
            "Oznameni_Id), '') FROM weboznameni WHERE "_s
            + where);
    }

    static bool Post(qint64 boarder, qint64 hellers, const QDate &date = QDate(2026, 12, 7))
    {
        TTransaction transaction;
        TLedgerEntry entry;
        entry.boarderId = boarder;
        entry.hellers = hellers;
        entry.date = date;
        entry.methodId = 2;
        entry.kindId = 1;
        entry.source = TLedgerSource::BankItem;
        TLedger ledger;
        return transaction.Active() && ledger.Post(QList<TLedgerEntry>{entry})
               && transaction.Commit();
    }

    // A request to the web as a browser sends it from the site's own form (unless `crossSite`).
    static TWebApp::TResponse Call(TWebApp &app, const QByteArray &method, const QString &path,
                                   const QList<std::pair<QString, QString>> &form,
                                   const QByteArray &session = {}, bool crossSite = false)
    {
        TWebApp::TRequest request;
        request.method = method;
        const qsizetype question = path.indexOf(u'?');
        request.path = path.left(question);
        if (question >= 0)
            request.query = QUrlQuery(path.mid(question + 1));
        const QByteArray formToken(64, 'f');
        if (!crossSite)
            request.cookies.insert(TWebApp::LoginCookieName, formToken);
        if (!session.isEmpty())
            request.cookies.insert(TWebApp::CookieName, session);
        request.form.addQueryItem(u"csrf"_s, QString::fromLatin1(formToken));
        for (const auto &[field, value] : form)
            request.form.addQueryItem(field, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        request.address = u"127.0.0.1"_s;
        return app.Handle(request);
    }

    // The session cookie of a good log-in; empty when refused.
    static QByteArray LogIn(TWebApp &app, const QString &email, const QString &password)
    {
        const TWebApp::TResponse response = Call(app, "POST", u"/prihlaseni"_s,
                                                 {{u"jmeno"_s, email}, {u"heslo"_s, password}});
        for (const auto &[name, value] : response.headers)
            if (name == "Set-Cookie" && value.startsWith("velimo="))
                return value.mid(7, 64);
        return QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_mail = m_dir.filePath(u"posta"_s);
        QVERIFY(QDir().mkpath(m_mail));
        // A certificate for the loopback address, made now, which the sender is told to trust.
        QVERIFY(Run(u"openssl"_s,
                    {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s,
                     u"1"_s, u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s,
                     u"subjectAltName=IP:127.0.0.1"_s, u"-keyout"_s, m_dir.filePath(u"key.pem"_s),
                     u"-out"_s, m_dir.filePath(u"cert.pem"_s)}));
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            m_smtpPort = probe.serverPort();
        }
        QVERIFY(StartSmtp());
        QFile password(m_dir.filePath(u"heslo"_s));
        QVERIFY(password.open(QIODevice::WriteOnly));
        password.write("tajne-smtp\n");
        password.close();
        QVERIFY(password.setPermissions(QFile::ReadOwner | QFile::WriteOwner));

        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(EnsureSharedSettingsRow());
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) "
                "VALUES (1, 'Oběd', 'Oběd', 1, 1)"_s,
                u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM) VALUES "
                "(1, 'Žáci', 5, 0)"_s,
                u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, "
                "DruhPlatbyKonto) VALUES (1, 'Stravné', 1, 1)"_s,
                u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, "
                "PocetKusuDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2026-01-01', 1, 5, "
                "40, 80)"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, "
                "defaultVydejna) VALUES (21, 'Šťastná', 'Žofie', 1), (22, 'Bez', 'Rodičů', 1)"_s,
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id) VALUES "
                "(21, '2026-01-01', 1), (22, '2026-01-01', 1)"_s,
                u"INSERT INTO dodavatel (nazev, cislo_uctu, kod_banky, provozovna) VALUES "
                "('Školní jídelna Lipová', '19-2000145399', '0800', 1)"_s,
                u"UPDATE tnastaveni SET PostaServer = '127.0.0.1', PostaPort = %1, "
                "PostaUzivatel = 'jidelna', PostaOdesilatel = 'jidelna@example.cz', "
                "WebAdresa = 'https://obedy.example.cz/'"_s.arg(m_smtpPort)})
            >= 0);
        // The Šťastní (verified, threshold 100 Kč), an address not yet verified, and one that
        // takes no payment notices.
        const auto account = [](const QString &email, bool verified, bool payments) {
            const TParentAccounts::TAdded added = TParentAccounts::Add(email, {});
            return added.ok && TParentAccounts::Link(added.id, 21)
                           && ExecSQLFmt(u"UPDATE webrodice SET Overeno = %1:d, OdberPlatby = %2:d "
                                         "WHERE Rodic_Id = %0:d"_s,
                                         {added.id, verified ? 1 : 0, payments ? 1 : 0})
                                  >= 0
                       ? added.id
                       : 0;
        };
        m_parent = account(u"stastni@example.cz"_s, true, true);
        QVERIFY(m_parent > 0);
        QVERIFY(account(u"neovereni@example.cz"_s, false, true) > 0);
        QVERIFY(account(u"bezplateb@example.cz"_s, true, false) > 0);
    }

    void cleanupTestCase()
    {
        StopSmtp();
        TDbConnection::SetProgram(nullptr);
    }

    void init()
    {
        QVERIFY(ExecSQL(u"DELETE FROM weboznameni"_s) >= 0);
        ForgetReceived();
    }

    // A payment written through the ledger brings its notice in the same transaction: to the
    // verified addresses that take the kind, none for a boarder nobody sees, and none when the
    // payment's transaction is rolled back.
    void paymentWritesItsNotice()
    {
        QVERIFY(Post(21, 50000));
        QCOMPARE(Rows(u"Druh = 1"_s), u"1>stastni@example.cz:0"_s);
        QVERIFY(Post(22, 50000));
        QCOMPARE(Rows(u"Stravnik_Id = 22"_s), QString());
        {
            TTransaction transaction;
            TLedgerEntry entry;
            entry.boarderId = 21;
            entry.hellers = 100;
            entry.date = QDate(2026, 12, 7);
            entry.methodId = 2;
            entry.kindId = 1;
            entry.source = TLedgerSource::BankItem;
            QVERIFY(TLedger().Post(QList<TLedgerEntry>{entry}));
            transaction.Rollback();
        }
        QCOMPARE(Rows(u"Druh = 1"_s), u"1>stastni@example.cz:0"_s);
    }

    // The balance falling below the threshold is told once per fall, to each account that
    // takes it; back above, the next fall is told again.
    void lowBalanceOncePerFall()
    {
        QVERIFY(ExecSQL(u"DELETE FROM tplatby WHERE Stravnik_Id = 21"_s) >= 0);
        QVERIFY(ExecSQL(u"UPDATE webrodicedeti SET PodMezi = 0"_s) >= 0);
        QVERIFY(Post(21, 15000)); // 150 Kč: above 100
        QCOMPARE(Rows(u"Druh = 2"_s), QString());
        QVERIFY(Post(21, -6000)); // 90 Kč
        QCOMPARE(Rows(u"Druh = 2"_s), u"2>stastni@example.cz:0,2>bezplateb@example.cz:0"_s);
        QVERIFY(Post(21, -1000)); // 80 Kč: still the same fall
        QCOMPARE(Rows(u"Druh = 2"_s).count(u','), 1);
        QVERIFY(Post(21, 5000)); // 130 Kč: armed again
        QVERIFY(Post(21, -5000));
        QCOMPARE(Rows(u"Druh = 2"_s).count(u','), 3);
        QVERIFY(TSQLFuncions().FirstText(u"SELECT Telo FROM weboznameni WHERE Druh = 2 LIMIT 1"_s)
                    .contains(u"klesl na 90,00 Kč, pod vámi nastavenou hranici 100,00 Kč"_s));
    }

    // Closing a day cancels its orders and tells the parents, in the closing's transaction.
    void closedDayTellsTheCancelledOrders()
    {
        QVERIFY(ExecSQL(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu, VydanoKusu, "
                        "Vydejna_Id) VALUES (21, '2026-12-18', 1, 1, 0, 1), "
                        "(22, '2026-12-18', 1, 1, 0, 1)"_s)
                >= 0);
        const TDayClosing::TResult closed = TDayClosing(m_db.MainSetFile())
                                                .Close(QDate(2026, 12, 18), QDate(2026, 12, 18),
                                                       u"havárie vody"_s, u"test"_s, true);
        QVERIFY2(closed.ok, qPrintable(closed.message));
        QCOMPARE(Rows(u"Druh = 3"_s), u"3>stastni@example.cz:0,3>bezplateb@example.cz:0"_s);
        QVERIFY(TSQLFuncions().FirstText(u"SELECT Telo FROM weboznameni WHERE Druh = 3 LIMIT 1"_s)
                    .contains(u"(havárie vody)"_s));
    }

    // Delivered through the server with TLS and the log-in: Czech subject and body as a reader
    // sees them, the canteen's name, the kind's unsubscribe link; a refused address is marked
    // and never tried again.
    void deliveredAndReadBack()
    {
        QVERIFY(Post(21, 12345));
        QVERIFY(ExecSQLFmt(u"UPDATE webrodice SET Email = 'odmitnuto@example.cz' WHERE Email = "
                           "'bezplateb@example.cz'"_s,
                           {})
                >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO weboznameni (Rodic_Id, Stravnik_Id, Druh, Adresa, Predmet, "
                        "Telo, Dalsi, Vznik) VALUES (1, 21, 2, 'odmitnuto@example.cz', 'x', 'x', 0, "
                        "UNIX_TIMESTAMP() * 1000)"_s)
                >= 0);
        const TNoticeDelivery::TRun run
            = TNoticeDelivery::Deliver(Settings(), TCanteenClock::Now());
        QVERIFY2(run.ok, qPrintable(run.error));
        QCOMPARE(run.sent, 1);
        QCOMPARE(run.refused, 1);
        const QList<QByteArray> messages = Received();
        QCOMPARE(messages.size(), 1);
        const QByteArray &mail = messages.first();
        QCOMPARE(Header(mail, "X-Obalka-Pro"), u"stastni@example.cz"_s);
        QCOMPARE(Decoded(Header(mail, "Subject")), u"Přijatá platba: Žofie Šťastná – 123,45 Kč"_s);
        QVERIFY(Header(mail, "Subject").startsWith(u"=?UTF-8?B?"_s));
        QCOMPARE(Decoded(Header(mail, "From")), u"Školní jídelna Lipová <jidelna@example.cz>"_s);
        QCOMPARE(Header(mail, "Content-Transfer-Encoding"), u"quoted-printable"_s);
        QCOMPARE(Header(mail, "Content-Type"), u"text/plain; charset=UTF-8"_s);
        const QString unsubscribe = Header(mail, "List-Unsubscribe");
        QVERIFY2(QRegularExpression(u"^<https://obedy.example.cz/odber\\?u=%1&d=1&k=[0-9a-f]{64}>$"_s.arg(
                                        m_parent))
                     .match(unsubscribe)
                     .hasMatch(),
                 qPrintable(unsubscribe));
        const QString body = Body(mail);
        QVERIFY2(body.contains(u"na konto strávníka Žofie Šťastná jsme 7.12.2026 přijali platbu "
                               "123,45 Kč."_s),
                 qPrintable(body));
        QVERIFY(body.contains(u"Školní jídelna Lipová"_s));
        QVERIFY(body.contains(u"(přijaté platby) už nechcete dostávat"_s));
        // Quoted-printable lines of at most 76 characters and their CR LF.
        for (const QByteArray &line : mail.mid(mail.indexOf("\r\n\r\n") + 4).split('\n'))
            QVERIFY2(line.size() <= 77, line.constData());
        QCOMPARE(Rows(u"Adresa = 'odmitnuto@example.cz'"_s), u"2>odmitnuto@example.cz:2"_s);
        QVERIFY(TSQLFuncions().FirstText(u"SELECT Chyba FROM weboznameni WHERE Stav = 2"_s)
                    .contains(u"550"_s));
        // Nothing is tried again.
        const TNoticeDelivery::TRun again
            = TNoticeDelivery::Deliver(Settings(), TCanteenClock::Now());
        QCOMPARE(again.sent + again.refused, 0);
        QCOMPARE(Received().size(), 1);
        QVERIFY(ExecSQL(u"UPDATE webrodice SET Email = 'bezplateb@example.cz' WHERE Email = "
                        "'odmitnuto@example.cz'"_s)
                >= 0);

        // The link asks first; its button ends the payment notices of this account only, and a
        // link with another key ends nothing.
        TWebApp::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        TWebApp app(context);
        const QUrl link(unsubscribe.mid(1, unsubscribe.size() - 2));
        TWebApp::TRequest request;
        request.method = "GET";
        request.path = link.path();
        request.query = QUrlQuery(link);
        QCOMPARE(app.Handle(request).status, 200);
        QCOMPARE(TSQLFuncions().FirstText(FormatSql(
                     u"SELECT OdberPlatby FROM webrodice WHERE Rodic_Id = %0:d"_s, {m_parent})),
                 u"1"_s);
        request.method = "POST";
        request.form = QUrlQuery(link);
        request.form.removeQueryItem(u"k"_s);
        request.form.addQueryItem(u"k"_s, QString(64, u'0'));
        QCOMPARE(app.Handle(request).status, 404);
        request.form = QUrlQuery(link);
        QCOMPARE(app.Handle(request).status, 200);
        QCOMPARE(TSQLFuncions().FirstText(FormatSql(
                     u"SELECT OdberPlatby FROM webrodice WHERE Rodic_Id = %0:d"_s, {m_parent})),
                 u"0"_s);
        QVERIFY(Post(21, 100));
        QCOMPARE(Rows(u"Druh = 1 AND Stav = 0"_s), QString());
        QCOMPARE(ExecSQLFmt(u"UPDATE webrodice SET OdberPlatby = 1 WHERE Rodic_Id = %0:d"_s,
                            {m_parent}),
                 1);
    }

    // `velimo config check`'s try of the server: TLS and the log-in without sending; a wrong
    // password or an authority not trusted fails.
    void serverCheck()
    {
        const TNoticeDelivery::TSettings settings = Settings();
        QVERIFY(MailSender::Check(settings.server, settings.sender).sent);
        MailSender::TServer wrong = settings.server;
        wrong.password = u"spatne"_s;
        QVERIFY(!MailSender::Check(wrong, settings.sender).sent);
        MailSender::TServer untrusted = settings.server;
        untrusted.caFile.clear();
        const MailSender::TResult refused = MailSender::Check(untrusted, settings.sender);
        QVERIFY(!refused.sent);
        QVERIFY(!refused.refused);
        QCOMPARE(Received().size(), 0);
    }

    // The server stopped while notices wait: nothing is lost, the run waits its pause, and once
    // the server is back each is sent once.
    void serverDownThenBack()
    {
        for (int i = 0; i < 3; ++i)
            QVERIFY(Post(21, 1000 + i));
        StopSmtp();
        QDateTime now = TCanteenClock::Now();
        TNoticeDelivery::TRun run = TNoticeDelivery::Deliver(Settings(), now);
        QVERIFY(run.ok);
        QCOMPARE(run.sent, 0);
        QCOMPARE(run.deferred, 1);
        QCOMPARE(Rows(u"Stav = 0"_s).count(u':'), 3);
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT MAX(Pokusu) FROM weboznameni"_s), u"1"_s);
        QVERIFY(StartSmtp());
        // Within the pause the row that failed waits; the others go.
        run = TNoticeDelivery::Deliver(Settings(), now.addSecs(10));
        QCOMPARE(run.sent, 2);
        run = TNoticeDelivery::Deliver(Settings(), now.addSecs(TNoticeDelivery::PauseSeconds(1) + 1));
        QCOMPARE(run.sent, 1);
        QCOMPARE(Received().size(), 3);
        QCOMPARE(Rows(u"Stav <> 1"_s), QString());
    }

    // "Zapomenuté heslo": the same answer for an address with and without an account, a
    // second request within the wait refused; the e-mail's link sets the password once, ends
    // every session of the account, and never works twice; the stored link is blanked once sent.
    void forgottenPassword()
    {
        QVERIFY(ExecSQL(u"DELETE FROM webomezeni"_s) >= 0);
        QDateTime now = TCanteenClock::Now();
        TWebApp::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.clock = [&now] { return now; };
        TWebApp app(context);
        const auto call = [&app](const QByteArray &method, const QString &path,
                                 const QList<std::pair<QString, QString>> &form,
                                 const QByteArray &session = {}) {
            return Call(app, method, path, form, session);
        };
        QCOMPARE(ExecSQLFmt(u"UPDATE webrodice SET Heslo = '%0:s' WHERE Rodic_Id = %1:d"_s,
                            {TWebCredentials::Hash(u"puvodni-heslo"_s), m_parent}),
                 1);
        const auto logIn = [&](const QString &password) {
            return LogIn(app, u"stastni@example.cz"_s, password);
        };
        const QByteArray before = logIn(u"puvodni-heslo"_s);
        QVERIFY(!before.isEmpty());

        QVERIFY(QString::fromUtf8(call("GET", u"/prihlaseni"_s, {}).body)
                    .contains(u"href=\"/prihlaseni/zapomenute\">Zapomenuté heslo"_s));
        const TWebApp::TResponse known
            = call("POST", u"/prihlaseni/zapomenute"_s, {{u"email"_s, u"Stastni@Example.cz"_s}});
        const TWebApp::TResponse unknown
            = call("POST", u"/prihlaseni/zapomenute"_s, {{u"email"_s, u"nikdo@example.cz"_s}});
        QCOMPARE(known.status, 200);
        QCOMPARE(unknown.status, 200);
        const auto answer = [](const TWebApp::TResponse &response) {
            const QString page = QString::fromUtf8(response.body);
            return page.mid(page.indexOf(u"role=\"status\">"_s)).section(u"</p>"_s, 0, 0)
                .remove(QRegularExpression(u"\\S+@example\\.cz"_s));
        };
        QVERIFY(answer(known).contains(u"poslali jsme na ni odkaz"_s));
        QCOMPARE(answer(known), answer(unknown));
        // Asked again at once: refused, for the account and for an address without one alike.
        QCOMPARE(call("POST", u"/prihlaseni/zapomenute"_s, {{u"email"_s, u"stastni@example.cz"_s}})
                     .status,
                 429);
        QCOMPARE(call("POST", u"/prihlaseni/zapomenute"_s, {{u"email"_s, u"nikdo@example.cz"_s}})
                     .status,
                 429);
        QCOMPARE(Rows(u"Druh = 4"_s), u"4>stastni@example.cz:0"_s);

        const TNoticeDelivery::TRun run = TNoticeDelivery::Deliver(Settings(), TCanteenClock::Now());
        QCOMPARE(run.sent, 1);
        const QList<QByteArray> messages = Received();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(Decoded(Header(messages.first(), "Subject")), u"Nastavení nového hesla"_s);
        QVERIFY(Header(messages.first(), "List-Unsubscribe").isEmpty());
        const QRegularExpressionMatch link
            = QRegularExpression(u"https://obedy\\.example\\.cz(/prihlaseni/obnova\\?t=[0-9a-f]{64})"_s)
                  .match(Body(messages.first()));
        QVERIFY2(link.hasMatch(), qPrintable(Body(messages.first())));
        const QString token = link.captured(1).section(u'=', 1);
        // Only the token's hash stays: the sent text is blanked, the table holds no token.
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT Telo FROM weboznameni WHERE Druh = 4"_s),
                 QString());
        QCOMPARE(TSQLFuncions().FirstText(
                     FormatSql(u"SELECT COUNT(*) FROM webtokeny WHERE Klic = '%0:s'"_s, {token})),
                 u"0"_s);

        QCOMPARE(call("GET", link.captured(1), {}).status, 200);
        const QList<std::pair<QString, QString>> form{
            {u"t"_s, token}, {u"nove"_s, u"nove-heslo-rodice"_s}, {u"nove2"_s, u"nove-heslo-rodice"_s}};
        TWebApp::TResponse used = call("POST", u"/prihlaseni/obnova"_s, form);
        QCOMPARE(used.status, 200);
        QVERIFY(QString::fromUtf8(used.body).contains(u"Heslo bylo nastaveno"_s));
        QCOMPARE(call("GET", u"/mesic"_s, {}, before).status, 303); // the old session is gone
        QVERIFY(!logIn(u"nove-heslo-rodice"_s).isEmpty());
        // Never twice, and not after its 30 minutes either.
        QCOMPARE(call("POST", u"/prihlaseni/obnova"_s, form).status, 410);
        QCOMPARE(call("GET", link.captured(1), {}).status, 410);
        now = now.addSecs(60);
        QCOMPARE(call("POST", u"/prihlaseni/zapomenute"_s, {{u"email"_s, u"stastni@example.cz"_s}})
                     .status,
                 200);
        const QString second = TSQLFuncions().FirstText(
            u"SELECT Telo FROM weboznameni WHERE Druh = 4 AND Stav = 0"_s);
        const QString late = QRegularExpression(u"obnova\\?t=([0-9a-f]{64})"_s).match(second).captured(1);
        QVERIFY(!late.isEmpty());
        now = now.addSecs(31 * 60);
        QCOMPARE(call("POST", u"/prihlaseni/obnova"_s,
                      {{u"t"_s, late}, {u"nove"_s, u"jeste-jine-heslo"_s},
                       {u"nove2"_s, u"jeste-jine-heslo"_s}})
                     .status,
                 410);
        // Its e-mail, waiting past the link's life, is never sent.
        const TNoticeDelivery::TRun expired = TNoticeDelivery::Deliver(Settings(), now);
        QCOMPARE(expired.sent, 0);
        QCOMPARE(Received().size(), 1);
    }

    // A new account, made at the desk (no password) or by `web-account add` (a password),
    // gets its link to verify the address through the real server; the link is single-use, of
    // its own purpose, and only a verified address is told of payments.
    void newAccountVerifiesItsAddress()
    {
        QVERIFY(ExecSQL(u"DELETE FROM webomezeni"_s) >= 0);
        QDateTime now = TCanteenClock::Now();
        TWebApp::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.clock = [&now] { return now; };
        TWebApp app(context);
        const TParentAccounts::TAdded desk
            = TParentAccounts::LinkEmail(21, u"Z-Kancelare@example.cz"_s);
        QVERIFY(desk.ok && desk.created);
        const TParentAccounts::TAdded command = TParentAccounts::Add(
            u"z-prikazu@example.cz"_s, TWebCredentials::Hash(u"heslo-z-prikazu"_s));
        QVERIFY(command.ok && command.created);
        QVERIFY(TParentAccounts::Link(command.id, 21));
        // An address that has its account is not asked again.
        QVERIFY(!TParentAccounts::LinkEmail(22, u"z-kancelare@example.cz"_s).created);
        QCOMPARE(Rows(u"Druh = 5"_s), u"5>z-kancelare@example.cz:0,5>z-prikazu@example.cz:0"_s);
        // Unverified: a payment tells neither of them.
        QVERIFY(Post(21, 50000));
        QVERIFY(!Rows(u"Druh = 1"_s).contains(u"z-"_s));
        QVERIFY(ExecSQL(u"DELETE FROM weboznameni WHERE Druh = 1"_s) >= 0);

        const TNoticeDelivery::TRun run = TNoticeDelivery::Deliver(Settings(), TCanteenClock::Now());
        QCOMPARE(run.sent, 2);
        QMap<QString, QString> links; // address: path of its link
        for (const QByteArray &message : Received()) {
            QCOMPARE(Decoded(Header(message, "Subject")), u"Ověření e-mailové adresy"_s);
            const QRegularExpressionMatch link
                = QRegularExpression(u"https://obedy\\.example\\.cz(/prihlaseni/overeni\\?t=[0-9a-f]{64})"_s)
                      .match(Body(message));
            QVERIFY2(link.hasMatch(), qPrintable(Body(message)));
            links.insert(Header(message, "To").remove(u'<').remove(u'>').section(u' ', -1),
                         link.captured(1));
        }
        QCOMPARE(links.keys(), (QStringList{u"z-kancelare@example.cz"_s, u"z-prikazu@example.cz"_s}));
        // The sent text is blanked: the database keeps the token's hash alone.
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT GROUP_CONCAT(Telo) FROM weboznameni WHERE Druh = 5"_s),
                 u","_s);
        const QString deskLink = links.value(u"z-kancelare@example.cz"_s);
        const QString deskToken = deskLink.section(u'=', 1);
        QCOMPARE(TSQLFuncions().FirstText(FormatSql(
                     u"SELECT COUNT(*) FROM webtokeny WHERE Klic = '%0:s'"_s, {deskToken})),
                 u"0"_s);
        // A verification link sets no password through the reset page.
        QCOMPARE(Call(app, "GET", u"/prihlaseni/obnova?t="_s + deskToken, {}).status, 410);

        // The desk's account chooses its password on the page; opening the link alone verifies
        // nothing, nor does a post from another site or with passwords that differ.
        const TWebApp::TResponse page = Call(app, "GET", deskLink, {});
        QCOMPARE(page.status, 200);
        QVERIFY(QString::fromUtf8(page.body).contains(u"Heslo k účtu"_s));
        const auto post = [&](const QString &token, const QString &password, const QString &again,
                              bool crossSite = false) {
            return Call(app, "POST", u"/prihlaseni/overeni"_s,
                        {{u"t"_s, token}, {u"nove"_s, password}, {u"nove2"_s, again}}, {}, crossSite);
        };
        QCOMPARE(post(deskToken, u"heslo-rodice-1"_s, u"heslo-rodice-1"_s, true).status, 403);
        QCOMPARE(post(deskToken, u"heslo-rodice-1"_s, u"heslo-rodice-2"_s).status, 400);
        const QString verified = u"SELECT Overeno FROM webrodice WHERE Rodic_Id = %0:d"_s;
        QCOMPARE(TSQLFuncions().FirstText(FormatSql(verified, {desk.id})), u"0"_s);
        const TWebApp::TResponse done = post(deskToken, u"heslo-rodice-1"_s, u"heslo-rodice-1"_s);
        QCOMPARE(done.status, 200);
        QVERIFY(QString::fromUtf8(done.body).contains(u"Adresa byla ověřena a heslo nastaveno"_s));
        QCOMPARE(TSQLFuncions().FirstText(FormatSql(verified, {desk.id})), u"1"_s);
        QVERIFY(!LogIn(app, u"z-kancelare@example.cz"_s, u"heslo-rodice-1"_s).isEmpty());
        // Once only.
        QCOMPARE(post(deskToken, u"jine-heslo-rodice"_s, u"jine-heslo-rodice"_s).status, 410);
        QCOMPARE(Call(app, "GET", deskLink, {}).status, 410);
        QVERIFY(!LogIn(app, u"z-kancelare@example.cz"_s, u"heslo-rodice-1"_s).isEmpty());

        // The command's account keeps its password: the page only confirms the address.
        const QString commandLink = links.value(u"z-prikazu@example.cz"_s);
        const TWebApp::TResponse confirm = Call(app, "GET", commandLink, {});
        QCOMPARE(confirm.status, 200);
        QVERIFY(!QString::fromUtf8(confirm.body).contains(u"Heslo k účtu"_s));
        // Past its seven days the link is dead.
        now = now.addDays(8);
        QCOMPARE(Call(app, "POST", u"/prihlaseni/overeni"_s, {{u"t"_s, commandLink.section(u'=', 1)}})
                     .status,
                 410);
        now = now.addDays(-8);
        QCOMPARE(Call(app, "POST", u"/prihlaseni/overeni"_s, {{u"t"_s, commandLink.section(u'=', 1)}})
                     .status,
                 200);
        QCOMPARE(TSQLFuncions().FirstText(FormatSql(verified, {command.id})), u"1"_s);
        QVERIFY(!LogIn(app, u"z-prikazu@example.cz"_s, u"heslo-z-prikazu"_s).isEmpty());

        // Verified now: both are told of the next payment.
        QVERIFY(Post(21, 10000));
        QVERIFY(Rows(u"Druh = 1"_s).contains(u"1>z-kancelare@example.cz:0"_s));
        QVERIFY(Rows(u"Druh = 1"_s).contains(u"1>z-prikazu@example.cz:0"_s));
        // The other tests know three accounts.
        const QString ids = u"(%1, %2)"_s.arg(desk.id).arg(command.id);
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM webrodicedeti WHERE Rodic_Id IN "_s + ids,
                                      u"DELETE FROM webrodice WHERE Rodic_Id IN "_s + ids})
                >= 0);
    }

    // Two `velimo notify send` at the same moment: every message goes once.
    void twoRunsAtOnce()
    {
        for (int i = 0; i < 12; ++i)
            QVERIFY(Post(21, 100 + i));
        const QStringList arguments{u"--dsn"_s, m_db.ConnectionString(), u"notify"_s, u"send"_s,
                                    u"--password-file"_s, m_dir.filePath(u"heslo"_s),
                                    u"--ca-file"_s, m_dir.filePath(u"cert.pem"_s)};
        QProcess first;
        QProcess second;
        first.start(TestPath(VELIMO_TOOL), arguments);
        second.start(TestPath(VELIMO_TOOL), arguments);
        QVERIFY(first.waitForFinished(120000) && second.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        const QList<QByteArray> messages = Received();
        QCOMPARE(messages.size(), 12);
        QSet<QString> ids;
        for (const QByteArray &mail : messages)
            ids.insert(Header(mail, "Message-ID"));
        QCOMPARE(ids.size(), 12);
        QCOMPARE(Rows(u"Stav <> 1"_s), QString());
        // A run with nothing to do, and the list, say so.
        QProcess list;
        list.start(TestPath(VELIMO_TOOL),
                   {u"--dsn"_s, m_db.ConnectionString(), u"notify"_s, u"list"_s});
        QVERIFY(list.waitForFinished(60000));
        QVERIFY(QString::fromUtf8(list.readAllStandardOutput()).contains(u"Žádné oznámení nečeká."_s));
    }
};

QTEST_GUILESS_MAIN(TstNotices)
#include "tst_notices.moc"
