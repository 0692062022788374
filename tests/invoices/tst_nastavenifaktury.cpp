#include "TProgramDatabase.h"
#include "app/TNastaveni.h"
#include "base/DataFileRoutines.h"
#include "base/RegistryStore.h"
#include "base/SeatFiles.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "invoices/TFakturace.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The settings window's invoice counter is the one the seats share.
class TstNastaveniFaktury : public QObject
{
    Q_OBJECT

private:
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TProgram::SetFolder(m_dir.path());
        RegistryStore::SetFolder(m_dir.filePath(u"config"_s));
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
    }
    void cleanupTestCase()
    {
        TDbConnection::SetProgram(nullptr);
        TProgram::SetFolder({});
    }

    void patternCounterIsShared()
    {
        TNastaveni settings;
        QVERIFY(ExecSQL(u"DELETE FROM tnastaveni"_s) >= 0);
        // Before any invoice: the seat's own counter.
        settings.SetFakturaCounter(12);
        QCOMPARE(settings.FakturaPattern().counter, 12);

        TNumberPattern pattern = settings.FakturaPattern();
        pattern.prefix = u"S"_s;
        pattern.counter = 40;
        settings.SetFakturaPattern(pattern);
        QCOMPARE(Text(u"SELECT FakturaCounter FROM tnastaveni"_s), u"40"_s);
        QCOMPARE(settings.FakturaCounter(), 40);

        // Another seat numbered meanwhile: this seat's window shows the shared counter.
        TFakturace::TFaktura f;
        f.vystavitelId = 1;
        f.platceId = 2;
        f.od = f.do_ = QDate(2026, 3, 1);
        const auto saved = TFakturace(m_db.MainSetFile(), m_dir.filePath(u"other.dat"_s)).Save(f);
        QVERIFY(saved.ok);
        QCOMPARE(saved.cislo, u"40"_s);
        QCOMPARE(settings.FakturaPattern().counter, 41);
        QCOMPARE(settings.NextFakturaNumber(), u"S41"_s);
    }

private:
    QTemporaryDir m_dir;
    TProgramDatabase m_db{u"nastavenifaktury"_s};
};

QTEST_GUILESS_MAIN(TstNastaveniFaktury)
#include "tst_nastavenifaktury.moc"
