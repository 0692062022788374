/*
 * Tests TSwitches over argument lists. Has finds a bare switch word in any case, but not one
 * written with a slash or dash. Value returns the argument after a named switch, or empty text
 * when nothing follows it.
 */
#include "base/TSwitches.h"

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
        // Each list begins with a program path, as in a process's argument list.
        QTest::newRow("lower") << QStringList{u"/opt/Obrisk"_s, u"debug"_s} << true;
        QTest::newRow("any case") << QStringList{u"/opt/Obrisk"_s, u"DeBuG"_s} << true;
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

    void values()
    {
        const QStringList arguments{u"Obrisk"_s, u"cpt"_s, u"Test"_s};
        QCOMPARE(TSwitches(arguments).Value(u"CPT"_s), u"Test"_s);
        QCOMPARE(TSwitches({u"Obrisk"_s, u"cpt"_s}).Value(u"cpt"_s), QString());
    }
};

// Unlike the other test files, this one uses QTEST_MAIN, which creates a full application object.
QTEST_MAIN(TstSwitches)
#include "tst_switches.moc"
