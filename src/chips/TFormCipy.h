#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class TADOQueryX;
class TCipy;
class TDBGridX;

// The free-chip window "Seznam čipů": the chips no period holds, to give one to a validity
// period; typing in the list searches its selected column. The list stays open between uses
// when "Otevřená DB" is checked; "Uvolnit" lets the chips be edited in place.
class TFormCipy : public QDialog
{
    Q_OBJECT

public:
    // `hasRight` tells the operator's rights.
    TFormCipy(TCipy &cipy, std::function<bool(int right)> hasRight, QWidget *parent = nullptr);
    ~TFormCipy() override;

    // Reads the free chips (unless the list is open still) and prepares the window for the
    // period; ShowModal also runs it and closes the list afterwards unless it is kept open.
    // ShowModal is true when a chip was assigned.
    void Open(int periodId);
    bool ShowModal(int periodId);

    // The commands, callable from tests as from the buttons.
    void AssignSelected();
    void ImportChips();
    // "Zavrit" and Esc: a search text is only cleared; otherwise the window closes.
    void reject() override;
    // What a character typed in the list does.
    void TypeSearch(const QString &typed);

    QString SearchText() const { return m_search; }
    bool Assigned() const { return m_assigned; }
    TADOQueryX *List() const { return m_list; }
    TDBGridX *Grid() const { return m_grid; }
    QLabel *SearchLabel() const { return m_searchLabel; }
    QCheckBox *EditBox() const { return m_edit; }
    QCheckBox *KeepOpenBox() const { return m_keepOpen; }
    QPushButton *Button(const QString &caption) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetSearch(const QString &text);
    void ReadList();
    void UpdateActions();

    TCipy &m_cipy;
    std::function<bool(int)> m_hasRight;
    TADOQueryX *m_list = nullptr;
    TDBGridX *m_grid = nullptr;
    QLabel *m_searchLabel = nullptr;
    QCheckBox *m_edit = nullptr;
    QCheckBox *m_keepOpen = nullptr;
    QList<QPushButton *> m_buttons;
    QString m_search;
    int m_periodId = 0;
    bool m_assigned = false;
};
