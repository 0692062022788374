#include "controls/TMonthEdit.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The month picker shows the month in the nominative and steps by month and year.
class TstMonthEdit : public QObject
{
    Q_OBJECT

private slots:
    void nominativeAndSteps()
    {
        TMonthEdit edit;
        edit.setLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        edit.setDate(QDate(2026, 3, 1));
        QCOMPARE(edit.text(), u"březen 2026"_s);
        edit.setCurrentSection(QDateTimeEdit::MonthSection);
        edit.stepBy(1);
        QCOMPARE(edit.date(), QDate(2026, 4, 1));
        QCOMPARE(edit.text(), u"duben 2026"_s);
        edit.setCurrentSection(QDateTimeEdit::YearSection);
        edit.stepBy(-1);
        QCOMPARE(edit.text(), u"duben 2025"_s);
        // Typed text is not taken: the date stays.
        edit.selectAll();
        QTest::keyClicks(&edit, u"xyz"_s);
        QCOMPARE(edit.date(), QDate(2025, 4, 1));
    }
};

QTEST_MAIN(TstMonthEdit)
#include "tst_monthedit.moc"
