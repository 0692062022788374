/*
 * Checks the command-line switch lookup, the window title and service code built from the
 * arguments, and the splash step list. Switch and value lookups match bare words in any case, and
 * the title, code and splash cases compare against exact expected results.
 */
#include "app/TSwitches.h"
#include "app/TVersionInfo.h"
#include "app/TfS.h"
#include "ui/TStartup.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstSwitches : public QObject
{
    Q_OBJECT

private slots:
    void switches_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("debug");
        QTest::newRow("lower") << QStringList{u"/opt/Obrisk"_s, u"debug"_s} << true;
        QTest::newRow("any case") << QStringList{u"/opt/Obrisk"_s, u"DeBuG"_s} << true;
        // Only the bare word counts: a leading slash or dash makes Has report false, as does an
        // absent switch.
        QTest::newRow("slash") << QStringList{u"/opt/Obrisk"_s, u"/debug"_s} << false;
        QTest::newRow("dash") << QStringList{u"/opt/Obrisk"_s, u"-debug"_s} << false;
        QTest::newRow("absent") << QStringList{u"/opt/Obrisk"_s} << false;
    }

    void switches()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, debug);
        QCOMPARE(TSwitches(arguments).Has(u"debug"_s), debug);
    }

    void valuesAndTitle()
    {
        const QStringList arguments{u"Obrisk"_s, u"cpt"_s, u"Test"_s};
        QCOMPARE(TSwitches(arguments).Value(u"CPT"_s), u"Test"_s);
        // A key given as the last argument has no following value, so Value returns a null
        // QString.
        QCOMPARE(TSwitches({u"Obrisk"_s, u"cpt"_s}).Value(u"cpt"_s), QString());
        const QString version = TVersionInfo::OfProgram().Text();
        QCOMPARE(TStartup::TitleFor(arguments, false), u"Velimo - stravné ("_s + version + u")Test"_s);
        QCOMPARE(TStartup::TitleFor(arguments, true), u"Velimo - stravné ("_s + version + u")Test DBG"_s);
    }

    void serviceCodeChangesWithTheHour()
    {
        const QDateTime at(QDate(2026, 12, 12), QTime(14, 5));
        const QString code = TStartup::ServiceCode(at);
        QCOMPARE(code.size(), 4);
        QVERIFY(std::all_of(code.begin(), code.end(), [](QChar c) { return c.isDigit(); }));
        // 14:05 and 14:59 fall in the same hour and must give the same code, while 15:05 must
        // differ.
        QCOMPARE(TStartup::ServiceCode(QDateTime(QDate(2026, 12, 12), QTime(14, 59))), code);
        QVERIFY(TStartup::ServiceCode(QDateTime(QDate(2026, 12, 12), QTime(15, 5))) != code);
    }

    void splashShowsAtMostEightLines()
    {
        TfS splash;
        splash.AddStep(QString());
        QVERIFY(splash.Lines().isEmpty());
        // Ten steps are added and only the last eight stay, so lines run from step 3 to step 10;
        // the earlier empty step added none.
        for (int i = 1; i <= 10; ++i)
            splash.AddStep(u"Krok %1"_s.arg(i));
        QCOMPARE(splash.Lines().size(), 8);
        QCOMPARE(splash.Lines().first(), u"Krok 3"_s);
        QCOMPARE(splash.Lines().last(), u"Krok 10"_s);
    }
};

QTEST_MAIN(TstSwitches)
#include "tst_switches.moc"
