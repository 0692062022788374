#include "InvoiceFixture.h"
#include "TProgramDatabase.h"
#include "base/DataFileRoutines.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TTransaction.h"
#include "data/TMoneyLog.h"
#include "data/TSQLFuncions.h"
#include "invoices/TFakturace.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;
using namespace InvoiceFixture;

// The invoice store: numbers shared by the seats, issuing with stored lines, one invoice of a
// payer per period, posting, cancelling, crediting and deleting.
class TstFakturace : public QObject
{
    Q_OBJECT

private:
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    QString LocalSet(const QString &name = u"LocalSet.dat"_s) const { return m_dir.filePath(name); }
    TFakturace Store(const QString &mainSet = {}) const
    {
        return TFakturace(mainSet.isEmpty() ? m_db.MainSetFile() : mainSet, LocalSet());
    }

    // A valid invoice of the payer for March 2026, numbered from the counter.
    static TFakturace::TFaktura Invoice(int payer = kSchool, int category = 0)
    {
        TFakturace::TFaktura f;
        f.vystavitelId = kIssuer;
        f.platceId = payer;
        f.kategorieId = category;
        f.vystaveni = f.plneni = QDate(2026, 4, 1);
        f.splatnost = QDate(2026, 4, 15);
        f.od = QDate(2026, 3, 1);
        f.do_ = QDate(2026, 3, 31);
        f.cSymbol = u"0308"_s;
        f.zpusobPlatby = u"převodem"_s;
        return f;
    }

    int SaveNew(int payer = kSchool, int category = 0)
    {
        const auto result = Store().Save(Invoice(payer, category));
        return result.ok ? result.id : 0;
    }

    static QString Payments(int invoice)
    {
        return Text(FormatSql(u"SELECT IFNULL(GROUP_CONCAT(CONCAT(Stravnik_Id, ':', "
                              "FORMAT(Castka, 2)) ORDER BY Stravnik_Id SEPARATOR ' '), '') "
                              "FROM tplatby WHERE Faktura_Id = %0:d"_s,
                              {invoice}));
    }

    // The stored lines of an invoice (not its head), a line each.
    static QString Lines(int invoice)
    {
        return Text(FormatSql(
            u"SELECT IFNULL(GROUP_CONCAT(CONCAT_WS('|', Druh, Stravnik_Id, StravnikJmeno, "
            "Chod_Id, IFNULL(ChodTxt, '-'), Kategorie_Id, Slozka, Kusu, IFNULL(Cena, '-'), "
            "IFNULL(SazbaDPH, '-'), Castka) ORDER BY Druh, Stravnik_Id, Chod_Id, Kategorie_Id, "
            "Slozka, Cena SEPARATOR '\\n'), '') FROM tfakturyradky WHERE Faktura_Id = %0:d "
            "AND Druh > 0"_s,
            {invoice}));
    }

