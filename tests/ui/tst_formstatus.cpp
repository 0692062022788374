/*
 * Tests how a shared TGlobalStatus drives the TFormStatus form, TStatusBarMirror panels and a
 * TfSQLProgress window. Each test gets a fresh status and form from init(). Setting a text shows
 * the form on top with a running clock and copies the text to mirrored panels. Progress values
 * show or hide the bar, and -1 closes the window. Mirrors unregister when their panel's window is
 * destroyed, and an SQL sink turns "i / n" texts into a percent.
 */
#include "ui/TFormStatus.h"
#include "base/TGlobalStatus.h"
#include "controls/TStatusBarMirror.h"
#include "ui/TfSQLProgress.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTest>

using namespace Qt::StringLiterals;

// A window with a status bar of three panels, as the program's windows build theirs.
struct TPanelledWindow
{
    // Each label goes onto the window's status bar, which reparents it, so deleting the window
    // also deletes the labels and anything parented to them.
    TPanelledWindow()
    {
        for (int i = 0; i < 3; ++i) {
            panels.append(new QLabel(u"panel %1"_s.arg(i)));
            window->statusBar()->addWidget(panels.last());
        }
    }
    ~TPanelledWindow() { delete window; }

    // The window is built in the member initializer, before the constructor body, so the loop can
    // already reach its status bar.
    QMainWindow *window = new QMainWindow;
    QList<QLabel *> panels;
};

