#include "TStartup.h"

#include "base/TCanteenClock.h"
#include "TfMainOld.h"
#include "TfOProgramu.h"
#include "base/FileRoutines.h"
#include "base/SeatFiles.h"
#include "base/SetIni.h"
#include "app/TConnectionSetup.h"
#include "base/TDataFile.h"
#include "base/TDialogs.h"
#include "data/TCanteenZone.h"
#include "TFormServisEditor.h"
#include "TFormStatus.h"
#include "app/TMainVars.h"
#include "app/TSettingsApply.h"
#include "base/TProgram.h"
#include "base/TSwitches.h"
#include "app/TTables.h"
#include "base/TVersionInfo.h"
#include "TfConnect.h"
#include "TfS.h"
#include "TfSQLProgress.h"
#include "schema/TShippedMainSet.h"
#include "schema/TNetVersion.h"
#include "schema/TUpdateChecks.h"
#include "schema/TUpdaterFiles.h"
#include "schema/TUsageReport.h"
#include "schema/TVersionSteps.h"
#include "users/TFormUzivatel.h"
#include "users/TFormUzivatele.h"
#include "users/TfPrihlaseni.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// A start-up step that cannot go on; its text is the message for the operator.
struct TStartupStop
{
    QString message;
};

} // namespace

TStartup::TStartup(const QStringList &arguments)
    : m_arguments(arguments)
{
}

TStartup::~TStartup()
{
    TDataFile::SetRepairNotice({});
    // Windows before the data modules they use; the service editor before the main window it
    // belongs to.
    m_servisEditor.reset();
    m_login.reset();
    m_connect.reset();
    m_main.reset();
    m_status.reset();
    m_about.reset();
    m_user.reset();
    m_rights.reset();
    m_tables.reset();
    m_splash.reset();
    m_sqlProgress.reset();
    m_vars.reset();
}

QString TStartup::TitleFor(const QStringList &arguments, bool serviceMode)
{
    return TProgram::WindowTitle(arguments, serviceMode);
}

QString TStartup::ServiceCode(const QDateTime &when)
{
    const QDate day = when.date();
    const qint64 seed = (qint64(day.day()) * 37 + day.month() * 101 + when.time().hour() * 7)
        * (day.year() % 100 + 13);
    return QString::number(seed % 10000).rightJustified(4, u'0');
}

void TStartup::Step(const QString &splashLine)
{
    if (m_splash)
        m_splash->AddStep(splashLine);
    if (TProgram::ServiceMode() && m_vars && !splashLine.isEmpty())
        m_vars->Logger.Log(splashLine);
}

bool TStartup::Run()
{
    TProgram::SetStarted(false);
    try {
        RunSteps();
    } catch (const TStartupStop &stop) {
        if (!stop.message.isEmpty()) {
            if (m_vars)
                m_vars->Logger.Log(stop.message);
            ShowError(stop.message);
        }
        TProgram::SetStarted(false);
        return false;
    } catch (const std::exception &error) {
        // Also before the event log exists: the message still reaches the operator.
        const QString message = QString::fromLocal8Bit(error.what());
        if (m_vars)
            m_vars->Logger.Log(message);
        ShowError(message);
        TProgram::SetStarted(false);
        return false;
    }
    if (!m_login || !m_login->LoggedIn()) {
        TProgram::SetStarted(false);
        return false;
    }
    return true;
}

