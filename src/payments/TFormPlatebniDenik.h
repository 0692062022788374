#pragma once

#include "TPaymentContext.h"

#include <QDate>
#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QDateEdit;
class QTableView;
class QThread;
class TPlatebniDenikModel;

// "Platební deník": the payments of a range of dates across all boarders, and the cash desk's
// commands. The rows load on a connection of their own off the user-interface thread; a newer
// request drops the result of an older one.
class TFormPlatebniDenik : public QDialog
{
    Q_OBJECT

public:
    TFormPlatebniDenik(TPaymentContext context, std::function<bool(int right)> hasRight,
                       QWidget *parent = nullptr);
    ~TFormPlatebniDenik() override;

    // Loads the default range and shows the window modally.
    void Run();

    // Loads the rows of the range; the row with `selectId` becomes current (else the row at the
    // current position).
    void Load(qint64 selectId = 0);
    bool Loading() const { return m_running > 0; }
    int RowCount() const;
    qint64 CurrentPaymentId() const;
    // The range; an invalid date is open.
    QDate From() const;
    QDate To() const;
    void SetRange(const QDate &from, const QDate &to);

    QTableView *List() const { return m_list; }
    QDateEdit *FromField() const { return m_from; }
    QDateEdit *ToField() const { return m_to; }
    QAction *Action(const QString &text) const;

    void CashDeskOperation(bool odvod);
    void ShowCashState();
    void DeletePayment();
    void PrintDocument();

    // The hooks a test uses instead of the modal windows the commands open.
    std::function<qint64(bool odvod)> runCashDesk;
    std::function<void(qint64 paymentId)> printReceipt;
    std::function<void(qint64 rowId)> printTransfer;

signals:
    void Loaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Fill(quint64 generation, const QStringList &fields, const QList<QVariantList> &rows,
              bool ok, qint64 selectId);
    void UpdateActions();
    QVariant Cell(int row, const QString &field) const;

    TPaymentContext m_context;
    std::function<bool(int)> m_hasRight;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QTableView *m_list = nullptr;
    TPlatebniDenikModel *m_model = nullptr;
    QList<QAction *> m_actions;
    QAction *m_delete = nullptr;
    // The loads run one after the other on a thread of the window's own, which keeps its
    // connection open between them.
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;
    std::shared_ptr<std::atomic<quint64>> m_latest;
    quint64 m_generation = 0;
    int m_running = 0;
    bool m_settingRange = false;
    bool m_sized = false;
};
