/*
 * Drives the main window, TfMainOld, on a database that has its tables but no boarders, and checks
 * TFirstRunGuide inside it. initTestCase points the registry and program folders at temporary
 * folders, copies MainSet.dat, grants the user all rights, starts the program and waits for the
 * list to load. The slots run in order and build on each other: an empty canteen first, then
 * company and price rows tick their steps, then a first boarder hides the guide. cleanupTestCase
 * destroys the window before the variables it was built from.
 */
#include "FittingTexts.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "WhenReady.h"
#include "app/TMainVars.h"
#include "base/RegistryStore.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "orders/TFormCiselniky.h"
#include "ui/TFirstRunGuide.h"
#include "ui/TfMainOld.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// A canteen without boarders opens on the steps to set it up: each ticked once done, each
// opening its window; the guide goes once the first boarder is there.
class TstFirstRunGuide : public QObject
{
    Q_OBJECT

private:
    // The guide is looked up as a child of the main window, so this returns null if the window
    // made none.
    TFirstRunGuide *Guide() const { return m_main->findChild<TFirstRunGuide *>(); }

    QStringList Ticks() const
    {
        QStringList ticks;
        for (const TSetupSteps::TStep &step : Guide()->Steps())
            ticks << (step.done ? u"✔"_s : u"○"_s) + step.title;
        return ticks;
    }

    void LoadList()
    {
        // The spy is set before LoadList so that it catches ListLoaded even if the signal comes
        // during the call; the wait allows 5 s.
        QSignalSpy loaded(m_main.get(), &TfMainOld::ListLoaded);
        m_main->LoadList();
        QVERIFY(loaded.wait(5000));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        RegistryStore::SetFolder(m_registry.path());
        TProgram::SetFolder(m_folder.path());
        // MainSet.dat must be in the program folder before the main window is built.
        QVERIFY(QFile::copy(m_db.MainSetFile(), m_folder.filePath(u"MainSet.dat"_s)));
        m_vars = std::make_unique<TMainVars>();
        m_vars->AttachConnection(TDbConnection::Program());
        m_vars->Rights.SetUser(1, u"Správce"_s);
        // One '1' per right grants the user each right.
        m_vars->Rights.SetRights(QString(TRightsManager::RightCount, u'1'));
        // m_vars is created first and reset last, because the window is built from it.
        m_main = std::make_unique<TfMainOld>(*m_vars);
        m_main->show();
        m_main->StartProgram(u"Obrisk"_s);
        LoadList();
    }

    void cleanupTestCase()
    {
        m_main.reset();
        m_vars.reset();
        TProgram::SetStarted(false);
        TProgram::SetFolder({});
        TDbConnection::SetProgram(nullptr);
    }

    // An empty database: every step open, shown at both screen sizes without a clipped text.
    void stepsOfAnEmptyCanteen_data()
    {
        QTest::addColumn<QSize>("size");
        // Each row's window size sits a little under the screen size its name gives.
        QTest::newRow("1024x768") << QSize(1000, 700);
        QTest::newRow("1280x900") << QSize(1260, 840);
    }

    void stepsOfAnEmptyCanteen()
    {
        QFETCH(QSize, size);
        QVERIFY(Guide());
        QVERIFY(Guide()->isVisible());
        QCOMPARE(Ticks(), (QStringList{u"○Firma a účet jídelny"_s, u"○Číselníky"_s, u"○Ceník"_s,
                                       u"○Strávníci"_s, u"○Terminály a čipy"_s}));
        m_main->resize(size);
        // The wait lets the window lay out at its new size before it is grabbed and checked.
        QTest::qWait(50);
        QVERIFY(m_main->grab().save(QCoreApplication::applicationDirPath() + u"/firstrunguide-"_s
                                    + QString::number(size.width()) + u".png"_s));
        QVERIFY2(ClippedTexts(m_main.get()).isEmpty(),
                 qPrintable(ClippedTexts(m_main.get()).join(u"; "_s)));
    }

    // A step done is ticked when the guide reads again; "Otevřít" of the prices opens the code
    // lists on their price page.
    void stepsTickedAndOpened()
    {
        // The inserts add a company row with account and bank code, a category and one price; the
        // code-list step stays open even with the category there.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO dodavatel (nazev, cislo_uctu, kod_banky, provozovna) VALUES "
                    "('Školní jídelna Lipová', '123456789', '0100', 1)"_s,
                    u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Žáci')"_s,
                    u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, Cena1VcetneDPH) "
                    "VALUES (1, 1, '2026-01-01', 30)"_s})
                >= 0);
        // The ticks change only when the guide reads the database again.
        Guide()->Refresh();
        QCOMPARE(Ticks(), (QStringList{u"✔Firma a účet jídelny"_s, u"○Číselníky"_s, u"✔Ceník"_s,
                                       u"○Strávníci"_s, u"○Terminály a čipy"_s}));
        int page = -1;
        // WhenReady waits for the code-list window to become the modal window, records its page
        // and closes it. It is armed before the click because the modal window blocks the click
        // until it closes.
        WhenReady(
            this, [] { return qobject_cast<TFormCiselniky *>(QApplication::activeModalWidget()); },
            [&page] {
                auto *window = qobject_cast<TFormCiselniky *>(QApplication::activeModalWidget());
                page = window->Pages()->currentIndex();
                window->reject();
            });
        Guide()->Button(TSetupSteps::Prices)->click();
        // Page index 2 is the price page.
        QCOMPARE(page, 2);
    }

    // The first boarder: the guide goes.
    void guideGoesWithTheFirstBoarder()
    {
        // Exactly one boarder row is inserted, and reloading the list makes the guide disappear.
        QVERIFY(ExecSQL(u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, "
                        "StravnikJmeno) VALUES (1, 'Adámek', 'Jan')"_s)
                == 1);
        LoadList();
        QVERIFY(!Guide()->isVisible());
    }

private:
    // The database, both folders, the variables and the window live as long as the test object and
    // are shared by all slots.
    TProgramDatabase m_db{u"firstrunguide"_s};
    QTemporaryDir m_registry;
    QTemporaryDir m_folder;
    std::unique_ptr<TMainVars> m_vars;
    std::unique_ptr<TfMainOld> m_main;
};

// Widgets are shown, so a full application is needed.
QTEST_MAIN(TstFirstRunGuide)
#include "tst_firstrunguide.moc"
