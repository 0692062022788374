#pragma once

#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class TAktualizaceStrav;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QCloseEvent;

// The terminal window "Posílání dat": sends two weeks of orders to the terminals, brings them
// back, reads and sets the terminals' clock and blocks them for service. Everything goes through
// the terminal layer; while an exchange runs the window stays painted, shows the time elapsed,
// and neither its controls nor closing it can start anything else.
class TFormTerminal : public QDialog
{
    Q_OBJECT

public:
    explicit TFormTerminal(TAktualizaceStrav &terminals, QWidget *parent = nullptr);

    // Shows where the data are: held by the terminals (their weeks, only "Do počítače") or by
    // the PC (this week and the next, only "Do terminálu").
    void Refresh(bool dataInTerminal);
    void Refresh();

    // The commands, callable from tests as from the buttons.
    void SendToTerminal();
    void DownloadToPc();
    void ReadTerminalTime();
    void SetTerminalTimeFromPc();
    void Block(bool block);

    QDateEdit *FirstWeek() const { return m_week1; }
    QDateEdit *SecondWeek() const { return m_week2; }
    QPushButton *SendButton() const { return m_send; }
    QPushButton *DownloadButton() const { return m_download; }
    QLabel *TimeLabel() const { return m_time; }
    QGroupBox *ServiceBox() const { return m_service; }
    QPushButton *BlockButton() const { return m_block; }
    QPushButton *UnblockButton() const { return m_unblock; }
    QPushButton *CloseButton() const { return m_close; }
    QLabel *RunningLabel() const { return m_elapsed; }
    bool Running() const { return m_running; }

    // Esc and the window's own close button wait while an exchange runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FirstWeekChanged(const QDate &day);
    void SecondWeekChanged(const QDate &day);
    QString WeeksQuestion(const QString &first) const;
    void SetRunning(bool running);
    // Runs one exchange with the window's controls off and the time elapsed shown.
    void RunExchange(const std::function<void()> &exchange);

    TAktualizaceStrav &m_terminals;
    QDateEdit *m_week1 = nullptr;
    QDateEdit *m_week2 = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_download = nullptr;
    QLabel *m_time = nullptr;
    QPushButton *m_readTime = nullptr;
    QPushButton *m_setTime = nullptr;
    QGroupBox *m_service = nullptr;
    QPushButton *m_block = nullptr;
    QPushButton *m_unblock = nullptr;
    QPushButton *m_close = nullptr;
    QLabel *m_elapsed = nullptr;
    QTimer m_tick;
    QElapsedTimer m_clock;
    bool m_dataInTerminal = false;
    bool m_running = false;
};
