#pragma once

#include <QDateTime>
#include <QStringList>

#include <memory>

class TFormStatus;
class TFormUzivatel;
class TFormUzivatele;
class TMainVars;
class TTables;
class TfConnect;
class TfMainOld;
class TfOProgramu;
class TfPrihlaseni;
class TfS;
class TfSQLProgress;

// The program's start-up: writes the shipped MainSet.dat when missing, reads the switches,
// creates the data modules and windows behind the splash window, makes sure a working
// connection string exists, brings the database to this version, asks the operator to log in
// and hands over to the main window. Any failure ends in a message and an orderly end.
class TUsageReport;

class TFormServisEditor;
class TStartup
{
public:
    explicit TStartup(const QStringList &arguments);
    // The folder of the program's files, where the updater works (the executable's by default).
    void SetProgramFolder(const QString &folder) { m_programFolder = folder; }
    ~TStartup();

    // True when the main window runs and the message loop should start.
    bool Run();

    TMainVars *MainVars() const { return m_vars.get(); }
    TTables *Tables() const { return m_tables.get(); }
    TfMainOld *MainWindow() const { return m_main.get(); }
    TfPrihlaseni *LoginWindow() const { return m_login.get(); }
    TfConnect *ConnectWindow() const { return m_connect.get(); }
    TfS *Splash() const { return m_splash.get(); }
    // Shown after "serwin" and the right service code; nullptr otherwise.
    TFormServisEditor *ServisEditor() const { return m_servisEditor.get(); }
    QString WindowTitle() const { return m_title; }

    // The window title: "Velimo - stravné (version)", the value of "cpt", " DBG" in service mode.
    static QString TitleFor(const QStringList &arguments, bool serviceMode);
    // The service technician's code for that hour: four digits from the date and the hour.
    static QString ServiceCode(const QDateTime &when);

private:
    QString m_programFolder;
    void Step(const QString &splashLine);
    void RunSteps();
    void WriteEmbeddedFiles();
    void EnsureEncodingEntry();
    void CreateWindows();
    void AskServiceCode();
    bool EnsureConnectionString();

    QStringList m_arguments;
    QString m_title;
    std::unique_ptr<TMainVars> m_vars;
    std::unique_ptr<TUsageReport> m_usageReport;
    std::unique_ptr<TfS> m_splash;
    // Shows the progress of multi-statement runs through the status display.
    std::unique_ptr<TfSQLProgress> m_sqlProgress;
    std::unique_ptr<TTables> m_tables;
    std::unique_ptr<TFormUzivatele> m_rights;
    std::unique_ptr<TFormUzivatel> m_user;
    std::unique_ptr<TfOProgramu> m_about;
    std::unique_ptr<TFormStatus> m_status;
    std::unique_ptr<TfMainOld> m_main;
    std::unique_ptr<TfConnect> m_connect;
    std::unique_ptr<TfPrihlaseni> m_login;
    std::unique_ptr<TFormServisEditor> m_servisEditor;
    bool m_openServisEditor = false;
};
