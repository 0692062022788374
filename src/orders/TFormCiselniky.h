#pragma once

#include "TCiselniky.h"

#include <QDialog>
#include <QHash>
#include <QList>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TDBGridX;
class TDotCeny;
class TGlobalStatus;
class TRightsManager;
class TVlastniciLoader;

// "Nastavení číselníků programu": the code lists and the price list in pages of grids and
// fields that post through the query component as they are edited, with the two tools of a
// category (credit limit, price recalculation). Modal; what it edits lives in TCiselniky.
class TFormCiselniky : public QDialog
{
    Q_OBJECT

public:
    TFormCiselniky(TRightsManager &rights, TDotCeny &prices, TGlobalStatus &status,
                   QWidget *parent = nullptr);
    ~TFormCiselniky() override;

    // Opens the lists, sets the recalculation range to the current month and shows the window
    // modally; the lists are closed (pending edits posted) when it closes.
    int Run();
    // Opens the lists without showing the window (what Run does before exec).
    bool OpenLists();

    TCiselniky &Lists() { return *m_lists; }
    QTabWidget *Pages() const { return m_pages; }
    TDBGridX *Grid(TCiselniky::TList list) const { return m_grids.value(list); }
    // "Přidat" (Insert) and "Smazat" (Ctrl+Delete) of the list: the buttons under its grid, its
    // context menu and its keys.
    QAction *AddAction(TCiselniky::TList list) const { return m_addActions.value(list); }
    QAction *DeleteAction(TCiselniky::TList list) const { return m_deleteActions.value(list); }
    // The field bound to the list's column, nullptr when there is none.
    QWidget *Field(TCiselniky::TList list, const QString &field) const;
    QComboBox *OwnerList() const { return m_owner; }
    QLineEdit *CreditLimit() const { return m_limit; }
    QCheckBox *FreeAccount() const { return m_freeAccount; }
    QDateEdit *RecalcFrom() const { return m_from; }
    QDateEdit *RecalcTo() const { return m_to; }
    QPushButton *ApplyLimitButton() const { return m_applyLimit; }
    QPushButton *RecalculateButton() const { return m_recalculate; }
    TVlastniciLoader *OwnerLoader() const { return m_ownerLoader; }

    // Re-reads the rights into the grids' and fields' editability.
    void UpdateActions();
    void ApplyCreditLimit();
    void Recalculate();
    // "Test": the document number the selected payment method's format gives now.
    void TestFormat();

protected:
    void done(int result) override;

private:
    enum class TKind { Text, Number, Combo, Radio, Check };
    struct TBinding
    {
        TCiselniky::TList list;
        QString field;
        TKind kind;
        QWidget *widget;
        QButtonGroup *group = nullptr;
    };

    QWidget *BuildGroupsPage();
    QWidget *BuildPaymentsPage();
    QWidget *BuildCategoriesPage();
    QWidget *BuildTemplatesPage();
    QWidget *BuildFirmsPage();
    QWidget *BuildPlacesPage();
    QWidget *BuildPriceTab();
    QWidget *BuildMoreTab();
    QWidget *BuildToolsTab();

    // The list's grid with its buttons "Přidat" and "Smazat" under it.
    QWidget *AddGrid(TCiselniky::TList list, const QList<QPair<QString, QString>> &columns,
                     const QStringList &readOnly = {}, const QStringList &checkBoxes = {});
    QLineEdit *BindText(TCiselniky::TList list, const QString &field, bool number = false);
    QComboBox *BindCombo(TCiselniky::TList list, const QString &field,
                         const TCiselniky::TCodeList &items, bool allowEmpty = false);
    QWidget *BindRadio(TCiselniky::TList list, const QString &field, const QString &title,
                       const TCiselniky::TCodeList &items, int columns = 1);
    QCheckBox *BindCheck(TCiselniky::TList list, const QString &field, const QString &text);
    void FillFirmCombos();
    void FillCourseCombos();
    void FillCentreCombo();

    void Refresh(TCiselniky::TList list);
    void Commit(const TBinding &binding);
    void OnOwnersLoaded(int kind, const TCiselniky::TCodeList &owners, bool ok);
    void AddRow(TCiselniky::TList list);
    void DeleteRow(TCiselniky::TList list);

    TRightsManager &m_rights;
    TDotCeny &m_prices;
    TGlobalStatus &m_status;
    TCiselniky *m_lists = nullptr;
    TVlastniciLoader *m_ownerLoader = nullptr;
    QTabWidget *m_pages = nullptr;
    QHash<int, TDBGridX *> m_grids;
    QHash<int, QAction *> m_addActions;
    QHash<int, QAction *> m_deleteActions;
    QList<TBinding> m_bindings;
    // Everything a right enables, by list: the grid's fields and panels.
    QHash<int, QList<QWidget *>> m_guarded;
    QList<QComboBox *> m_firmCombos;
    QList<QComboBox *> m_courseCombos;
    QComboBox *m_centreCombo = nullptr;
    QComboBox *m_owner = nullptr;
    QLineEdit *m_limit = nullptr;
    QCheckBox *m_freeAccount = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QPushButton *m_applyLimit = nullptr;
    QPushButton *m_recalculate = nullptr;
    bool m_refreshing = false;
    bool m_listsOpen = false;
};
