#include "terminals/TAktualizaceStrav.h"

#include "base/TDialogs.h"
#include "data/SqlRoutines.h"
#include "orders/TOrderEvents.h"
#include "terminals/TIOTerminal.h"
#include "terminals/TTerminalKD.h"
#include "terminals/TTerminalLock.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

const QString CommunicationError = u"Chyba při komunikaci s terminálem !!!"_s;
// The boarder operations' box has always been written without diacritics.
const QString BoarderError = u"Chyba pri komunikaci s terminalem !!!"_s;

} // namespace

QString TAktualizaceStrav::TimeText(const QDateTime &moment)
{
    if (!moment.isValid())
        return QString();
    return QLocale(QLocale::Czech).toString(moment, u"dddd  dd.MM.yyyy HH:mm:ss"_s);
}

void TAktualizaceStrav::SetMode(int mode)
{
    m_mode = (mode == Router || mode == Queue) ? mode : Online;
}

bool TAktualizaceStrav::Finish(int code, const QString &errorText)
{
    m_success = IsSuccess(code);
    if (m_success)
        return true;
    // A refusal says why; the exchange failures keep their fixed box.
    if (code == TTerminalKD::SourceBusy)
        ShowError(TTerminalLock::RefusalText());
    else if (code == TTerminalKD::BoarderUnfit && m_router && !m_router->LastError().isEmpty())
        ShowError(m_router->LastError());
    else
        ShowError(errorText);
    return false;
}

bool TAktualizaceStrav::RouterReady()
{
    if (m_mode != Router)
        return true;
    if (m_router && !m_router->RouterDir().isEmpty())
        return true;
    m_success = false;
    ShowError(u"Není zadána cesta k programu GRouter (Nastavení systému, Typ komunikace)."_s);
    return false;
}

QString TAktualizaceStrav::Detail() const
{
    if (m_mode != Router || !m_router || m_router->LastError().isEmpty())
        return QString();
    return u"\r\n\r\n"_s + m_router->LastError();
}

int TAktualizaceStrav::UncarriedCount() const
{
    return m_mode == Router && m_router ? m_router->UncarriedCount() : 0;
}

void TAktualizaceStrav::FollowOrders(TOrderEvents &events)
{
    QObject::connect(&events, &TOrderEvents::OrdersAboutToBeRead, &events, [this](int boarderId) {
        if (DataInTerminal())
            ReadBoarder(boarderId);
    });
    QObject::connect(&events, &TOrderEvents::OrdersSaved, &events, [this](int boarderId) {
        if (DataInTerminal())
            WriteBoarder(boarderId);
    });
    QObject::connect(&events, &TOrderEvents::ExchangeRequested, &events, [this](int boarderId) {
        ReadBoarder(boarderId);
        WriteBoarder(boarderId);
    });
}

bool TAktualizaceStrav::DataInTerminal()
{
    if (m_mode == Router && m_router)
        return m_router->IsDataInTerminal();
    if (m_mode == Queue && m_queue)
        return m_queue->IsDataInTerminal();
    return false;
}

QDateTime TAktualizaceStrav::GetDateTime()
{
    m_success = true;
    if (m_mode == Router && m_router) {
        if (!RouterReady())
            return {};
        // The driver's stand-in for a missing answer is no time of the terminals.
        const QDateTime moment = m_router->GetTerminalDateTime();
        m_success = moment != TTerminalKD::NoTerminalTime();
        return m_success ? moment : QDateTime();
    }
    if (m_mode == Queue && m_queue) {
        const QDateTime moment = m_queue->GetTerminalDateTime();
        m_success = moment.isValid();
        return moment;
    }
    return {};
}

bool TAktualizaceStrav::Transfer(const QDate &week1, const QDate &week2)
{
    m_success = true;
    m_outcome.clear();
    if (m_mode == Online || !RouterReady())
        return m_success;
    // Sending again over the terminals' data would lose what was ordered there since.
    if (DataInTerminal())
        return Finish(-1, CommunicationError);
    const int code = m_mode == Router ? (m_router ? m_router->TransferToTerminal(week1, week2) : -1)
                                      : (m_queue ? m_queue->TransferToTerminal(week1, week2) : -1);
    if (code != TTerminalKD::SourceBusy)
        m_outcome = IsSuccess(code) ? u"Data úspěšně přenesena"_s : u"Chyba při přenosu dat"_s;
    return Finish(code, CommunicationError + u"\r\n\r\n"_s + m_outcome + Detail());
}

