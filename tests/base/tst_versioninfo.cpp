/*
 * Tests TVersionInfo. OfProgram must report the major and build numbers from VelimoVersion.h. Text
 * and ShortText must turn the four numbers and three flags into fixed forms, and Compare must
 * order version strings part by part as numbers. The fields are public and set directly in the
 * text tests, so those tests do not depend on the program's own version.
 */
#include "base/TVersionInfo.h"

#include "VelimoVersion.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstVersionInfo : public QObject
{
    Q_OBJECT

private slots:
    void programVersionComesFromTheBuild()
    {
        const TVersionInfo v = TVersionInfo::OfProgram();
        QCOMPARE(v.Major, VELIMO_VERSION_MAJOR);
        QCOMPARE(v.Build, VELIMO_VERSION_BUILD);
        // Text starts with the four numbers joined by dots, and any flags follow them.
        QVERIFY(v.Text().startsWith(u"%1.%2.%3.%4"_s.arg(v.Major).arg(v.Minor).arg(v.Release).arg(v.Build)));
    }

    void texts_data()
    {
        QTest::addColumn<bool>("preRelease");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("isPrivate");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("shortForm");
        // ShortText puts major.minor first and release.build in parentheses, as 2.5 (Build 1.30).
        QTest::newRow("no flags") << false << false << false << u"2.5.1.30"_s << u"2.5 (Build 1.30)"_s;
        // A flag adds a suffix: Debug build in Text, (Debug) in ShortText.
        QTest::newRow("debug") << false << true << false << u"2.5.1.30 (Debug build)"_s << u"2.5 (Build 1.30) (Debug)"_s;
        // Flags share one suffix, with Pre-Release before Private.
        QTest::newRow("pre-release private") << true << false << true
                                             << u"2.5.1.30 (Pre-Release Private build)"_s
                                             << u"2.5 (Build 1.30) (Pre-Release Private)"_s;
    }

    void texts()
    {
        QFETCH(bool, preRelease);
        QFETCH(bool, debug);
        QFETCH(bool, isPrivate);
        QFETCH(QString, plain);
        QFETCH(QString, shortForm);
        TVersionInfo v;
        v.Major = 2;
        v.Minor = 5;
        v.Release = 1;
        v.Build = 30;
        v.PreRelease = preRelease;
        v.Debug = debug;
        v.Private = isPrivate;
        QCOMPARE(v.Text(), plain);
        QCOMPARE(v.ShortText(), shortForm);
    }

    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        // Only the sign of Compare is checked.
        QTest::newRow("equal") << u"1.2.3.4"_s << u"1.2.3.4"_s << 0;
        QTest::newRow("build") << u"1.2.3.4"_s << u"1.2.3.5"_s << -1;
        QTest::newRow("major") << u"2.0.0.0"_s << u"1.99.99.99"_s << 1;
        // A build number of two digits must not outrank the next release.
        QTest::newRow("build above 9") << u"1.2.3.15"_s << u"1.2.4.4"_s << -1;
        // Missing parts count as 0, and an empty string ranks below 0.0.0.1.
        QTest::newRow("missing parts") << u"1.2"_s << u"1.2.0.0"_s << 0;
        QTest::newRow("empty") << QString() << u"0.0.0.1"_s << -1;
    }

    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int result = TVersionInfo::Compare(a, b);
        // (result > 0) - (result < 0) maps any positive, zero or negative result to 1, 0 or -1.
        QCOMPARE((result > 0) - (result < 0), sign);
    }
};

QTEST_GUILESS_MAIN(TstVersionInfo)
#include "tst_versioninfo.moc"
