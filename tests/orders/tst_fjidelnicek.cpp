/*
 * Drives TfJidelnicek, the weekly menu window, against its own test database: initTestCase adds
 * five courses, one hidden, and saves soup and both lunches for each weekday of the week of 2
 * March 2026. The slots then load weeks, edit them through the window's accessors, save or print,
 * and read the stored days back through TJidelnicek::Read. Message boxes are answered by
 * TDialogScript and other modal windows by WhenModal. The slots run in order on the same rows: the
 * snack and the emptied lunch written by weekEditedAndSaved are what weekCopied copies and
 * printAndRights prints.
 */
#include "FittingTexts.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TJidelnicek.h"
#include "orders/TfAlergeny.h"
#include "orders/TfJidelnicek.h"
#include "reports/TPreviewForm.h"
#include "users/RightsCatalogue.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include "controls/TWrappingLineField.h"
#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The window "Jídelníček" as the kitchen uses it: a week of a school canteen with a soup, two
// lunches and a snack.
class TstFJidelnicek : public QObject
{
    Q_OBJECT

private:
    TProgramDatabase m_db{u"fjidelnicek"_s};

    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    // A window context on the test database; with mayEdit false every right but CodeListsCourses
    // is granted, which is how printAndRights gets a window that may only look and print.
    TfJidelnicek::TContext Context(bool mayEdit = true)
    {
        TfJidelnicek::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.hasRight
            = [mayEdit](int right) { return mayEdit || right != Right::CodeListsCourses; };
        return context;
    }

    // The stored meals of a day as "course:name:allergens", in the courses' order.
    static QString Day(const QDate &day)
    {
        QStringList meals;
        // A failed read counts as a day with no meals, so the comparison shows an empty text
        // instead of stopping here.
        for (const TMenuEntry &e : TJidelnicek::Read(day, day).value_or(QList<TMenuEntry>())) {
            QStringList numbers;
            for (const int n : e.allergens)
                numbers << QString::number(n);
            // The two-argument arg fills %2 and %3 in one pass, so a percent sign inside a meal
            // name is not replaced again.
            meals << u"%1:%2:%3"_s.arg(e.courseId).arg(e.name, numbers.join(u','));
        }
        return meals.join(u' ');
    }

