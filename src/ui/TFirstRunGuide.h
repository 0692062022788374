#pragma once

#include "app/TSetupSteps.h"

#include <QGroupBox>
#include <QList>

class QLabel;
class QPushButton;

// "Začínáme": the steps a new canteen takes, in order, each with what it means, whether it is
// done and a button to the window where it is done. The main window shows it while the
// canteen has no boarder.
class TFirstRunGuide : public QGroupBox
{
    Q_OBJECT

public:
    explicit TFirstRunGuide(QWidget *parent = nullptr);

    // Reads the steps' state again and ticks those done.
    void Refresh();
    QList<TSetupSteps::TStep> Steps() const { return m_steps; }
    // The button of a step (the second: "Importy" beside "Přidat strávníka").
    QPushButton *Button(TSetupSteps::TStepKind kind, int variant = 0) const;

signals:
    void StepChosen(TSetupSteps::TStepKind kind, int variant);

private:
    struct TRow
    {
        QLabel *mark = nullptr;
        QLabel *title = nullptr;
        QList<QPushButton *> buttons;
    };
    QList<TSetupSteps::TStep> m_steps;
    QList<TRow> m_rows;
};
