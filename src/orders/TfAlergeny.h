#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;

// The small dialog "Alergeny" of one meal: the fourteen allergens with their legal names, each a
// check box.
class TfAlergeny : public QDialog
{
    Q_OBJECT

public:
    explicit TfAlergeny(const QString &meal, const QList<int> &allergens,
                        QWidget *parent = nullptr);

    // The ticked numbers, ascending.
    QList<int> Allergens() const;
    QCheckBox *Box(int number) const { return m_boxes.value(number - 1); }
    QPushButton *ApplyButton() const { return m_apply; }

private:
    QList<QCheckBox *> m_boxes;
    QPushButton *m_apply = nullptr;
};