    // Runs `act` while a modal window of type T shows, hands it to `answer`, which closes it.
    template<typename T>
    static void WhenModal(const std::function<void()> &act, const std::function<void(T *)> &answer)
    {
        // The timer must run before act: act opens the window with its own event loop and does not
        // return until it closes, so only the timer's ticks inside that loop can reach the window.
        QTimer watch;
        watch.setInterval(20);
        bool seen = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Any other modal window, or none, gives null and the tick waits for the next one.
            auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!window || seen)
                return;
            // seen and stop keep answer to one call, though further ticks may already be queued.
            seen = true;
            watch.stop();
            answer(window);
        });
        watch.start();
        act();
        // Fails when act returned without a window of type T ever being active.
        QVERIFY(seen);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Course order puts soup (id 5, order 1) first, then the two lunches and the snack; supper
        // has ZobrazitChod 0.
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, ZobrazitChod) "
                "VALUES (1, 'Oběd 1', 'O1', 2, 1), (2, 'Oběd 2', 'O2', 3, 1), "
                "(3, 'Přesnídávka', 'PR', 4, 1), (4, 'Večeře', 'VE', 5, 0), "
                "(5, 'Polévka', 'PO', 1, 1)"_s})
            >= 0);
        // 2 March 2026 is a Monday, so addDays(0) to addDays(4) gives Monday to Friday.
        const QDate monday(2026, 3, 2);
        const QStringList soups{u"Hovězí vývar s nudlemi"_s, u"Čočková"_s,
                                u"Zeleninová s kroupami"_s, u"Brokolicový krém"_s,
                                u"Rybí polévka"_s};
        const QStringList lunches{u"Kuře na paprice, těstoviny"_s,
                                  u"Vepřový guláš, houskový knedlík"_s,
                                  u"Rizoto s kuřecím masem, okurka"_s,
                                  u"Špagety po boloňsku, sýr"_s, u"Rybí filé, bramborová kaše"_s};
        for (int d = 0; d < 5; ++d) {
            // Each entry gives the course id, the name and the allergen numbers; the first two
            // members stay 0 and empty. No snack is saved here; weekEditedAndSaved adds Monday's.
            QVERIFY(TJidelnicek::SaveDay(monday.addDays(d),
                                         {{0, {}, 5, soups.at(d), {1, 9}},
                                          {0, {}, 1, lunches.at(d), {1, 3, 7}},
                                          {0, {}, 2, u"Zeleninový salát s tofu"_s, {6, 10}}})
                        .ok);
        }
    }

    // Resets TDbConnection's program before m_db goes away with the test object.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // The week of 2 March: loaded, looked at, a meal named and its allergens ticked in the small
    // dialog, a lunch emptied; saving writes the days as shown.
    void weekEditedAndSaved()
    {
        TfJidelnicek window(Context());
        // A Wednesday is given; the window shows the whole week from its Monday.
        QVERIFY(window.ShowWeek(QDate(2026, 3, 4)));
        QCOMPARE(window.windowTitle(), u"Jídelníček"_s);
        QCOMPARE(window.Monday(), QDate(2026, 3, 2));
        // Soup, two lunches and the snack; supper is not written for.
        QCOMPARE(window.CourseCount(), 4);
        // NameEdit and AllergenButton take the day counted from Monday (0) and the course in shown
        // order: 0 soup, 1 and 2 the lunches, 3 the snack.
        QCOMPARE(window.NameEdit(0, 0)->text(), u"Hovězí vývar s nudlemi"_s);
        QCOMPARE(window.AllergenButton(0, 1)->text(), u"1, 3, 7"_s);
        // Day 5 is Saturday, for which nothing was saved.
        QCOMPARE(window.AllergenButton(5, 1)->text(), u"–"_s);

        window.show();
        // The window must fit a 1024 by 768 screen.
        QVERIFY(window.width() <= 1024 && window.height() <= 768);
        QTest::qWait(30);
        // The shot is left beside the test program to be looked at.
        QVERIFY(
            window.grab().save(QCoreApplication::applicationDirPath() + u"/tst_fjidelnicek.png"_s));
        QVERIFY2(ClippedTexts(&window).isEmpty(), qPrintable(ClippedTexts(&window).join(u"; "_s)));
        // Every meal of the week shows whole: a long name wraps within its field's two lines.
        for (int d = 0; d < 5; ++d)
            for (int c = 0; c < window.CourseCount(); ++c)
                QVERIFY2(window.NameEdit(d, c)->ShownLines() <= 2,
                         qPrintable(window.NameEdit(d, c)->text()));

        // Monday's snack, empty so far.
        window.NameEdit(0, 3)->setText(u"Rohlík s máslem, kakao"_s);
        WhenModal<TfAlergeny>(
            [&] { window.AllergenButton(0, 3)->click(); },
            [](TfAlergeny *dialog) {
                QCOMPARE(dialog->windowTitle(), u"Alergeny"_s);
                QCOMPARE(dialog->Box(1)->text(), u"1 Obiloviny obsahující lepek"_s);
                QCOMPARE(dialog->Box(14)->text(), u"14 Měkkýši"_s);
                // Ticked as 7 then 1; the button lists them ascending.
                dialog->Box(7)->setChecked(true);
                dialog->Box(1)->setChecked(true);
                QVERIFY(dialog->grab().save(QCoreApplication::applicationDirPath()
                                            + u"/tst_fjidelnicek_alergeny.png"_s));
                QVERIFY2(ClippedTexts(dialog).isEmpty(),
                         qPrintable(ClippedTexts(dialog).join(u"; "_s)));
                // Applying closes the dialog, so click returns and WhenModal can check it was
                // seen.
                dialog->ApplyButton()->click();
            });
        QCOMPARE(window.AllergenButton(0, 3)->text(), u"1, 7"_s);
        // Tuesday's second lunch emptied: saving removes that meal, as the Tuesday check below
        // shows.
        window.NameEdit(1, 2)->clear();
        QVERIFY(window.HasChanges());
        QVERIFY(window.Save());
        QVERIFY(!window.HasChanges());
        QCOMPARE(Day(QDate(2026, 3, 2)),
                 u"5:Hovězí vývar s nudlemi:1,9 1:Kuře na paprice, těstoviny:1,3,7 "
                 "2:Zeleninový salát s tofu:6,10 3:Rohlík s máslem, kakao:1,7"_s);
        QCOMPARE(Day(QDate(2026, 3, 3)),
                 u"5:Čočková:1,9 1:Vepřový guláš, houskový knedlík:1,3,7"_s);
        // No allergen row is left without its meal, the emptied lunch's included.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM jidloalergeny a LEFT JOIN jidlo j ON j.id = a.JidloId "
                      "WHERE j.id IS NULL"_s),
                 u"0"_s);
    }

    // A change not saved is asked about before the week changes: "Storno" stays with it,
    // "Zrušit" drops it and moves on.
    void pendingChangesAreAskedAbout()
    {
        TfJidelnicek window(Context());
        QVERIFY(window.ShowWeek(QDate(2026, 3, 2)));
        // Wednesday's first lunch changed and not saved.
        window.NameEdit(2, 1)->setText(u"Smažený sýr, hranolky"_s);
        {
            TDialogScript script;
            // Answered in order: the first week change gets Storno, the second Zrušit.
            script.Expect(u"Jídelníček byl změněn"_s, u"Storno"_s);
            script.Expect(u"Jídelníček byl změněn"_s, u"Zrušit"_s);
            // 10 March lies in the week of Monday 9 March.
            window.WeekEdit()->setDate(QDate(2026, 3, 10));
            QCOMPARE(window.Monday(), QDate(2026, 3, 2));
            // Storno also puts the date field back to the shown week's Monday.
            QCOMPARE(window.WeekEdit()->date(), QDate(2026, 3, 2));
            QCOMPARE(window.NameEdit(2, 1)->text(), u"Smažený sýr, hranolky"_s);
            window.WeekEdit()->setDate(QDate(2026, 3, 10));
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // After Zrušit the window shows the new week, which has no meals, and the dropped change
        // never reached the database: Wednesday keeps its risotto.
        QCOMPARE(window.Monday(), QDate(2026, 3, 9));
        QCOMPARE(window.NameEdit(2, 1)->text(), QString());
        QCOMPARE(Day(QDate(2026, 3, 4)),
                 u"5:Zeleninová s kroupami:1,9 1:Rizoto s kuřecím masem, okurka:1,3,7 "
                 "2:Zeleninový salát s tofu:6,10"_s);
    }

    // "Kopírovat týden…" asks for the target week's Monday and whether to replace it.
    void weekCopied()
    {
        TfJidelnicek window(Context());
        QVERIFY(window.ShowWeek(QDate(2026, 3, 2)));
        TDialogScript script;
        // 1 April 2026 is a Wednesday; the question names its Monday, 30 March.
        script.ExpectInput(u"Pondělí týdne"_s, u"1.4.2026"_s);
        // Ne: nothing is copied and the window stays on 2 March.
        script.Expect(u"Jídelníček týdne od 2.3.2026 nahradí jídelníček týdne od 30.3.2026."_s,
                      u"Ne"_s);
        // There is no 31 April: the date is refused and nothing is asked.
        script.ExpectInput(u"Pondělí týdne"_s, u"31.4.2026"_s);
        script.Expect(u"Datum 31.4.2026 není platné"_s, u"Ok"_s);
        script.ExpectInput(u"Pondělí týdne"_s, u"1.4.2026"_s);
        script.Expect(u"Jídelníček týdne od 2.3.2026 nahradí jídelníček týdne od 30.3.2026."_s,
                      u"Ano"_s);
        script.Expect(u"Jídelníček zkopírován."_s, u"Ok"_s);
        // Three clicks, one per round of the script: refused by Ne, refused as a date, then
        // copied.
        for (int i = 0; i < 3; ++i)
            window.CopyButton()->click();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // After copying the window shows the target week.
        QCOMPARE(window.Monday(), QDate(2026, 3, 30));
        QCOMPARE(window.NameEdit(4, 1)->text(), u"Rybí filé, bramborová kaše"_s);
        // The target days equal the source, Monday's snack with allergens 1 and 7 included.
        QCOMPARE(Day(QDate(2026, 3, 30)), Day(QDate(2026, 3, 2)));
    }

    // A day the canteen is closed: the window says so beside its day, and the printed menu says
    // "Nevaří se" with the reason instead of the meals entered for it.
    void closedDayIsMarked()
    {
        // Wednesday 4 March closed for a reason; ExecSQL gives the one inserted row.
        QVERIFY(ExecSQL(u"INSERT INTO provozniuzavreni (Datum, Duvod) VALUES ('2026-03-04', "
                        "'Sanitární den')"_s)
                == 1);
        TfJidelnicek window(Context());
        QVERIFY(window.ShowWeek(QDate(2026, 3, 2)));
        QStringList marked;
        // Marks are found by label text; a label's first line is the day and date, its tool tip
        // the reason.
        for (const QLabel *label : window.findChildren<QLabel *>())
            if (label->text().contains(u"nevaří se"_s))
                marked << label->text().section(u'\n', 0, 0) + u" / "_s + label->toolTip();
        // Sorted, so the order of the labels in the window does not matter.
        marked.sort();
        // Saturday and Sunday are marked too, with the day's name as the reason.
        QCOMPARE(marked, (QStringList{u"Neděle 8.3. / Nevaří se: Neděle"_s,
                                      u"Sobota 7.3. / Nevaří se: Sobota"_s,
                                      u"Středa 4.3. / Nevaří se: Sanitární den"_s}));
        window.show();
        QTest::qWait(30);
        QVERIFY(window.grab().save(QCoreApplication::applicationDirPath()
                                   + u"/tst_fjidelnicek_zavreno.png"_s));
        QVERIFY2(ClippedTexts(&window).isEmpty(), qPrintable(ClippedTexts(&window).join(u"; "_s)));
        QString model;
        // The print button opens the preview modally; its report text is taken and the preview
        // rejected so click returns.
        WhenModal<TPreviewForm>([&] { window.PrintButton()->click(); },
                                [&model](TPreviewForm *preview) {
                                    model = preview->Report().ModelText();
                                    preview->reject();
                                });
        QVERIFY2(model.contains(u"|Nevaří se (Sanitární den)|"_s), qPrintable(model));
        // Wednesday's lunch is left out of the print, while Thursday's meals still show.
        QVERIFY2(!model.contains(u"Rizoto s kuřecím masem"_s), qPrintable(model));
        QVERIFY2(model.contains(u"|Špagety po boloňsku, sýr|"_s), qPrintable(model));
        // Removed so the closure does not reach printAndRights.
        QVERIFY(ExecSQL(u"DELETE FROM provozniuzavreni"_s) >= 0);
    }

    // "Tisk" shows the week's menu in the preview; without the courses' right nothing is written.
    void printAndRights()
    {
        TfJidelnicek window(Context(false));
        QVERIFY(window.ShowWeek(QDate(2026, 3, 2)));
        QVERIFY(!window.SaveButton()->isEnabled());
        QVERIFY(!window.CopyButton()->isEnabled());
        QVERIFY(window.NameEdit(0, 0)->isReadOnly());
        QVERIFY(!window.AllergenButton(0, 0)->isEnabled());
        QString model;
        WhenModal<TPreviewForm>([&] { window.PrintButton()->click(); },
                                [&model](TPreviewForm *preview) {
                                    model = preview->Report().ModelText();
                                    preview->reject();
                                });
        // The print has the title, the dated Monday, the snack saved in weekEditedAndSaved with
        // its allergens, and the name of allergen 14, which no meal of the week has.
        for (const QString &text : {u"|Jídelníček|"_s, u"|Pondělí 2.3.2026|"_s,
                                    u"|Rohlík s máslem, kakao|"_s, u"|1, 7|"_s, u"|Měkkýši|"_s})
            QVERIFY2(model.contains(text), qPrintable(text + u'\n' + model));
    }
};

QTEST_MAIN(TstFJidelnicek)
#include "tst_fjidelnicek.moc"
