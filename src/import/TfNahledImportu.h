#pragma once

#include "TBoarderImport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// "Náhled importu": what the import would write and leave out, shown before anything is
// written; "Importovat" writes the plan shown, "Storno" nothing.
class TfNahledImportu : public QDialog
{
    Q_OBJECT

public:
    // `replan` plans again when "Importovat i duplicitní VS" changes.
    using TReplan = std::function<TBoarderImport::TPlan(bool allowDuplicateVs)>;
    TfNahledImportu(TBoarderImport::TPlan plan, TReplan replan, QWidget *parent = nullptr);

    const TBoarderImport::TPlan &Plan() const { return m_plan; }
    QCheckBox *DuplicateVsField() const { return m_duplicates; }
    QPushButton *ImportButton() const { return m_import; }
    QString Text() const;

private:
    void Show();

    TBoarderImport::TPlan m_plan;
    TReplan m_replan;
    QPlainTextEdit *m_text = nullptr;
    QCheckBox *m_duplicates = nullptr;
    QPushButton *m_import = nullptr;
};
