/*
 * Declares the service dialog, whose four tabs (editor, queries, specials, terminal) are each
 * built by their own Build method. Public action methods and accessors expose its widgets, worker
 * and result model to callers. The dialog owns its worker through a unique pointer. Every widget
 * pointer starts as null.
 */
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class TFormServisEditorModel;
class TLiveQueries;
class TMainVars;
class TQueryModel;
class TServisWorker;
struct TServisRun;

// "Servis editor": the technician's SQL console and the inspector of the program's queries.
// Statements run in TServisWorker, off the user-interface thread, inside a transaction of the
// editor's own that waits for "Potvrdit změny" or "Vrátit změny".
class TFormServisEditor : public QDialog
{
    Q_OBJECT

public:
    // Keeps a reference to vars, so the TMainVars object must outlive the dialog.
    explicit TFormServisEditor(TMainVars &vars, QWidget *parent = nullptr);
    // Declared out of line because TServisWorker is only forward-declared here, and destroying the
    // unique pointer needs that complete type where the destructor is defined.
    ~TFormServisEditor() override;

    QTabWidget *Pages() const { return m_pages; }
    QPlainTextEdit *Editor() const { return m_editor; }
    // Hands out the raw pointer while the dialog keeps ownership through m_worker, so callers must
    // not delete it; it is null whenever no worker is held.
    TServisWorker *Worker() const { return m_worker.get(); }
    TFormServisEditorModel *Result() const { return m_model; }
    QString ResultText() const;
    QString PendingText() const;

    void ShowStatements();
    void ExecuteStatements();
    void RunForEachRow();
    void CopyInsert();
    void CopyColumn();
    void Cancel();
    void CommitChanges();
    void RollbackChanges();
    void RefreshQueries();
    void EmptyAllTables();
    void TemplateServingPoints();
    void WriteOutPeriod();
    void RebuildDayList();
    QDateEdit *SpecialFrom() const { return m_specialFrom; }
    QDateEdit *SpecialTo() const { return m_specialTo; }

signals:
    // A run, a confirmation or a rollback has come back.
    void Answered();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildEditorPage();
    void BuildQueriesPage();
    void BuildSpecialsPage();
    void BuildTerminalPage();
    // Lists what a repair would change, asks, and applies it in its own transaction.
    void RunRepair(const std::function<QStringList(QString *)> &list,
                   const std::function<int(QString *)> &apply);
    bool NoPendingChanges();
    void RunBackground(const QString &status, const std::function<void()> &work);
    void InsertAtCaret(const QString &text);
    void SetBusy(bool busy, const QString &status = {});
    void Finished(const TServisRun &run);
    void UpdatePending();
    bool EnsureWorker();

    TMainVars &m_vars;
    // Sole owner of the worker, so the worker object is destroyed with the dialog at the latest.
    std::unique_ptr<TServisWorker> m_worker;
    QTabWidget *m_pages = nullptr;
    QStatusBar *m_status = nullptr;
    QComboBox *m_commands = nullptr;
    QComboBox *m_tables = nullptr;
    QComboBox *m_phrases = nullptr;
    QComboBox *m_functions = nullptr;
    QComboBox *m_template = nullptr;
    QComboBox *m_field = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    QTableView *m_grid = nullptr;
    TFormServisEditorModel *m_model = nullptr;
    QLabel *m_result = nullptr;
    QLabel *m_pending = nullptr;
    QLabel *m_pendingWarning = nullptr;
    QList<QPushButton *> m_runButtons;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_commit = nullptr;
    QPushButton *m_rollback = nullptr;
    QDateEdit *m_specialFrom = nullptr;
    QDateEdit *m_specialTo = nullptr;
    QListWidget *m_queries = nullptr;
    QPlainTextEdit *m_queryText = nullptr;
    QTableView *m_queryGrid = nullptr;
    TQueryModel *m_queryModel = nullptr;
    TLiveQueries *m_live = nullptr;
    bool m_closeAfterAnswer = false;
    bool m_allowSelfCommit = false;
    QString m_lastText;
    QString m_lastCommand;
};
