#pragma once

#include <QDate>
#include <QMap>

#include "reports/TCatalogueReport.h"
#include "reports/TPrintSelection.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TGlobalStatus;

// What the print dialog gets from the program when it is opened.
struct TFormPrintContext
{
    QString mainSetFile;
    std::function<bool()> bezDotace;
    TGlobalStatus *status = nullptr;
    TTarmoSettings tarmo;
    // The terminal layer's "data waiting in the terminals" and its update; empty: none.
    std::function<bool()> dataInTerminal;
    std::function<bool()> updateFromTerminal;
    // The canteen's closed days, for the menu; empty: none marked.
    std::function<QMap<QDate, QString>(const QDate &, const QDate &)> closedDays;
    // Who prints: each report's filters are remembered per operator; empty: not remembered.
    QString operatorName;
};

// "Tiskové sestavy": the report groups with their settings, the filter lists and the period;
// builds the chosen report of the catalogue and shows its preview.
class TFormPrint : public QDialog
{
    Q_OBJECT

public:
    explicit TFormPrint(TFormPrintContext context, QWidget *parent = nullptr);

    // Fills the filter lists from their statements (ticks survive an unchanged list).
    void FillLists();
    const TPrintSelection &Selection() const { return m_selection; }
    void ChooseGroup(TReportGroupKind group);
    // The report the group's settings choose.
    const TCatalogueEntry *ChosenEntry() const;
    // Selects the settings page's item of the report (for tests and the first opening).
    void ChooseEntry(const QString &command);
    // Sets the period as the pickers "Od data :" and "Do data :" do.
    void SetPeriod(const QDate &from, const QDate &to);
    // Ticks an item of a filter list and switches the list on.
    void Tick(TFilterList list, int index, bool ticked = true);

    void BuildReport();
    void ShowFilter();
    // Panel 1 of the status bar: the program's status text.
    QString StatusPanelText() const;

signals:
    // A preview was shown (tests close it from here).
    void PreviewShown();

private:
    QWidget *MakeSettings();
    QWidget *MakeFilters();
    QWidget *MakeListGroup(TFilterList list);
    QWidget *MakePeriod();
    void Refresh();
    void SyncPeriod();

    TFormPrintContext m_context;
    TPrintSelection m_selection;
    QButtonGroup *m_groupButtons = nullptr;
    QStackedWidget *m_settings = nullptr;
    QGroupBox *m_filterBox = nullptr;
    QGroupBox *m_listBoxes[FilterListCount] = {};
    QListWidget *m_lists[FilterListCount] = {};
    QCheckBox *m_calendar = nullptr;
public:
    QCheckBox *LandscapeBox() const { return m_landscape; }

private:
    QGroupBox *m_limitBox = nullptr;
    QComboBox *m_limitOp = nullptr;
    QSpinBox *m_limitAmount = nullptr;
    QButtonGroup *m_countsChoice = nullptr;
    QListWidget *m_nameChoice = nullptr;
    QListWidget *m_paymentChoice = nullptr;
    QButtonGroup *m_overviewChoice = nullptr;
    QButtonGroup *m_chipsChoice = nullptr;
    QListWidget *m_buffetChoice = nullptr;
    QCheckBox *m_sumOnNewPage = nullptr;
    // Across or upright; set to the chosen form's own orientation when the choice changes.
    QCheckBox *m_landscape = nullptr;
    const TCatalogueEntry *m_landscapeOf = nullptr;
    const TCatalogueEntry *m_filtersOf = nullptr;
    // Shows the selection's switches and ticks in the lists (after they were recalled).
    void ShowSelection();
    QCheckBox *m_cashOnly = nullptr;
    QDateEdit *m_day = nullptr;
    QDateEdit *m_month = nullptr;
    QLabel *m_statusPanel = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLabel *m_range = nullptr;
    QPushButton *m_build = nullptr;
    QPushButton *m_showFilter = nullptr;
    bool m_syncing = false;
};