void TStartup::RunSteps()
{
    const TSwitches switches(m_arguments);
    TProgram::SetServiceMode(switches.Has(u"debug"_s));
    // No display name: Qt would add it to every window's title ("Bankovní operace — Velimo -
    // stravné (1.0.0.1) DBG"), which the title bars of the dialogs then cut. The program's name
    // and version stand in the main window's title only.

    // Neuvo replaces the program's files while it holds its lock: starting now would run half
    // of an old and half of a new program.
    const TUpdaterFiles updater(m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                          : m_programFolder);
    if (updater.Installing())
        throw TStartupStop{u"Probíhá instalace aktualizace, spusťte program za chvíli."_s};
    WriteEmbeddedFiles();
    // Made before the event log first writes it, so that the log and the report agree.
    TUsageReport::EnsureIdentifier();
    m_vars = std::make_unique<TMainVars>();
    // What the last update did, told once.
    if (const TUpdaterFiles::TOutcome outcome = updater.TakeOutcome(); outcome.present) {
        m_vars->Logger.Log(u"Aktualizace programu: "_s + outcome.line);
        if (!outcome.failure.isEmpty())
            ShowWarning(u"Aktualizace se nezdařila: %1"_s.arg(outcome.failure));
    }
    updater.RemoveArchive();
    // Log files of days long gone; the seat would keep one a day for ever.
    if (const int removed = TLogger::RemoveOldFiles(TLogger::KeptDays(), TCanteenClock::Today());
        removed > 0)
        m_vars->Logger.Log(u"Smazány staré soubory protokolu: %1"_s.arg(removed));
    // A damaged or cut MainSet.dat would leave tables uncreated, or end the start-up midway.
    if (const QString problem = TVersionSteps::MainSetProblem(m_vars->MainSetFile);
        !problem.isEmpty())
        throw TStartupStop{problem};
    // A seat file repaired on writing (its damaged tail cut, a copy kept) goes into the log.
    TDataFile::SetRepairNotice([this](const QString &notice) { m_vars->Logger.Log(notice); });
    m_sqlProgress = std::make_unique<TfSQLProgress>(&m_vars->Status);
    EnsureEncodingEntry();
    m_title = TitleFor(m_arguments, false);

    m_splash = std::make_unique<TfS>();
    m_splash->show();
    m_splash->repaint();

    CreateWindows();

    if (TProgram::ServiceMode()) {
        QDir().mkpath(TProgram::Folder() + u"Debug"_s);
        m_title += u" DBG"_s;
        m_vars->Logger.Log(TLogger::SecurityText(u"Program spuštěn v servisním režimu"_s));
    }

    if (switches.Has(u"serwin"_s) && TProgram::ServiceMode())
        AskServiceCode();

    if (switches.Has(u"freeneed"_s) || switches.Has(u"freeall"_s)) {
        if (m_tables->Connect()) {
            if (const QString refusal = m_vars->BackupBefore(u"vyprázdnění tabulek"_s);
                !refusal.isEmpty()) {
                ShowError(refusal);
            } else {
                if (switches.Has(u"freeneed"_s))
                    m_vars->Struktura.EmptyTables(0);
                if (switches.Has(u"freeall"_s))
                    m_vars->Struktura.EmptyTables(1);
            }
        }
    }

    if (!EnsureConnectionString())
        throw TStartupStop{};

    Step(u"Check default"_s);
    if (!m_tables->Connect())
        throw TStartupStop{u"Připojení k databázi se nezdařilo.\n"_s + m_tables->LastError()};
    TVersionSteps steps(m_vars->MainSetFile, TVersionInfo::OfProgram().Text());
    steps.SetSwitches({switches.Has(u"dostr"_s), switches.Has(u"nostr"_s), switches.Has(u"nodef"_s),
                       switches.Has(u"dodef"_s)});
    TStrukturaDB::TStatus structureStatus = m_vars->StructureStatus();
    structureStatus.log = [this](const QString &note) { m_vars->Logger.Log(note); };
    steps.SetStatus(structureStatus);
    steps.SetBackup(m_vars->BackupSettings());
    steps.SetSplashLine([this](const QString &line) { Step(line); });
    steps.RunStructureSteps();
    if (!switches.Has(u"norep"_s)) {
        m_usageReport = std::make_unique<TUsageReport>();
        m_usageReport->Send(NetVersion::ServiceAddress, QCoreApplication::applicationFilePath(),
                            NetVersion::ProgramVersion());
    }
    TUpdateChecks::TContext update;
    update.programFolder = m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                     : m_programFolder;
    update.seatFolder = TProgram::Folder();
    update.programVersion = NetVersion::ProgramVersion();
    update.identifier = TUsageReport::EnsureIdentifier();
    update.hasRight = [this](int right) { return m_vars->Rights.HasRight(right); };
    update.splashLine = [this](const QString &line) { Step(line); };
    update.log = [this](const QString &line) { m_vars->Logger.Log(line); };
    if (TUpdateChecks(update).Run({switches.Has(u"noup"_s), switches.Has(u"nonet"_s),
                                   switches.Has(u"donet"_s), switches.Has(u"doup"_s)})) {
        // The updater waits for this program to end; nothing more of the start-up runs.
        TProgram::SetQuitRequested(true);
        throw TStartupStop{};
    }
    steps.RunDefaultSteps();
    // Every "today" of this seat is the canteen's, whatever the computer's own zone.
    TCanteenZone::Load();
    // The options kept in the shared table, once the table surely exists.
    m_vars->AttachConnection(&m_tables->ConnectionX);
    Step(u"Get DataVTerm..."_s);
    // The same apply step as after the settings window; the main window sets the chip reader.
    TSettingsApply::Run(*m_vars, m_vars->Nastaveni.AsString(u"ConnString"_s), {});

    Step(u"XDM objs"_s);
    m_main->setWindowTitle(m_title);

    Step(u"Start prog."_s);
    if (TProgram::ServiceMode())
        m_title += u" ["_s + TConnectionSetup::DataSourceOf(m_vars->Nastaveni.AsString(u"ConnString"_s)) + u']';
    m_main->StartProgram(m_title);
    m_splash->hide();

    m_login = std::make_unique<TfPrihlaseni>(m_vars->Rights);
    m_login->SetServiceButtonsEnabled(TProgram::ServiceMode());
    m_main->SetLoginWindow(m_login.get());
    QObject::connect(m_login.get(), &TfPrihlaseni::LoggedInAs, m_main.get(), &TfMainOld::SetOperatorName);
    QObject::connect(m_login.get(), &TfPrihlaseni::AboutRequested, m_about.get(), &QDialog::exec);

    Step(u"STRUKTURY"_s);
    m_login->Run();
    if (!m_login->LoggedIn()) {
        TProgram::SetStarted(false);
        return;
    }
    m_main->UpdateActions();
    m_main->show();
    m_main->LoadList();
    if (m_openServisEditor) {
        m_servisEditor = std::make_unique<TFormServisEditor>(*m_vars, m_main.get());
        m_servisEditor->show();
    }
}

