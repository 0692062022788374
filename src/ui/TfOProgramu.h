#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// "Velimo - modul stravné": the program's title and version, and a running clock.
class TfOProgramu : public QDialog
{
    Q_OBJECT

public:
    explicit TfOProgramu(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Tick();

    QLabel *m_title = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_clock = nullptr;
    QTimer *m_timer = nullptr;
};
