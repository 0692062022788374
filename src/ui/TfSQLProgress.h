#pragma once

#include "base/TGlobalStatus.h"

#include <QWidget>

// The small light-yellow window that follows a multi-statement run: it shows each progress text
// ("MultiComm 3 / 10"), fills its panel by the share already run, and closes on an empty text.
// Created once at start-up; it takes the SQL progress of TGlobalStatus for its lifetime.
class TfSQLProgress : public QWidget
{
    Q_OBJECT

public:
    explicit TfSQLProgress(TGlobalStatus *status = nullptr, QWidget *parent = nullptr);
    ~TfSQLProgress() override;

    void ShowText(const QString &text);
    QString Text() const { return m_text; }
    // The share of the run already done, -1 for a text that is no run step.
    int Percent() const { return m_percent; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TGlobalStatus *m_status = nullptr;
    QString m_text;
    int m_percent = -1;
};