void TStartup::WriteEmbeddedFiles()
{
    const QString mainSet = MainSetFileName();
    // A seat's older copy lacks statements this version reads: it is replaced, the old one kept.
    const TShippedMainSet::TResult installed = TShippedMainSet::Install(mainSet);
    if (installed.outcome == TShippedMainSet::TOutcome::Failed)
        throw TStartupStop{u"Soubor %1 nelze zapsat."_s.arg(mainSet)};
    if (installed.outcome == TShippedMainSet::TOutcome::Replaced)
        m_vars->Logger.Log(TShippedMainSet::ReplacedText(mainSet, installed));
}

void TStartup::EnsureEncodingEntry()
{
    TDataFile localSet(m_vars->LocalSetFile);
    if (!localSet.ValueExists(u"Options"_s, u"KodovaniTextu"_s))
        localSet.WriteBool(u"Options"_s, u"KodovaniTextu"_s, true);
}

void TStartup::CreateWindows()
{
    Step(u"Tables"_s);
    m_tables = std::make_unique<TTables>();
    Step(u"Ciselniky"_s);
    Step(u"Cenik"_s);
    Step(u"Uzivatele"_s);
    m_rights = std::make_unique<TFormUzivatele>();
    Step(u"Uzivatel"_s);
    m_user = std::make_unique<TFormUzivatel>();
    Step(u"OProgramu"_s);
    m_about = std::make_unique<TfOProgramu>();
    Step(u"Status"_s);
    m_status = std::make_unique<TFormStatus>(&m_vars->Status);
    Step(u"Main"_s);
    m_main = std::make_unique<TfMainOld>(*m_vars);
    Step(u"Import"_s);
    m_main->CreateImportWindow();
    Step(u"Connect"_s);
    m_connect = std::make_unique<TfConnect>(&m_vars->Status);
}

void TStartup::AskServiceCode()
{
    QString code;
    const QString prompt = u"Zadejte heslo servisního technika oprávněného\n"
                           "zasahovat do interního nastavení programu.\n"
                           "Servisní postupy v editoru budou zaznamenány !!!"_s;
    if (!InputBox(u"..."_s, prompt, u'*', code))
        return;
    if (code != ServiceCode(TCanteenClock::Now())) {
        m_vars->Logger.Log(TLogger::SecurityText(u"Neplatné heslo servisního technika"_s));
        ShowError(u"Zadané vstupní heslo je neplatné. Krok byl zaznamenán !"_s);
        return;
    }
    m_vars->Logger.Log(TLogger::SecurityText(u"Servisní technik přihlášen"_s));
    m_openServisEditor = true;
}

bool TStartup::EnsureConnectionString()
{
    const TSwitches switches(m_arguments);
    if (!switches.Has(u"c"_s)) {
        const QString stored = m_vars->Nastaveni.AsString(u"ConnString"_s);
        if (!stored.isEmpty() && TConnectionSetup::TestConnectionString(stored, &m_vars->Status))
            return true;
    }
    Step(u"CONNECTION"_s);
    const QString current = ReadSetIniString(u"Con"_s, u"ConnString"_s);
    const QString chosen = m_connect->Run(current);
    if (m_connect->QuitRequested())
        return false;
    WriteSetIniString(u"Con"_s, u"ConnString"_s, chosen);
    m_vars->Nastaveni.SetAsString(u"ConnString"_s, chosen);
    return true;
}
