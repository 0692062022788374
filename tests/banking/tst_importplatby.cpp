#include "TProgramDatabase.h"
#include "TStatementWriter.h"
#include "banking/TImportPlatby.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TSQLFuncions.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

// Writing statement files into timportplatby: every line or none, each statement date once.
class TstImportPlatby : public QObject
{
    Q_OBJECT

private:
    static qint64 Count(const QString &condition = u"1"_s)
    {
        return TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM timportplatby WHERE "_s + condition)
            .toLongLong();
    }

    QString Save(const TStatementWriter &writer)
    {
        const QString name = m_dir.filePath(u"vypis%1.gpc"_s.arg(++m_files));
        return writer.Save(name) ? name : QString();
    }

    // An ABO file of one statement with the given items.
    static TStatementWriter Abo(const QDate &date, const QList<TStatementWriter::TItem> &items)
    {
        TStatementWriter writer(2);
        writer.AddStatement(date);
        for (const auto &item : items)
            writer.AddItem(item);
        return writer;
    }

    TImportPlatby::TImportResult Import(const TStatementWriter &writer, int bankaId = 2)
    {
        return TImportPlatby(m_db.MainSetFile()).ImportStatement(bankaId, Save(writer),
                                                                 QDate(2026, 12, 13));
    }

private slots:
    void initTestCase() { QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText())); }
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }
    void init() { QVERIFY(ExecSQL(u"DELETE FROM timportplatby"_s) >= 0); }

    // The stored row equals the file: texts with quotes, backslashes, blanks and Czech letters.
    void rowsColumnByColumn()
    {
        TStatementWriter writer(1);
        writer.AddHeader();
        writer.AddStatement(QDate(2026, 3, 2));
        auto debit = writer.Credit(1234, 50);
        debit.code = u"0"_s;
        debit.account = u"  12-3456789012"_s;
        debit.bankCode = u"0800"_s;
        debit.symbol = u"0000000815"_s;
        debit.text = u"O\"Brien \\ 'Šťastná' \\\""_s;
        debit.booking = QDate(2026, 3, 1);
        writer.AddItem(debit);
        auto credit = writer.Credit(7, 5);
        credit.symbol = u" 42 "_s;
        writer.AddItem(credit);
        writer.AddTrailer();
        const auto result = Import(writer, 1);
        QVERIFY2(result.ok, qPrintable(result.message + result.detail));

        TADOQueryX rows;
        QVERIFY(rows.OpenText(u"SELECT * FROM timportplatby ORDER BY ImportPlatby_Id"_s));
        QCOMPARE(rows.RecordCount(), 5);
        int line = 0;
        qint64 previousId = 0;
        for (rows.First(); !rows.Eof(); rows.Next(), ++line) {
            QVERIFY(rows.AsInt64(u"ImportPlatby_Id"_s) > previousId);
            previousId = rows.AsInt64(u"ImportPlatby_Id"_s);
            const QString raw = writer.Lines().at(line);
            QCOMPARE(rows.AsString(u"ImportCast1"_s) + rows.AsString(u"ImportCast2"_s)
                         + rows.AsString(u"ImportCast3"_s) + rows.AsString(u"ImportCast4"_s)
                         + rows.AsString(u"ImportCast5"_s),
                     raw);
            QCOMPARE(rows.AsString(u"ImportCast1"_s), raw.left(255));
            QCOMPARE(rows.AsInteger(u"BankaID"_s), 1);
            QCOMPARE(rows.AsDate(u"VypisDatum"_s), QDate(2026, 3, 2));
            QCOMPARE(rows.AsInteger(u"StavImportu"_s), 0);
        }
        rows.SetRecNo(3);
        QCOMPARE(rows.AsInteger(u"Typ"_s), 1);
        QCOMPARE(qRound64(rows.AsFloat(u"Castka"_s) * 100), qint64(-123450));
        QCOMPARE(rows.AsDate(u"Datum"_s), QDate(2026, 3, 1));
        QCOMPARE(rows.AsString(u"Ucet"_s), u"  12-3456789012 "_s);
        QCOMPARE(rows.AsString(u"KodBanky"_s), u"0800"_s);
        QCOMPARE(rows.AsString(u"VariabilniSymbol"_s), u"0000000815"_s);
        QCOMPARE(rows.AsString(u"Poznamka"_s), debit.text.leftJustified(30, u' '));
        rows.SetRecNo(4);
        QCOMPARE(qRound64(rows.AsFloat(u"Castka"_s) * 100), qint64(705));
        QCOMPARE(rows.AsString(u"VariabilniSymbol"_s), u" 42       "_s);
        for (int other : {1, 2, 5}) {
            rows.SetRecNo(other);
            QCOMPARE(rows.AsInteger(u"Typ"_s), 0);
            QCOMPARE(rows.AsFloat(u"Castka"_s), 0.0);
            QCOMPARE(rows.AsDate(u"Datum"_s), QDate(2026, 3, 2));
            QCOMPARE(rows.AsString(u"VariabilniSymbol"_s), QString());
        }
    }

    // A statement date is imported once per format, whichever file brings it.
    void repeatRefused()
    {
        const auto writer = Abo(QDate(2026, 3, 2), {TStatementWriter(2).Credit(100)});
        QVERIFY(Import(writer).ok);
        QCOMPARE(Count(), 2);
        const auto again = Import(writer);
        QVERIFY(!again.ok);
        QCOMPARE(again.message, u"Soubor výpisu byl již importován !"_s);

        // Another file whose second statement is the one imported.
        TStatementWriter other = Abo(QDate(2026, 3, 1), {TStatementWriter(2).Credit(5)});
        other.AddStatement(QDate(2026, 3, 2));
        other.AddItem(other.Credit(6));
        const auto shared = Import(other);
        QCOMPARE(shared.message, u"Soubor výpisu byl již importován !"_s);
        QCOMPARE(Count(), 2);

        // The same date in the other format is another statement.
        TStatementWriter kb(1);
        kb.AddHeader();
        kb.AddStatement(QDate(2026, 3, 2));
        kb.AddItem(kb.Credit(1));
        kb.AddTrailer();
        QVERIFY(Import(kb, 1).ok);
        QCOMPARE(Count(), 6);
    }

    void refusedFileWritesNothing()
    {
        TStatementWriter writer = Abo(QDate(2026, 3, 2), {TStatementWriter(2).Credit(100)});
        writer.AddLine(writer.ItemLine(writer.Credit(1)).left(50));
        const auto result = Import(writer);
        QCOMPARE(result.message, u"Řádek 3: položka nemá úplnou částku."_s);
        QCOMPARE(Count(), 0);
        const auto missing = TImportPlatby(m_db.MainSetFile())
                                 .ImportStatement(2, m_dir.filePath(u"nic.gpc"_s));
        QCOMPARE(missing.message, u"Soubor %1 nelze přečíst."_s.arg(m_dir.filePath(u"nic.gpc"_s)));
        QCOMPARE(TImportPlatby::DetectStatementFormat(m_dir.filePath(u"nic.gpc"_s)), 0);
    }

    // A row the database refuses in the middle of the file leaves no row behind.
    void failureMidFile()
    {
        QVERIFY(ExecSQL(u"CREATE TRIGGER tst_refuse BEFORE INSERT ON timportplatby FOR EACH ROW "
                        "BEGIN IF NEW.Poznamka LIKE 'STOP%' THEN SIGNAL SQLSTATE '45000' "
                        "SET MESSAGE_TEXT = 'refused by the test'; END IF; END"_s)
                >= 0);
        TStatementWriter writer(2);
        writer.AddStatement(QDate(2026, 3, 2));
        // Long enough for several statements, the refused row in a later one.
        for (int i = 0; i < 2000; ++i) {
            auto item = writer.Credit(i + 1);
            if (i == 1900)
                item.text = u"STOP"_s;
            writer.AddItem(item);
        }
        const auto failed = Import(writer);
        QVERIFY(!failed.ok);
        QCOMPARE(failed.message, u"Import výpisu se nezdařil, nic nebylo zapsáno."_s);
        QVERIFY2(failed.detail.contains(u"refused by the test"_s), qPrintable(failed.detail));
        QCOMPARE(Count(), 0);
        QVERIFY(ExecSQL(u"DROP TRIGGER tst_refuse"_s) >= 0);
        const auto retried = Import(writer);
        QVERIFY2(retried.ok, qPrintable(retried.message));
        QCOMPARE(Count(), 2001);
    }

    // Two seats importing one file at the same moment: one import, one refusal.
    void twoSeatsAtOnce()
    {
        const QString file = Save(Abo(QDate(2026, 3, 2), {TStatementWriter(2).Credit(100),
                                                          TStatementWriter(2).Credit(200)}));
        // Both seats wait at the lock held here, so that they start together when it goes.
        QSqlQuery holder(m_db.Connection());
        const QString lockName = TNamedLock::ServerName(TImportPlatby::LockName());
        QVERIFY(holder.exec(u"SELECT GET_LOCK(%1, 5)"_s.arg(lockName)));
        QStringList messages(2);
        std::atomic<int> succeeded = 0;
        auto seat = [&](int index) {
            return QThread::create([&, index] {
                const auto result = TImportPlatby(m_db.MainSetFile())
                                        .ImportStatement(2, file, QDate(2026, 12, 13));
                messages[index] = result.message;
                succeeded += result.ok ? 1 : 0;
            });
        };
        std::unique_ptr<QThread> first(seat(0));
        std::unique_ptr<QThread> second(seat(1));
        first->start();
        second->start();
        QTest::qWait(300);
        QVERIFY(first->isRunning() && second->isRunning());
        QVERIFY(holder.exec(u"SELECT RELEASE_LOCK(%1)"_s.arg(lockName)));
        QVERIFY(first->wait(30000));
        QVERIFY(second->wait(30000));
        QCOMPARE(succeeded.load(), 1);
        QVERIFY(messages.contains(u"Soubor výpisu byl již importován !"_s));
        QCOMPARE(Count(), 3);
    }

private:
    TProgramDatabase m_db{u"importplatby"_s};
    QTemporaryDir m_dir;
    int m_files = 0;
};

QTEST_GUILESS_MAIN(TstImportPlatby)
#include "tst_importplatby.moc"
