#pragma once

#include "TBoarderImport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// "Náhled importu": what the import would write and leave out, shown before anything is
// written: a table of the file's rows with what happens to each and the category, group and
// class the boarder gets, and the summary beside it. "Importovat" writes the plan shown,
// "Storno" nothing.
class TfNahledImportu : public QDialog
{
    Q_OBJECT

public:
    // `replan` plans again with the settings the dialog's check boxes changed.
    using TReplan = std::function<TBoarderImport::TPlan(const TBoarderImport::TSettings &)>;
    TfNahledImportu(TBoarderImport::TPlan plan, TReplan replan, QWidget *parent = nullptr);

    const TBoarderImport::TPlan &Plan() const { return m_plan; }
    QCheckBox *DuplicateVsField() const { return m_duplicates; }
    QCheckBox *SkipBadKeysField() const { return m_skipBadKeys; }
    QPushButton *ImportButton() const { return m_import; }
    QStandardItemModel *RowsModel() const { return m_rows; }
    QString Text() const;

private:
    void Replan();
    void Show();

    TBoarderImport::TPlan m_plan;
    TReplan m_replan;
    QTableView *m_table = nullptr;
    QStandardItemModel *m_rows = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QCheckBox *m_duplicates = nullptr;
    QCheckBox *m_skipBadKeys = nullptr;
    QPushButton *m_import = nullptr;
};
