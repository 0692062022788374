/*
 * Checks the start-up's fixed texts through the static helpers of TStartup and a TfS object. Each
 * slot stands alone: loading Qt's translations, the window title built from the arguments and a
 * debug flag, the service code derived from a date and hour, and the splash list that keeps only
 * the latest steps.
 */
#include "base/TVersionInfo.h"
#include "ui/QtTranslations.h"
#include "ui/TStartup.h"
#include "ui/TfS.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// The start-up's own texts: window title, service technician's code, splash lines.
class TstStartupTexts : public QObject
{
    Q_OBJECT

private slots:
    // Qt's own buttons speak Czech once the program has loaded Qt's translations.
    void qtsOwnButtonsAreCzech()
    {
        // Must succeed before any button text is read, and the translation stays installed for the
        // later slots.
        QVERIFY(InstallQtTranslations());
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
        // The ampersand marks the keyboard accelerator in a button text, so it is removed before
        // comparing.
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), u"Zrušit"_s);
        QCOMPARE(box.button(QDialogButtonBox::Close)->text().remove(u'&'), u"Zavřít"_s);
    }

    void windowTitle()
    {
        const QStringList arguments{u"Obrisk"_s, u"cpt"_s, u"Test"_s};
        const QString version = TVersionInfo::OfProgram().Text();
        // With these arguments the expected title ends in "Test", the last argument, right after
        // the closing parenthesis with no space; taking the version from TVersionInfo keeps the
        // test off any fixed number.
        QCOMPARE(TStartup::TitleFor(arguments, false), u"Velimo - stravné ("_s + version + u")Test"_s);
        // The debug flag only appends " DBG" after everything else.
        QCOMPARE(TStartup::TitleFor(arguments, true), u"Velimo - stravné ("_s + version + u")Test DBG"_s);
    }

    void serviceCode_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("code");
        // (12*37 + 12*101 + 14*7) * (26 + 13) = 68406
        QTest::newRow("14:05") << QDateTime(QDate(2026, 12, 12), QTime(14, 5)) << u"8406"_s;
        QTest::newRow("same hour") << QDateTime(QDate(2026, 12, 12), QTime(14, 59)) << u"8406"_s;
        // Minutes do not count, since 14:59 gives the same code as 14:05. One hour later the hour
        // term grows by 7: (444 + 1212 + 105) * 39 = 68679, of which the last four digits remain.
        QTest::newRow("next hour") << QDateTime(QDate(2026, 12, 12), QTime(15, 5)) << u"8679"_s;
        // (1*37 + 1*101 + 0) * (0 + 13) = 1794
        QTest::newRow("new year") << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << u"1794"_s;
        // (3*37 + 5*101 + 22*7) * 13 = 10010
        QTest::newRow("padded") << QDateTime(QDate(2000, 5, 3), QTime(22, 0)) << u"0010"_s;
    }

    void serviceCode()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, code);
        QCOMPARE(TStartup::ServiceCode(at), code);
    }

    void splashShowsAtMostEightLines()
    {
        TfS splash;
        splash.AddStep(QString());
        // An empty step adds no line.
        QVERIFY(splash.Lines().isEmpty());
        for (int i = 1; i <= 10; ++i)
            splash.AddStep(u"Krok %1"_s.arg(i));
        // Ten steps leave only the last eight, Krok 3 to Krok 10, so the oldest lines drop off
        // first.
        QCOMPARE(splash.Lines().size(), 8);
        QCOMPARE(splash.Lines().first(), u"Krok 3"_s);
        QCOMPARE(splash.Lines().last(), u"Krok 10"_s);
    }
};

QTEST_MAIN(TstStartupTexts)
#include "tst_startuptexts.moc"
