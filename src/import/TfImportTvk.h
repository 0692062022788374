#pragma once

#include "TImportContext.h"
#include "TTvkImport.h"

#include <QWidget>

#include <atomic>

class QCheckBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The page "TVK" of "Importy": the migration from the predecessor program's folder. It reads its
// controls, runs each step of TTvkImport on a worker (the page stays responsive, "Storno" stops
// the step with nothing written) and shows the questions and the closing summary.
class TfImportTvk : public QWidget
{
    Q_OBJECT

public:
    explicit TfImportTvk(TImportContext context, QWidget *parent = nullptr);

    // The page's commands, for its buttons and the tests.
    void ChooseFolder();
    void ReadSoc();
    void ImportBoarders();
    void ImportPayments();
    void Prepare();
    void ImportFreeChips();
    void Cancel();

    QString Folder() const { return m_folder; }
    bool Running() const { return m_running; }
    QDateEdit *ValidFromField() const { return m_validFrom; }
    QDateEdit *ImportFromField() const { return m_importFrom; }
    QDateEdit *ImportToField() const { return m_importTo; }
    QStandardItemModel *GridModel() const { return m_model; }
    QPushButton *BoardersButton() const { return m_boarders; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    TTvkImport::TSettings Settings() const;
    // Runs one step on a worker with the page's progress; the step's result.
    TTvkImport::TResult RunStep(const QString &title,
                                const std::function<TTvkImport::TResult(
                                    const TTvkImport::TProgress &, const TTvkImport::TCancelled &)> &step);
    void SetBusy(bool busy);
    // The backup before a step that writes: a result carrying why the step must not run, or
    // none (an empty message) when it may.
    TTvkImport::TResult Refused(const QString &step) const;
    void Finish(const TTvkImport::TResult &result, const QString &closing);

    TImportContext m_context;
    QString m_folder;
    bool m_running = false;
    std::atomic<bool> m_cancelled{false};
    bool m_haveRows = false;

    QDateEdit *m_validFrom = nullptr;
    QDateEdit *m_importFrom = nullptr;
    QDateEdit *m_importTo = nullptr;
    QCheckBox *m_skipBadKeys = nullptr;
    QLabel *m_folderLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QList<QPushButton *> m_commands;
    QPushButton *m_boarders = nullptr;
    QPushButton *m_cancel = nullptr;
};