class TstFormStatus : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_status = std::make_unique<TGlobalStatus>();
        m_form = std::make_unique<TFormStatus>(m_status.get());
    }

    // The form goes first, because it was built on the status and must not outlive it.
    void cleanup()
    {
        m_form.reset();
        m_status.reset();
    }

    void textShowsTheWindowAndReachesShownPanels()
    {
        TPanelledWindow shown;
        TPanelledWindow hidden;
        TPanelledWindow report;
        // The shown and hidden windows differ only in visibility: a default mirror writes only
        // into a shown window's panel, while an Always mirror (report) writes regardless.
        new TStatusBarMirror(*m_status, shown.panels.at(1));
        new TStatusBarMirror(*m_status, hidden.panels.at(1));
        new TStatusBarMirror(*m_status, report.panels.at(1), TStatusBarMirror::TWhen::Always);
        shown.window->show();

        m_status->SetStatus(u"Načítám strávníky"_s);
        QVERIFY(m_form->isVisible());
        QVERIFY(!m_form->ProgressShown());
        QCOMPARE(m_form->StatusText(), u"Načítám strávníky"_s);
        QVERIFY(m_form->ClockRunning());
        QCOMPARE(m_form->windowFlags() & Qt::WindowStaysOnTopHint, Qt::WindowStaysOnTopHint);
        QCOMPARE(shown.panels.at(1)->text(), u"Načítám strávníky"_s);
        QCOMPARE(shown.panels.at(0)->text(), u"panel 0"_s);
        QCOMPARE(hidden.panels.at(1)->text(), u"panel 1"_s);
        QCOMPARE(report.panels.at(1)->text(), u"Načítám strávníky"_s);

        // Progress is set before the clear so the test also checks that clearing hides the bar and
        // stops the clock, not only the text.
        m_status->SetProgress(40);
        m_status->ClearStatus();
        QVERIFY(!m_form->isVisible());
        QVERIFY(!m_form->ProgressShown());
        QVERIFY(!m_form->ClockRunning());
        QCOMPARE(shown.panels.at(1)->text(), QString());
    }

    void destroyedWindowLeavesTheDisplay()
    {
        auto *window = new TPanelledWindow;
        new TStatusBarMirror(*m_status, window->panels.at(1), TStatusBarMirror::TWhen::Always);
        QCOMPARE(m_status->MirrorCount(), 1);
        // Deleting the window deletes the label and the mirror on it, taking the count from 1 to
        // 0, and the form keeps receiving texts afterwards.
        delete window;
        QCOMPARE(m_status->MirrorCount(), 0);
        m_status->SetStatus(u"Po zavření okna"_s);
        QCOMPARE(m_form->StatusText(), u"Po zavření okna"_s);
    }

    void panelsOutlivingTheDisplayAreSafe()
    {
        auto window = std::make_unique<TPanelledWindow>();
        window->window->show();
        QPointer<TStatusBarMirror> mirror = new TStatusBarMirror(*m_status, window->panels.at(2));
        m_status->SetStatus(u"Ukládání"_s);
        QCOMPARE(window->panels.at(2)->text(), u"Ukládání"_s);
        // The display is destroyed while the window and its mirror are still alive.
        m_form.reset();
        m_status.reset();
        // The panel keeps its last text and its mirror, which no longer reaches a display ...
        QVERIFY(mirror);
        QCOMPARE(window->panels.at(2)->text(), u"Ukládání"_s);
        // ... and goes with its window without touching the gone one (the sanitized build
        // reports any such use); a new display starts with no panels.
        window.reset();
        // The QPointer going null shows the mirror was destroyed together with its panel.
        QVERIFY(!mirror);
        TGlobalStatus fresh;
        QCOMPARE(fresh.MirrorCount(), 0);
    }

    void emptyTextWhileHiddenChangesOnlyTexts()
    {
        TPanelledWindow window;
        new TStatusBarMirror(*m_status, window.panels.at(1));
        window.window->show();
        // The clear is sent while the form is already hidden, so only the texts change.
        m_status->ClearStatus();
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->StatusText(), QString());
        QCOMPARE(window.panels.at(1)->text(), QString());
    }

    void progressOf_data()
    {
        QTest::addColumn<qint64>("i");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<int>("value");
        // A zero total must give 0 rather than fail.
        QTest::newRow("0 of 0") << qint64(0) << qint64(0) << 0;
        QTest::newRow("1 of 3") << qint64(1) << qint64(3) << 33;
    }

    void progressOf()
    {
        QFETCH(qint64, i);
        QFETCH(qint64, n);
        QFETCH(int, value);
        m_status->SetProgressOf(i, n);
        QVERIFY(m_form->isVisible());
        QVERIFY(m_form->ProgressShown());
        QCOMPARE(m_form->ProgressValue(), value);
    }

    void minusTwoHidesTheBarOnly()
    {
        m_status->SetStatus(u"Přepočet cen"_s);
        m_status->SetProgress(50);
        // -2 hides only the bar, keeping the window and its text.
        m_status->SetProgress(-2);
        QVERIFY(m_form->isVisible());
        QVERIFY(!m_form->ProgressShown());
        QCOMPARE(m_form->StatusText(), u"Přepočet cen"_s);
        // Progress shows the bar again.
        m_status->SetProgress(60);
        QVERIFY(m_form->ProgressShown());
        QCOMPARE(m_form->ProgressValue(), 60);
    }

    void minusOneClosesTheWindow()
    {
        m_status->SetProgress(10);
        // -1 hides the window and the bar and stops the clock, unlike -2.
        m_status->SetProgress(-1);
        QVERIFY(!m_form->isVisible());
        QVERIFY(!m_form->ProgressShown());
        QVERIFY(!m_form->ClockRunning());
        // A new text shows the window without the bar.
        m_status->SetStatus(u"Další krok"_s);
        QVERIFY(m_form->isVisible());
        QVERIFY(!m_form->ProgressShown());
    }

    void clockMovesWhileShown()
    {
        m_status->SetStatus(u"Hodiny"_s);
        const QPoint first = m_form->Hands().second;
        // The wait allows 2.5 s, so at least one one-second tick must fall inside it even if the
        // first tick comes late.
        QTRY_VERIFY_WITH_TIMEOUT(m_form->Hands().second != first, 2500);
        // The hands show the time of the last tick, at most a second ago.
        const QTime now = QTime::currentTime();
        const QPoint shown = m_form->Hands().second;
        // Either the current second or the one before is accepted, because the clock may not have
        // ticked since the wall time rolled over.
        QVERIFY(shown == ClockHands(now).second || shown == ClockHands(now.addSecs(-1)).second);
    }

    void sqlProgressFollowsTheTexts_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("percent");
        QTest::newRow("first part opens the window")
            << QStringList{u"MultiComm 0 / 3"_s} << true << u"MultiComm 0 / 3"_s << 0;
        // Texts 0 to 3 of 3 count four parts, so "2 / 3" is the third part of four: 2 of 4 gives
        // 50.
        QTest::newRow("third part of four")
            << QStringList{u"MultiComm 0 / 3"_s, u"MultiComm 2 / 3"_s} << true
            << u"MultiComm 2 / 3"_s << 50;
        QTest::newRow("the empty text closes it")
            << QStringList{u"MultiComm 0 / 3"_s, u"MultiComm 3 / 3"_s, QString()} << false
            << QString() << 0;
    }

    void sqlProgressFollowsTheTexts()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, visible);
        QFETCH(QString, shown);
        QFETCH(int, percent);
        // The progress window must exist before texts reach the sink, or there is nothing to show
        // them.
        auto progress = std::make_unique<TfSQLProgress>(m_status.get());
        const TGlobalStatus::TTextSink sink = m_status->SqlProgress();
        for (const QString &text : std::as_const(texts))
            sink(text);
        QCOMPARE(progress->isVisible(), visible);
        if (visible) {
            QCOMPARE(progress->Text(), shown);
            QCOMPARE(progress->Percent(), percent);
        }
        // Gone window: the sink is harmless.
        progress.reset();
        // Sending a text after the window is gone must not crash the test.
        sink(u"MultiComm 1 / 3"_s);
    }

private:
    // Recreated by init() and destroyed by cleanup() around every test.
    std::unique_ptr<TGlobalStatus> m_status;
    std::unique_ptr<TFormStatus> m_form;
};

QTEST_MAIN(TstFormStatus)
#include "tst_formstatus.moc"