    // The lines with their pieces and amounts negated, as a credit note has them.
    static QString Negated(const QString &lines)
    {
        QStringList out;
        for (const QString &line : lines.split(u'\n')) {
            QStringList fields = line.split(u'|');
            for (const int field : {7, 10})
                if (fields.at(field) != u"0"_s && fields.at(field) != u"0.00"_s)
                    fields[field] = u"-"_s + fields.at(field);
            out << fields.join(u'|');
        }
        return out.join(u'\n');
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
    }
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        QVERIFY(Load());
        QFile::remove(LocalSet());
        // Offering a number adds the shared counter to an older table.
        Store().OfferedNumber();
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tnastaveni"_s,
                                      u"INSERT INTO tnastaveni (Nastaveni_id) VALUES (1)"_s})
                >= 0);
    }

    void number_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("fill"); // "-": no entry
        QTest::addColumn<int>("width");    // 0: no entry
        QTest::addColumn<int>("counter");  // 0: no entry
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("symbol"); // the variable symbol: digits only
        QTest::newRow("filled to the width")
            << u"F"_s << u"0"_s << 5 << 17 << QString() << u"F00017"_s << u"00017"_s;
        QTest::newRow("counter longer than the width")
            << u"F"_s << u"0"_s << 5 << 123456 << QString() << u"F123456"_s << u"123456"_s;
        QTest::newRow("no counter and no width")
            << QString() << u"-"_s << 0 << 0 << QString() << u"1"_s << u"1"_s;
        QTest::newRow("empty fill character")
            << u"F"_s << QString() << 3 << 7 << u"/26"_s << u"F007/26"_s << u"00726"_s;
        QTest::newRow("only the first fill character counts")
            << QString() << u"xy"_s << 4 << 42 << u"-Z"_s << u"xx42-Z"_s << u"42"_s;
        QTest::newRow("more than ten digits keep the last ten")
            << u"2026"_s << u"0"_s << 8 << 5 << QString() << u"202600000005"_s << u"2600000005"_s;
    }
    void number()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, fill);
        QFETCH(int, width);
        QFETCH(int, counter);
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        QFETCH(QString, symbol);
        WriteDataFileString(LocalSet(), u"Faktury"_s, u"Predpona"_s, prefix);
        WriteDataFileString(LocalSet(), u"Faktury"_s, u"Pripona"_s, suffix);
        if (fill != u"-"_s)
            WriteDataFileString(LocalSet(), u"Faktury"_s, u"Znak"_s, fill);
        if (width > 0)
            WriteDataFileInteger(LocalSet(), u"Faktury"_s, u"Delka"_s, width);
        if (counter > 0)
            WriteDataFileInteger(LocalSet(), u"Faktury"_s, u"Counter"_s, counter);

        TFakturace store = Store();
        const TFakturace::TFaktura offered = store.NewInvoice(QDate(2026, 4, 1));
        QCOMPARE(offered.cislo, expected);
        QCOMPARE(offered.vSymbol, symbol);
        // Offering takes nothing: a second look offers the same number.
        QCOMPARE(store.OfferedNumber(), expected);

        TFakturace::TFaktura f = Invoice();
        f.cislo = offered.cislo;
        f.vSymbol = offered.vSymbol;
        const auto saved = store.Save(f, offered.cislo);
        QVERIFY2(saved.ok, qPrintable(saved.message + saved.detail));
        QCOMPARE(saved.cislo, expected);
        const int next = qMax(counter, 1) + 1;
        QCOMPARE(Text(u"SELECT FakturaCounter FROM tnastaveni"_s), QString::number(next));
        QCOMPARE(ReadDataFileInteger(LocalSet(), u"Faktury"_s, u"Counter"_s, 0), next);
        QCOMPARE(Text(FormatSql(u"SELECT CONCAT(FakturaCislo, '|', VSymbol) FROM tfaktury "
                                "WHERE Faktury_Id = %0:d"_s,
                                {saved.id})),
                 expected + u'|' + symbol);
    }

    // The shared counter wins over the seat's own, and numbers held already are skipped.
    void sharedCounterSkipsNumbersInUse()
    {
        WriteDataFileInteger(LocalSet(), u"Faktury"_s, u"Counter"_s, 3);
        QVERIFY(ExecSQL(u"UPDATE tnastaveni SET FakturaCounter = 10"_s) >= 1);
        QCOMPARE(ExecSQL(u"INSERT INTO tfaktury (FakturaCislo) VALUES ('10'), ('11'), ('13')"_s),
                 3);
        TFakturace store = Store();
        QCOMPARE(store.OfferedNumber(), u"12"_s);
        // Another seat took 12 after the dialog offered it: the untouched number gives way,
        // and the variable symbol left equal to it with it.
        QCOMPARE(ExecSQL(u"INSERT INTO tfaktury (FakturaCislo) VALUES ('12')"_s), 1);
        TFakturace::TFaktura f = Invoice();
        f.cislo = f.vSymbol = u"12"_s;
        const auto saved = store.Save(f, u"12"_s);
        QVERIFY(saved.ok);
        QCOMPARE(saved.cislo, u"14"_s);
        QCOMPARE(
            Text(FormatSql(u"SELECT VSymbol FROM tfaktury WHERE Faktury_Id = %0:d"_s, {saved.id})),
            u"14"_s);
        QCOMPARE(Text(u"SELECT FakturaCounter FROM tnastaveni"_s), u"15"_s);
        QCOMPARE(ReadDataFileInteger(LocalSet(), u"Faktury"_s, u"Counter"_s, 0), 15);
    }

    // A typed number is kept and leaves the counter alone; one that another invoice has is
    // refused with nothing written, also when an invoice is edited.
    void typedNumber()
    {
        TFakturace store = Store();
        TFakturace::TFaktura f = Invoice();
        f.cislo = u"Z'1"_s;
        f.vSymbol = u"555"_s;
        const auto first = store.Save(f, u"1"_s);
        QVERIFY(first.ok);
        QCOMPARE(first.cislo, u"Z'1"_s);
        QCOMPARE(Text(u"SELECT IFNULL(FakturaCounter, 'NULL') FROM tnastaveni"_s), u"NULL"_s);

        f.od = QDate(2026, 4, 1);
        f.do_ = QDate(2026, 4, 30);
        const auto again = store.Save(f, u"1"_s);
        QVERIFY(!again.ok);
        QCOMPARE(again.message, u"Faktura číslo Z'1 již existuje."_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tfaktury"_s), u"1"_s);

        const int other = SaveNew(kEmployer);
        QVERIFY(other > 0);
        TFakturace::TFaktura edited;
        QVERIFY(store.Read(other, edited));
        QCOMPARE(edited.cislo, u"1"_s);
        edited.cislo = u"Z'1"_s;
        QCOMPARE(store.Save(edited).message, u"Faktura číslo Z'1 již existuje."_s);
        edited.cislo = u"1"_s;
        edited.zahlavi = u"Za obědy \"březen\""_s;
        QVERIFY(store.Save(edited).ok);
        TFakturace::TFaktura read;
        QVERIFY(store.Read(other, read));
        QCOMPARE(read.zahlavi, edited.zahlavi);
        QCOMPARE(read.od, QDate(2026, 3, 1));
    }

    void refused_data()
    {
        QTest::addColumn<int>("issuer");
        QTest::addColumn<int>("payer");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("message");
        QTest::newRow("no issuer") << 0 << kSchool << QDate(2026, 3, 1) << u"Vyberte dodavatele."_s;
        QTest::newRow("no payer") << kIssuer << 0 << QDate(2026, 3, 1) << u"Vyberte odběratele."_s;
        QTest::newRow("period reversed")
            << kIssuer << kSchool << QDate(2026, 4, 1) << u"Období od nesmí být po období do."_s;
    }
    void refused()
    {
        QFETCH(int, issuer);
        QFETCH(int, payer);
        QFETCH(QDate, from);
        QFETCH(QString, message);
        TFakturace::TFaktura f = Invoice(payer);
        f.vystavitelId = issuer;
        f.od = from;
        const auto result = Store().Save(f);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tfaktury"_s), u"0"_s);
        QCOMPARE(Text(u"SELECT IFNULL(MAX(FakturaCounter), 'NULL') FROM tnastaveni"_s), u"NULL"_s);
    }

    // A canteen with no payer set anywhere is told where a payer comes from.
    void noPayerAnywhere()
    {
        TTransaction transaction;
        QVERIFY(transaction.Active());
        QVERIFY(ExecMulti(QStringList{
                    u"UPDATE tcenik SET FirmaC1 = 0, FirmaC2 = 0, FirmaP1 = 0, FirmaP2 = 0, "
                    "FirmaFN = 0, FirmaMR = 0, FirmaPR = 0, FirmaVN = 0"_s,
                    u"UPDATE tkategorie SET FirmaCipy_Id = 0"_s})
                >= 0);
        QVERIFY(TFakturace::Payers().isEmpty());
        TFakturace::TFaktura f = Invoice(0);
        f.vystavitelId = kIssuer;
        QCOMPARE(Store().Save(f).message, u"Není komu fakturovat. Plátce se nastavuje v Číselníky "
                                          "› Firmy a u ceny jídla v Ceníku."_s);
        transaction.Rollback();
        QVERIFY(!TFakturace::Payers().isEmpty());
    }

    // Two seats issuing at the same moment: every number once, the counter past them all.
    void twoSeatsNumberApart()
    {
        WriteDataFileString(LocalSet(), u"Faktury"_s, u"Predpona"_s, u"F"_s);
        WriteDataFileInteger(LocalSet(), u"Faktury"_s, u"Delka"_s, 4);
        WriteDataFileInteger(LocalSet(), u"Faktury"_s, u"Counter"_s, 500);
        QVERIFY(QFile::copy(LocalSet(), LocalSet(u"second.dat"_s)));
        constexpr int kEach = 100;
        std::atomic<int> failures = 0;
        // A day of its own for each invoice, so that no two bill the same.
        auto seat = [&](const QString &localSet, const QDate &first) {
            return QThread::create([&, localSet, first] {
                TFakturace store(m_db.MainSetFile(), localSet);
                for (int i = 0; i < kEach; ++i) {
                    const QString offered = store.OfferedNumber();
                    TFakturace::TFaktura f = Invoice();
                    f.od = f.do_ = first.addDays(i);
                    f.cislo = f.vSymbol = offered;
                    if (!store.Save(f, offered).ok)
                        ++failures;
                }
            });
        };
        std::unique_ptr<QThread> first(seat(LocalSet(), QDate(2025, 1, 1)));
        std::unique_ptr<QThread> second(seat(LocalSet(u"second.dat"_s), QDate(2025, 7, 1)));
        first->start();
        second->start();
        QVERIFY(first->wait(100000));
        QVERIFY(second->wait(100000));
        QCOMPARE(failures.load(), 0);
        QCOMPARE(Text(u"SELECT COUNT(DISTINCT FakturaCislo) FROM tfaktury"_s), u"200"_s);
        QCOMPARE(Text(u"SELECT CONCAT(MIN(FakturaCislo), '-', MAX(FakturaCislo)) FROM tfaktury"_s),
                 u"F0500-F0699"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tfaktury WHERE CONCAT('F', VSymbol) = FakturaCislo"_s),
                 u"200"_s);
        QCOMPARE(Text(u"SELECT FakturaCounter FROM tnastaveni"_s), u"700"_s);
    }

    void post_data()
    {
        QTest::addColumn<int>("payer");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("payments");
        // Pupils: 12.35 (12.345 rounded) on the 2nd, on the 3rd (one piece of two subsidised)
        // and on the 11th (valid from the 10th), 14.00 from the 16th (also the unsplit order of
        // the 19th); nothing for the zero-piece order or the days outside a validity period.
        QTest::newRow("school") << kSchool << 0 << u"1:52.70 2:12.35"_s;
        // Staff: lunch 10 + 20 + 5.50 a subsidised piece, 20 + 5.50 a further one, the snack
        // 3 + 8; the wage overhead of the pupils' pieces; nothing after the change of category.
        QTest::newRow("employer") << kEmployer << 0 << u"1:5.00 2:1.00 3:107.50 4:35.50"_s;
        QTest::newRow("employer, staff only") << kEmployer << kStaff << u"3:107.50 4:35.50"_s;
        QTest::newRow("nothing billed") << kIssuer << 0 << QString();
    }
    void post()
    {
        QFETCH(int, payer);
        QFETCH(int, category);
        QFETCH(QString, payments);
        const int id = SaveNew(payer, category);
        QVERIFY(id > 0);
        const auto result = Store().Post(id, QDate(2026, 4, 2), 7);
        QVERIFY2(result.ok, qPrintable(result.message + u' ' + result.detail));
        QCOMPARE(Payments(id), payments);
        QCOMPARE(result.count, payments.isEmpty() ? 0 : int(payments.split(u' ').size()));
        if (payments.isEmpty())
            return;
        // Booked as an invoice payment of meals that counts in the account, dated the posting
        // day, with the invoice's number and the operator.
        QCOMPARE(
            Text(FormatSql(u"SELECT GROUP_CONCAT(DISTINCT CONCAT_WS('|', DatumPlatby, "
                           "ZpusobPlatby_Id, DruhPlatby_Id, CisloDokladu, U_id, DatumObjOd, "
                           "DatumObjDo, DZPL IS NOT NULL)) FROM tplatby WHERE Faktura_Id = %0:d"_s,
                           {id})),
            u"2026-04-02|2|2|%1|7|2026-03-01|2026-03-31|1"_s.arg(result.cislo));
        // The split was brought up to date when the invoice was issued: the unsplit order of the
        // 19th is one subsidised piece.
        QCOMPARE(Text(u"SELECT CONCAT(KusuC1, '/', KusuC2) FROM tobjednavky "
                      "WHERE Stravnik_Id = 1 AND Datum = '2026-03-19'"_s),
                 u"1/0"_s);
    }

    // What an invoice bills is fixed when it is issued: orders and prices changed afterwards
    // change neither its lines nor what posting it pays.
    void issuedLinesAreFrozen()
    {
        const int id = SaveNew(kEmployer);
        QVERIFY(id > 0);
        const QString lines = Lines(id);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(Text(FormatSql(u"SELECT Castka FROM tfakturyradky WHERE Faktura_Id = %0:d "
                                "AND Druh = 0"_s,
                                {id})),
                 u"249"_s);
        QVERIFY(
            ExecMulti(QStringList{u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu) "
                                  "VALUES (3, '2026-03-30', 2, 1)"_s,
                                  u"UPDATE tcenik SET FNVcetneDPH = 99, MzdovaRezie = 77"_s,
                                  u"UPDATE tchody SET ChodTxt = 'Přejmenováno'"_s})
            >= 0);
        QVERIFY(Store().Post(id, QDate(2026, 4, 2), 7).ok);
        QCOMPARE(Lines(id), lines);
        QCOMPARE(Payments(id), u"1:5.00 2:1.00 3:107.50 4:35.50"_s);
    }

    void overlap_data()
    {
        QTest::addColumn<int>("firstCategory");
        QTest::addColumn<int>("payer");
        QTest::addColumn<int>("category");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("refused");
        const QDate march(2026, 3, 1);
        const QDate endOfMarch(2026, 3, 31);
        QTest::newRow("same period") << 0 << kEmployer << 0 << march << endOfMarch << true;
        QTest::newRow("last day shared")
            << 0 << kEmployer << 0 << endOfMarch << QDate(2026, 4, 30) << true;
        QTest::newRow("inside the period")
            << 0 << kEmployer << 0 << QDate(2026, 3, 10) << QDate(2026, 3, 12) << true;
        QTest::newRow("next month")
            << 0 << kEmployer << 0 << QDate(2026, 4, 1) << QDate(2026, 4, 30) << false;
        QTest::newRow("another payer") << 0 << kSchool << 0 << march << endOfMarch << false;
        QTest::newRow("one category of an invoice of all")
            << 0 << kEmployer << kStaff << march << endOfMarch << true;
        QTest::newRow("all categories after one")
            << kStaff << kEmployer << 0 << march << endOfMarch << true;
        QTest::newRow("another category")
            << kStaff << kEmployer << kPupils << march << endOfMarch << false;
    }
    void overlap()
    {
        QFETCH(int, firstCategory);
        QFETCH(int, payer);
        QFETCH(int, category);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, refused);
        const int first = SaveNew(kEmployer, firstCategory);
        QVERIFY(first > 0);
        TFakturace::TFaktura f = Invoice(payer, category);
        f.od = from;
        f.do_ = to;
        const auto second = Store().Save(f);
        QCOMPARE(second.ok, !refused);
        if (!refused)
            return;
        QCOMPARE(
            second.message,
            u"Plátce Strojírny O'Brien a.s. má za období 1.3.2026 – 31.3.2026 již fakturu 1."_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tfaktury"_s), u"1"_s);
        QCOMPARE(Text(u"SELECT FakturaCounter FROM tnastaveni"_s), u"2"_s);
        // Cancelled, the first invoice no longer holds the period.
        QVERIFY(Store().Cancel(first).ok);
        QVERIFY(Store().Save(f).ok);
    }

    // Issuing for every payer twice: the second run finds every payer invoiced and issues
    // nothing.
    void issueAllTwice()
    {
        const TFakturace::TIssue issue{QDate(2026, 3, 1), QDate(2026, 3, 31), 0, kIssuer, 0,
                                       QDate(2026, 4, 1)};
        QStringList numbers;
        const auto first = Store().Issue(issue, numbers);
        QVERIFY2(first.ok, qPrintable(first.message + first.detail));
        QCOMPARE(numbers, QStringList({u"1"_s, u"2"_s}));
        const auto second = Store().Issue(issue, numbers);
        QVERIFY(!second.ok);
        QCOMPARE(second.skipped.size(), 2);
        QVERIFY(numbers.isEmpty());
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tfaktury"_s), u"2"_s);
    }

    // Two seats issuing for one payer and period at the same moment: one invoice, the other
    // seat told which one.
    void twoSeatsIssueOnce()
    {
        for (int round = 0; round < 5; ++round) {
            QVERIFY(
                ExecMulti(QStringList{u"DELETE FROM tfaktury"_s, u"DELETE FROM tfakturyradky"_s})
                >= 0);
            std::atomic<int> issued = 0;
            std::atomic<int> refused = 0;
            auto seat = [&] {
                return QThread::create([&] {
                    const auto result = Store().Save(Invoice(kSchool));
                    if (result.ok)
                        ++issued;
                    else if (result.overlap)
                        ++refused;
                });
            };
            std::unique_ptr<QThread> first(seat());
            std::unique_ptr<QThread> second(seat());
            first->start();
            second->start();
            QVERIFY(first->wait(60000));
            QVERIFY(second->wait(60000));
            QCOMPARE(issued.load(), 1);
            QCOMPARE(refused.load(), 1);
            QCOMPARE(Text(u"SELECT COUNT(*) FROM tfaktury"_s), u"1"_s);
        }
    }

    // A posted invoice is neither posted again, edited, deleted nor cancelled: it is credited.
    void postedInvoiceRefusals()
    {
        const int id = SaveNew(kEmployer);
        TFakturace store = Store();
        QVERIFY(store.Post(id, QDate(2026, 4, 2), 7).ok);
        const QString payments = Payments(id);

        QCOMPARE(store.Post(id, QDate(2026, 4, 3), 8).message,
                 u"Faktura číslo 1 byla již zaúčtována."_s);
        TFakturace::TFaktura f;
        QVERIFY(store.Read(id, f));
        QCOMPARE(f.stav, int(TFakturace::Zauctovana));
        f.zahlavi = u"Jinak"_s;
        const QString posted = u"Faktura číslo 1 je zaúčtována, nelze ji změnit ani smazat. "
                               "Opravte ji opravným daňovým dokladem."_s;
        QCOMPARE(store.Save(f).message, posted);
        QCOMPARE(store.Delete(id).message, posted);
        QCOMPARE(store.Cancel(id).message,
                 u"Zaúčtovanou fakturu číslo 1 nelze stornovat. Opravte ji opravným daňovým "
                 "dokladem."_s);
        QCOMPARE(Payments(id), payments);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tfaktury WHERE Zahlavi = 'Jinak'"_s), u"0"_s);
    }

    // An issued invoice keeps what it bills; its texts may change; cancelled, it posts nothing;
    // unposted, it may be deleted with its lines.
    void issuedInvoiceChanges()
    {
        const int id = SaveNew(kSchool);
        TFakturace store = Store();
        TFakturace::TFaktura f;
        QVERIFY(store.Read(id, f));
        f.zapati = u"Děkujeme."_s;
        QVERIFY(store.Save(f).ok);
        f.do_ = QDate(2026, 3, 15);
        QCOMPARE(store.Save(f).message, u"Plátce, období a kategorii vystavené faktury číslo 1 "
                                        "nelze změnit. Stornujte ji a vystavte novou."_s);
        f.do_ = QDate(2026, 3, 31);
        f.vSymbol = u"12A"_s;
        QCOMPARE(store.Save(f).message,
                 u"Variabilní symbol smí obsahovat jen číslice (nejvýše 10)."_s);
        f.vSymbol = u"12 34"_s;
        QVERIFY(store.Save(f).ok);
        QCOMPARE(Text(FormatSql(u"SELECT VSymbol FROM tfaktury WHERE Faktury_Id = %0:d"_s, {id})),
                 u"1234"_s);

        QVERIFY(store.Cancel(id).ok);
        QCOMPARE(store.Cancel(id).message, u"Faktura číslo 1 je již stornovaná."_s);
        QCOMPARE(store.Post(id, QDate(2026, 4, 2), 7).message, u"Faktura číslo 1 je stornovaná."_s);
        QCOMPARE(store.PostedCount(id), 0);

        const int other = SaveNew(kSchool);
        QVERIFY(other > 0);
        QVERIFY(store.Delete(other).ok);
        QCOMPARE(Text(FormatSql(u"SELECT COUNT(*) FROM tfakturyradky WHERE Faktura_Id = %0:d"_s,
                                {other})),
                 u"0"_s);
    }

    // The credit note reverses exactly what was posted, once, with a number of its own, and
    // frees the period for a new invoice.
    void creditNote()
    {
        const int id = SaveNew(kEmployer);
        TFakturace store = Store();
        QCOMPARE(store.Credit(id, QDate(2026, 4, 5), 9).message,
                 u"Faktura číslo 1 není zaúčtována, opravný daňový doklad k ní nelze vystavit. "
                 "Stornujte ji."_s);
        QVERIFY(store.Post(id, QDate(2026, 4, 2), 7).ok);
        // Orders changed since do not change what is reversed.
        QCOMPARE(ExecSQL(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu) "
                         "VALUES (3, '2026-03-30', 2, 1)"_s),
                 1);
        const auto credit = store.Credit(id, QDate(2026, 4, 5), 9);
        QVERIFY2(credit.ok, qPrintable(credit.message + credit.detail));
        QCOMPARE(credit.cislo, u"2"_s);
        QCOMPARE(credit.hellers, -24900);
        QCOMPARE(Payments(credit.id), u"1:-5.00 2:-1.00 3:-107.50 4:-35.50"_s);
        QCOMPARE(Text(FormatSql(u"SELECT GROUP_CONCAT(DISTINCT CONCAT_WS('|', DatumPlatby, "
                                "CisloDokladu, U_id)) FROM tplatby WHERE Faktura_Id = %0:d"_s,
                                {credit.id})),
                 u"2026-04-05|2|9"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM (SELECT Stravnik_Id FROM tplatby WHERE "
                      "Faktura_Id > 0 GROUP BY Stravnik_Id HAVING SUM(Castka) <> 0) t"_s),
                 u"0"_s);
        QCOMPARE(Lines(credit.id), Negated(Lines(id)));
        TFakturace::TFaktura note;
        QVERIFY(store.Read(credit.id, note));
        QCOMPARE(note.puvodniId, id);
        QCOMPARE(note.vSymbol, u"2"_s);

        QCOMPARE(store.Credit(id, QDate(2026, 4, 6), 9).message,
                 u"K faktuře číslo 1 byl již vystaven opravný daňový doklad 2."_s);
        QCOMPARE(store.Credit(credit.id, QDate(2026, 4, 6), 9).message,
                 u"Doklad číslo 2 je opravný daňový doklad, opravit jej nelze."_s);
        QCOMPARE(store.Delete(credit.id).ok, false);
        // The period is free again: the corrected invoice bills the changed orders.
        const int corrected = SaveNew(kEmployer);
        QVERIFY(corrected > 0);
        QVERIFY(store.Post(corrected, QDate(2026, 4, 6), 9).ok);
        QCOMPARE(Payments(corrected), u"1:5.00 2:1.00 3:118.50 4:35.50"_s);
    }

    // An invoice from before the lines were stored is posted from the orders as before, and a
    // posting statement that fails leaves nothing behind.
    void invoiceWithoutStoredLines()
    {
        const int id = SaveNew(kSchool);
        QVERIFY(ExecSQL(FormatSql(u"DELETE FROM tfakturyradky WHERE Faktura_Id = %0:d"_s, {id}))
                > 0);
        TFakturace::TFaktura f;
        QVERIFY(Store().Read(id, f));
        QVERIFY(!f.radkyUlozeny);
        const QString broken = m_dir.filePath(u"BrokenMainSet.dat"_s);
        QFile::remove(broken);
        QVERIFY(QFile::copy(m_db.MainSetFile(), broken));
        QFile(broken).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(WriteDataFileString(broken, u"Faktury"_s, u"ZadaniPlateb"_s,
                                    u"INSERT INTO tplatby (Stravnik_Id, Castka) SELECT "
                                    "Stravnik_Id, Castka FROM chybejici_tabulka"_s)
                > 0);
        const auto result = Store(broken).Post(id, QDate(2026, 4, 5), 9);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, u"Zaúčtování faktury číslo 1 se nezdařilo, nic nebylo změněno."_s);
        QVERIFY(result.detail.contains(u"chybejici_tabulka"_s));
        QCOMPARE(Payments(id), QString());
        QVERIFY(Store().Post(id, QDate(2026, 4, 2), 7).ok);
        QCOMPARE(Payments(id), u"1:52.70 2:12.35"_s);
        QCOMPARE(Store().Post(id, QDate(2026, 4, 2), 7).message,
                 u"Faktura číslo 1 byla již zaúčtována."_s);
    }

    // One line in the money log per operation, naming what and how much.
    void moneyLog()
    {
        QStringList lines;
        TMoneyLog::SetSink([&](const QString &line) { lines << line; });
        TMoneyLog::SetOperatorSource([] { return u"Jana"_s; });
        TFakturace store = Store();
        const int id = SaveNew(kEmployer);
        QVERIFY(store.Post(id, QDate(2026, 4, 2), 7).ok);
        QVERIFY(store.Credit(id, QDate(2026, 4, 5), 7).ok);
        const int cancelled = SaveNew(kSchool);
        QVERIFY(store.Cancel(cancelled).ok);
        TFakturace::TFaktura april = Invoice(kSchool);
        april.od = QDate(2026, 4, 1);
        april.do_ = QDate(2026, 4, 30);
        const auto deleted = store.Save(april);
        QVERIFY(deleted.ok);
        QVERIFY(store.Delete(deleted.id).ok);
        QCOMPARE(store.Post(cancelled, QDate(2026, 4, 2), 7).ok, false);
        QCoreApplication::processEvents();
        TMoneyLog::SetSink({});
        TMoneyLog::SetOperatorSource({});
        QCOMPARE(lines,
                 QStringList({u"Operátor Jana: Faktura 1 vystavena, 249,00 Kč"_s,
                              u"Operátor Jana: Faktura 1 zaúčtována, 149,00 Kč, plateb 4"_s,
                              u"Operátor Jana: Opravný daňový doklad 2 k faktuře 1 vystaven, "
                              "-249,00 Kč, zaúčtováno -149,00 Kč"_s,
                              u"Operátor Jana: Faktura 3 vystavena, 145,05 Kč"_s,
                              u"Operátor Jana: Faktura 3 stornována, 145,05 Kč"_s,
                              u"Operátor Jana: Faktura 4 vystavena, 0,00 Kč"_s,
                              u"Operátor Jana: Faktura 4 smazána, 0,00 Kč"_s}));
    }

    // The texts remembered for the next invoice, and the new invoice's dates.
    void newInvoiceDefaults()
    {
        Store().RememberTexts({u"Záhlaví"_s, u"Děkujeme."_s, u"0308"_s, u"převodem"_s});
        const auto f = Store().NewInvoice(QDate(2026, 2, 20));
        QCOMPARE(f.zahlavi, u"Záhlaví"_s);
        QCOMPARE(f.zapati, u"Děkujeme."_s);
        QCOMPARE(f.cSymbol, u"0308"_s);
        QCOMPARE(f.zpusobPlatby, u"převodem"_s);
        QCOMPARE(f.vystaveni, QDate(2026, 2, 20));
        QCOMPARE(f.plneni, QDate(2026, 2, 20));
        QCOMPARE(f.splatnost, QDate(2026, 3, 6));
        QCOMPARE(f.od, QDate(2026, 2, 1));
        QCOMPARE(f.do_, QDate(2026, 2, 28));
    }

private:
    QTemporaryDir m_dir;
    TProgramDatabase m_db{u"fakturace"_s};
};

QTEST_GUILESS_MAIN(TstFakturace)
#include "tst_fakturace.moc"