bool TAktualizaceStrav::Download()
{
    m_success = true;
    m_outcome.clear();
    if (m_mode == Online || !RouterReady() || !DataInTerminal())
        return m_success;
    const int code = m_mode == Router ? m_router->Download() : m_queue->Download();
    if (code != TTerminalKD::SourceBusy)
        m_outcome = IsSuccess(code) ? u"Data úspěšně převedena"_s : u"Chyba při převodu dat !!!"_s;
    return Finish(code, CommunicationError + u"\r\n\r\n"_s + m_outcome + Detail());
}

bool TAktualizaceStrav::Update()
{
    m_success = true;
    if (m_mode == Online || !RouterReady() || !DataInTerminal())
        return m_success;
    if (m_mode == Router)
        return Finish(m_router->UpdateFromTerminal(), CommunicationError);
    return Finish(m_queue->UpdateFromTerminal(), CommunicationError);
}

bool TAktualizaceStrav::WriteBoarder(int boarderId)
{
    m_success = true;
    if (m_mode == Router && m_router && m_router->IsDataInTerminal())
        return RouterReady() && Finish(m_router->WriteBoarder(boarderId), BoarderError);
    if (m_mode == Queue && m_queue)
        return Finish(m_queue->WriteBoarder(boarderId), BoarderError);
    return true;
}

bool TAktualizaceStrav::FlushPending()
{
    m_success = true;
    if (m_mode == Router && m_router && m_router->IsDataInTerminal())
        return RouterReady() && Finish(m_router->FlushPending(), CommunicationError);
    return true;
}

bool TAktualizaceStrav::WriteChanged(const QList<int> &boarders)
{
    if (m_mode == Router)
        return FlushPending();
    bool written = true;
    for (const int boarderId : boarders)
        written = WriteBoarder(boarderId) && written;
    m_success = written;
    return written;
}

bool TAktualizaceStrav::ReadBoarder(int boarderId)
{
    m_success = true;
    if (m_mode == Router && m_router && m_router->IsDataInTerminal())
        return RouterReady() && Finish(m_router->ReadBoarder(boarderId), BoarderError);
    if (m_mode == Queue && m_queue)
        return Finish(m_queue->ReadBoarder(boarderId), BoarderError);
    return true;
}

bool TAktualizaceStrav::BlockChip(int boarderId)
{
    const bool read = ReadBoarder(boarderId);
    const bool stored = ExecSQLFmt(u"UPDATE tcipy LEFT JOIN tstravnici AS TS ON (tcipy.Cip_Id = "
                                   "TS.Cip_Id) SET CipStav = 2 WHERE (TS.Stravnik_Id = %0:d)"_s,
                                   {boarderId})
                        >= 0;
    const bool written = WriteBoarder(boarderId);
    m_success = read && stored && written;
    return m_success;
}

bool TAktualizaceStrav::UnblockChip(int boarderId)
{
    const bool stored = ExecSQLFmt(u"UPDATE tcipy LEFT JOIN tstravnici AS TS ON (tcipy.Cip_Id = "
                                   "TS.Cip_Id) SET CipStav = 0 WHERE (TS.Stravnik_Id = %0:d) AND "
                                   "(CipStav = 2)"_s,
                                   {boarderId})
                        >= 0;
    const bool written = WriteBoarder(boarderId);
    m_success = stored && written;
    return m_success;
}

bool TAktualizaceStrav::SetDateTime(const QDateTime &moment)
{
    m_success = true;
    if (!RouterReady())
        return false;
    if (m_mode == Router && m_router)
        return Finish(m_router->SetTerminalDateTime(moment), CommunicationError);
    if (m_mode == Queue && m_queue)
        return Finish(m_queue->SetTerminalDateTime(moment), CommunicationError);
    return true;
}

bool TAktualizaceStrav::SetBlocking(int kind)
{
    m_success = true;
    if (!RouterReady())
        return false;
    if (m_mode == Router && m_router)
        return Finish(m_router->SetBlocking(kind), CommunicationError);
    if (m_mode == Queue && m_queue)
        return Finish(m_queue->SetBlocking(kind), CommunicationError);
    return true;
}

bool TAktualizaceStrav::HeldWeeks(QDate &week1, QDate &week2)
{
    if (m_mode == Router && m_router) {
        if (m_router->LoadSourceState() != 1)
            return false;
        week1 = m_router->Week1();
        week2 = m_router->Week2();
        return week1.isValid() && week2.isValid();
    }
    if (m_mode == Queue && m_queue) {
        if (!m_queue->QueryStatus() || !m_queue->Week1().isValid() || !m_queue->Week2().isValid())
            return false;
        week1 = m_queue->Week1();
        week2 = m_queue->Week2();
        return true;
    }
    return false;
}

bool TAktualizaceStrav::SetDataInTerminalFlag(bool inTerminal)
{
    if (m_mode != Router || !m_router || m_router->LoadSourceState() != 1)
        return false;
    m_router->SetDataInTerminal(inTerminal);
    return m_router->SaveSourceState();
}
