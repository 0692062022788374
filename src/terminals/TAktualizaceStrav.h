#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class TIOTerminal;
class TOrderEvents;
class TTerminalKD;

// The terminal layer the windows use. It does no communication itself: by the seat's kind of
// communication it routes each operation to nothing (on-line work, every operation succeeds and
// does nothing), to the router driver or to the command-queue driver. A failed operation shows
// its error box once and the caller goes on. User-interface thread only.
class TAktualizaceStrav
{
public:
    enum TMode { Online = 0, Router = 1, Queue = 2 };

    int Mode() const { return m_mode; }
    // Any value outside the three kinds is taken as on-line work.
    void SetMode(int mode);
    // The drivers are owned elsewhere (the program's start-up); a mode without its driver does
    // nothing and fails the operations that need it.
    void SetRouterDriver(TTerminalKD *driver) { m_router = driver; }
    void SetQueueDriver(TIOTerminal *driver) { m_queue = driver; }
    TTerminalKD *RouterDriver() const { return m_router; }
    TIOTerminal *QueueDriver() const { return m_queue; }

    // Listens to the orders: a boarder about to be read is read from the terminals first and a
    // boarder whose orders were saved is written to them, both only while the terminals hold the
    // data; an exchange the operator asks for reads and writes the boarder.
    void FollowOrders(TOrderEvents &events);

    // Whether the terminals hold the orders; read afresh from the ordering source.
    bool DataInTerminal();
    // The terminals' clock; invalid when it could not be read (no answer, the operator gave up
    // waiting, another seat holds the source).
    QDateTime GetDateTime();
    bool Transfer(const QDate &week1, const QDate &week2);
    bool Download();
    bool Update();
    bool WriteBoarder(int boarderId);
    bool ReadBoarder(int boarderId);
    // Writes the boarders that wait to be written to the terminals (the router's source).
    bool FlushPending();
    // Boarders a bulk change of held weeks touched: the router's source has them on its pending
    // list already and works through it; the queue is given a write of each.
    bool WriteChanged(const QList<int> &boarders);
    // Reads the boarder, marks his chips blocked (state 2) and writes him back.
    bool BlockChip(int boarderId);
    // Sets state 0 on the boarder's blocked chips only (lost, broken or damaged chips stay as
    // they are) and writes him back.
    bool UnblockChip(int boarderId);

    // The service commands of the terminal window and of the settings window go to the driver
    // of the current kind of communication and do nothing in on-line work.
    bool SetDateTime(const QDateTime &moment);
    // 0 everything running, 1 everything blocked, 2 ordering blocked, 3 dispensing blocked.
    bool SetBlocking(int kind);
    // The weeks the terminals hold, as the source records them (router) or as the executor
    // answers (queue); false when they are not known.
    bool HeldWeeks(QDate &week1, QDate &week2);
    // The technician's correction of where the data are, stored for the router's source.
    bool SetDataInTerminalFlag(bool inTerminal);

    // The Monday of the day's week: the terminals hold whole weeks.
    static QDate Monday(const QDate &day) { return day.addDays(1 - day.dayOfWeek()); }
    // The terminal's clock as the operator reads it ("čtvrtek  05.03.2026 14:07:09").
    static QString TimeText(const QDateTime &moment);

    // Result of the last operation.
    bool Succeeded() const { return m_success; }
    // What the last send or download ended with, for the operator ("Data úspěšně přenesena",
    // "Chyba při přenosu dat", "Data úspěšně převedena", "Chyba při převodu dat !!!"); empty
    // when nothing was exchanged.
    QString Outcome() const { return m_outcome; }
    // Boarders whose orders the last send through the router could not carry whole.
    int UncarriedCount() const;
    // Only code 1 is success: 4 means the router never answered, and counting it as done
    // showed a chip as blocked while the terminals still accepted it.
    static bool IsSuccess(int code) { return code == 1; }

private:
    bool Finish(int code, const QString &errorText);
    // The router's account of its last failure, as a paragraph of an error box.
    QString Detail() const;
    // False (and the operator told why) when the router is chosen without its folder.
    bool RouterReady();

    int m_mode = Online;
    TTerminalKD *m_router = nullptr;
    TIOTerminal *m_queue = nullptr;
    bool m_success = true;
    QString m_outcome;
};
