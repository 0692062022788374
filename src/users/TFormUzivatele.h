#pragma once

#include "TRightsEditor.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QTableView;
class TADOQueryX;
class TFormUzivatel;
class TQueryModel;

// "Uživatelská práva": the operators with their rights, moved between "Přiřazená práva :" and
// "Dostupná práva :"; changes are saved with "Ok" or when the dialog asks on leaving them.
class TFormUzivatele : public QDialog
{
    Q_OBJECT

public:
    explicit TFormUzivatele(QWidget *parent = nullptr);
    ~TFormUzivatele() override;

    // Re-reads the operators and shows the dialog modally.
    int ShowModal();
    void ReadOperators(int selectId = -1);

    // The commands, callable from tests as from the buttons.
    void SelectRow(int row);
    void ToggleRight(const QString &caption);
    void AssignAll();
    void RemoveAll();
    bool SaveRights();
    void AddOperator();
    void EditOperator();
    void DeleteOperator();

    QListWidget *AssignedList() const { return m_assigned; }
    QListWidget *AvailableList() const { return m_available; }
    QPushButton *DeleteButton() const { return m_delete; }
    QPushButton *EditButton() const { return m_edit; }
    QTableView *OperatorView() const { return m_view; }
    int ShownOperator() const { return m_shownId; }
    // The operator dialog these commands open (tests answer it).
    TFormUzivatel *OperatorDialog() const { return m_operatorDialog; }

protected:
    void done(int result) override;

private:
    enum class TAnswer { Yes, No, Cancel };
    // Asks "Práva byla změněna. Uložit ?" when the shown rights differ from the stored ones.
    TAnswer SaveIfChanged();
    void ShowOperator();
    void ShowLists();
    int CurrentId() const;
    void UpdateCommands();

    TADOQueryX *m_query = nullptr;
    TQueryModel *m_model = nullptr;
    TRightsEditor m_editor;
    int m_shownId = -1;
    bool m_moving = false;
    QTableView *m_view = nullptr;
    QListWidget *m_assigned = nullptr;
    QListWidget *m_available = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    TFormUzivatel *m_operatorDialog = nullptr;
};
