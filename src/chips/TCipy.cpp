/*
 * Carries out the chip commands against tcipy and tstravnici. Assignments and saves write their
 * rows, then log the chip, send the boarder to the terminals and may offer the deposit, in that
 * order. Writes that two seats could race on run inside TUnitOfWork::Run with a transaction; a
 * refusal found inside is kept in a local text and shown only after Run returns. The options,
 * hooks, logger and terminal layer come from the TCipyContext held by value, and each use here
 * checks that the one it needs is there. One instance may be registered for the whole program
 * through SetProgram.
 */
#include "TCipy.h"

#include "TCipKod.h"

#include "base/SeatFiles.h"
#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "base/TextRoutines.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "data/TFormat.h"
#include "data/TLogger.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "terminals/TAktualizaceStrav.h"
#include "users/RightsCatalogue.h"

using namespace Qt::StringLiterals;

namespace {

// True only when the operator picks Yes; No or closing the dialog counts as a refusal.
bool Ask(const QString &message, const QString &caption)
{
    return ShowDialog(message, TMsgDlgType::Confirmation, {TMsgDlgBtn::Yes, TMsgDlgBtn::No}, {},
                      false, caption)
               .result
           == mrYes;
}

// The instance SetProgram registers; null until then, and Program returns it as it stands.
TCipy *g_program = nullptr;

} // namespace

TCipy::TCipy(TCipyContext context)
    : m_context(std::move(context))
{}

TCipy *TCipy::Program()
{
    return g_program;
}

void TCipy::SetProgram(TCipy *cipy)
{
    g_program = cipy;
}

QList<int> TCipy::ChipsOf(int boarderId)
{
    QList<int> chips;
    TADOQueryX query(nullptr, u"CipyStravnika"_s);
    // An empty list when the query cannot be opened; periods with chip 0 or NULL are left out, and
    // DISTINCT lists a chip once however many periods of the boarder hold it.
    if (query.OpenFormat(u"SELECT DISTINCT Cip_Id FROM tstravnici WHERE Stravnik_Id = %0:d "
                         "AND Cip_Id > 0 ORDER BY Cip_Id"_s,
                         {boarderId}))
        for (query.First(); !query.Eof(); query.Next())
            chips.append(query.AsInteger(u"Cip_Id"_s));
    return chips;
}

int TCipy::BoarderOfChip(int chipId)
{
    // A negative result is clamped to 0, so callers only test for a positive id.
    return int(std::max<qint64>(
        0, OpenFmtInteger(u"SELECT Stravnik_Id FROM tstravnici WHERE Cip_Id = %0:d LIMIT 1"_s,
                          u"Stravnik_Id"_s, {chipId})));
}

void TCipy::LogChip(const QString &what, int boarderId, int chipId)
{
    if (!m_context.logger)
        return;
    // Without a chip id no row is read, and the log line carries an empty code and number.
    const std::optional<TChip> chip = chipId > 0 ? ReadChip(chipId) : std::nullopt;
    const QString code = chip ? chip->code : QString();
    const QString number = chip ? chip->number : QString();
    m_context.logger->LogChip(code, number, 0, 0, 0, boarderId, chipId, {}, {}, what);
    m_context.logger->Log(FormatText(u"%0:s StravID : %1:d, CipID : %2:d, Kod : %3:s, Cislo : %4:s"_s,
                                     {what, boarderId, chipId, code, number}));
}

void TCipy::SendBoarder(int boarderId)
{
    // Sends only for a real boarder and only while the terminals hold the data; otherwise nothing
    // happens.
    if (boarderId > 0 && m_context.terminals && m_context.terminals->DataInTerminal())
        m_context.terminals->WriteBoarder(boarderId);
}

void TCipy::OfferDeposit(int boarderId)
{
    // The option is checked first, so with it off an operator without the payment right sees no
    // message either.
    if (!m_context.Flag(m_context.openPlatbaCip))
        return;
    if (!m_context.HasRight(Right::PaymentEntry)) {
        ShowInfo(u"Zálohu za čip musí zapsat pracovník s oprávněním k zápisu plateb."_s);
        return;
    }
    if (m_context.chipDeposit)
        m_context.chipDeposit(boarderId);
}

QStringList TCipy::StavTexts()
{
    // The order must follow the TStav values: FreeChipsStatement and the log of state changes both
    // index this list by the state.
    return {u"Obsazený"_s, u"Volný"_s,     u"Zablokovaný"_s,
            u"Ztracený"_s, u"Nefunkční"_s, u"Poškozený"_s};
}

std::optional<QString> TCipy::TakeOrdinalNumber()
{
    // LAST_INSERT_ID(expr) keeps the value read for this connection alone, so reading and
    // advancing the counter is one step on the server; when no row changed (the counter is 0 or
    // less) it would give a stale value, hence the check of the rows affected.
    TADOQueryX query(nullptr, u"NaslCislo"_s);
    const int advanced = query.ExecText(
        u"UPDATE tnastaveni SET NaslCislo = LAST_INSERT_ID(NaslCislo) + 1 "
        "WHERE NaslCislo > 0 ORDER BY Nastaveni_id LIMIT 1"_s);
    if (advanced < 0)
        return std::nullopt;
    // No row matched, so NaslCislo is 0 or less: the chip gets an empty number, which is not an
    // error.
    if (advanced != 1)
        return QString();
    if (!query.OpenText(u"SELECT LAST_INSERT_ID() AS Num"_s) || !query.HasRecords())
        return std::nullopt;
    // Padded to at least four digits: 7 gives "0007", 12345 stays "12345".
    return PadText(u"0"_s, QString::number(query.AsInt64(u"Num"_s)), 4, true);
}

qint64 TCipy::AddChip(const QString &code)
{
    // A counter that could not be read gives no chip: one without its number would be left
    // behind (the error has been shown).
    const std::optional<QString> taken = TakeOrdinalNumber();
    if (!taken)
        return 0;
    QString number = *taken;
    if (m_context.Flag(m_context.openZadaniPoradCisla)) {
        // Cancelling keeps the number offered.
        QString typed = number;
        // When the operator confirms, the typed text is trimmed and cut to the column size, so "
        // 123456789 " becomes "12345678".
        if (InputBox(u"Pořadové číslo"_s, u"Zadejte pořadové číslo"_s, QChar(), typed))
            number = typed.trimmed().left(TCipKod::NumberSize);
    }
    // An empty number (counter at 0) is stored as it is; the state is left to the table's default.
    return InsertGetIdFmt(
        u"INSERT INTO tcipy (CipKod, CipPoradCislo) VALUES (\"%0:s\", \"%1:s\")"_s, {code, number});
}

bool TCipy::AssignChip(int periodId, int chipId)
{
    if (chipId <= 0)
        return false;
    const QString periodHasChip = u"Vybraný strávník má čip přiřazen. Operaci nelze provést."_s;
    TADOQueryX period(nullptr, u"PrirazeniCipu"_s);
    if (!period.OpenFormat(u"SELECT Cip_Id, Stravnik_Id FROM tstravnici "
                           "WHERE (tstravnici.Stravnici_Id = %0:d)"_s,
                           {periodId})
        || !period.HasRecords())
        return false;
    // This check only answers the common case early; the guarded UPDATE inside the transaction
    // decides when two seats race.
    if (!period.IsNull(u"Cip_Id"_s) && period.AsInteger(u"Cip_Id"_s) != 0) {
        ShowWarning(periodHasChip);
        return false;
    }
    const int boarderId = period.AsInteger(u"Stravnik_Id"_s);
    QString refused;
    // Run again whole when a deadlock with another seat took it.
    const bool written = TUnitOfWork::Run([&] {
        // Run may call the lambda again, so a refusal left from an earlier try is cleared first.
        refused.clear();
        TTransaction transaction;
        // The chip's row stays locked until the commit, so that two seats handing out the same
        // chip take turns, and the second one sees the first one's period.
        TADOQueryX chip(nullptr, u"PrirazeniCipu"_s);
        if (!chip.OpenFormat(u"SELECT Cip_Id FROM tcipy WHERE Cip_Id = %0:d FOR UPDATE"_s, {chipId})
            || !chip.HasRecords())
            return false;
        // A list kept open may offer a chip handed out meanwhile; one chip on two boarders would
        // let both eat on it.
        if (OpenFmtInteger(u"SELECT COUNT(*) AS Pocet FROM tstravnici WHERE Cip_Id = %0:d"_s,
                           u"Pocet"_s, {chipId})
            > 0) {
            refused = u"Vybraný čip je přiřazen jinému strávníkovi. Operaci nelze provést."_s;
            // Returning true without Commit ends the work with nothing committed, yet Run does not
            // retry, and the refusal is shown after it returns.
            return true;
        }
        // Only a period still without a chip takes it.
        const int taken
            = ExecSQLFmt(u"UPDATE tstravnici SET Cip_Id = %0:d WHERE Stravnici_Id = %1:d "
                         "AND (Cip_Id IS NULL OR Cip_Id = 0)"_s,
                         {chipId, periodId});
        if (taken < 0)
            return false;
        // Zero rows means the period got a chip after the first check; the same message as at the
        // start is shown.
        if (taken == 0) {
            refused = periodHasChip;
            return true;
        }
        // The state is set in the same transaction as the period, so neither change is committed
        // without the other.
        return ExecSQLFmt(u"UPDATE tcipy SET CipStav = %0:d WHERE Cip_id = %1:d"_s,
                          {int(Obsazeny), chipId})
                   >= 0
               && transaction.Commit();
    });
    if (!written)
        return false;
    // A refusal is told once the locks are released, not while the operator reads it.
    if (!refused.isEmpty()) {
        ShowWarning(refused);
        return false;
    }
    // Logging, the terminals and the deposit follow only a committed assignment.
    LogChip(u"Přiřazení čipu"_s, boarderId, chipId);
    SendBoarder(boarderId);
    OfferDeposit(boarderId);
    ShowInfo(u"Čip byl přidán."_s);
    return true;
}

TCipy::TOffer TCipy::OfferChip(int periodId, const QString &boarderName, int chipId)
{
    const std::optional<TChip> chip = ReadChip(chipId);
    if (!chip)
        return TOffer::Failed;
    // The chip appears as its code followed by its number in brackets.
    const QString message = FormatText(u"Opravdu přiřadit čip vybranému strávníkovi ?\n\n"
                                       "Strávník : %0:s\nČip : %1:s"_s,
                                       {boarderName, chip->code + u" ("_s + chip->number + u")"_s});
    if (!Ask(message, u"Přiřazení čipu..."_s))
        return TOffer::Declined;
    return AssignChip(periodId, chipId) ? TOffer::Assigned : TOffer::Failed;
}

TCipy::TOffer TCipy::OfferCode(int periodId, const QString &code)
{
    const TDialogAnswer answer = ShowDialog(
        u"Čip není v databázi. Vyberte operaci.\n\n"
        "Stravník - Přidá do databáze a přiřadí vybranému strávníkovi.\n"
        "Databáze - Pouze přidá čip do databáze.\n"
        "Storno - Navrátí zpět beze změn."_s,
        TMsgDlgType::Confirmation, {TMsgDlgBtn::Yes, TMsgDlgBtn::No, TMsgDlgBtn::Cancel}, {}, false,
        u"Přidat čip..."_s, {u"Strávník"_s, u"Databáze"_s, u"Storno"_s});
    // Only Strávník (mrYes) and Databáze (mrNo) go on; Storno or closing the dialog changes
    // nothing.
    if (answer.result != mrYes && answer.result != mrNo)
        return TOffer::Declined;
    // A chip that could not be added is given to nobody.
    const qint64 chipId = AddChip(code);
    if (chipId <= 0)
        return TOffer::Failed;
    if (answer.result == mrNo)
        return TOffer::Added;
    // When the chip was added but assigning it fails, the new chip stays in tcipy without a
    // period.
    return AssignChip(periodId, int(chipId)) ? TOffer::Assigned : TOffer::Failed;
}

bool TCipy::Block(int boarderId)
{
    if (!Ask(u"Opravdu zablokovat čip ?"_s, u"Blokování čipu..."_s))
        return false;
    // Without a terminal layer the blocking counts as failed.
    const bool done = m_context.terminals && m_context.terminals->BlockChip(boarderId);
    // Each chip of the boarder is logged, with the failure text when the terminals refused, and
    // the list is refreshed either way before the result is told.
    for (const int chipId : ChipsOf(boarderId))
        LogChip(done ? u"Zablokování čipu"_s : u"Zablokování čipu se nezdařilo"_s, boarderId,
                chipId);
    if (m_context.listChanged)
        m_context.listChanged();
    if (!done)
        return false;
    ShowInfo(u"Čip zablokován."_s);
    return true;
}

bool TCipy::Unblock(int boarderId)
{
    if (!Ask(u"Opravdu odblokovat čip ?"_s, u"Odblokování čipu..."_s))
        return false;
    const bool done = m_context.terminals && m_context.terminals->UnblockChip(boarderId);
    for (const int chipId : ChipsOf(boarderId))
        LogChip(done ? u"Odblokování čipu"_s : u"Odblokování čipu se nezdařilo"_s, boarderId,
                chipId);
    if (m_context.listChanged)
        m_context.listChanged();
    if (!done)
        return false;
    ShowInfo(u"Čip odblokován."_s);
    return true;
}

bool TCipy::TakeBack(int boarderId, int periodId)
{
    // Taking back first blocks every chip of the boarder: from a period without a chip that
    // would only block the chip of another of his periods.
    const qint64 chipId = OpenFmtInteger(
        u"SELECT IFNULL(Cip_Id, 0) AS Cip FROM tstravnici WHERE Stravnici_Id = %0:d"_s, u"Cip"_s,
        {periodId});
    if (chipId <= 0) {
        ShowInfo(u"Vybraný strávník nemá čip přiřazen."_s);
        return false;
    }
    if (!Ask(u"Opravdu odebrat čip ?"_s, u"Odebrání čipu..."_s))
        return false;
    // With NeblokovatCip set nothing is blocked; the result of BlockChip is not checked, so the
    // removal goes on even when the blocking fails.
    const bool blocking = !m_context.Flag(m_context.neblokovatCip);
    if (blocking && m_context.terminals)
        m_context.terminals->BlockChip(boarderId);
    TADOQueryTorvik statement(nullptr, u"Odebrat"_s);
    // Runs the statement stored in the settings file under "Cipy", item 1, with the period id as
    // parameter; an empty file name in the context falls back to the seat's main settings file.
    statement.DataSQL(m_context.mainSetFile.isEmpty() ? MainSetFileName() : m_context.mainSetFile,
                      u"Cipy"_s, 1, {periodId}, u"Odebrat"_s);
    const bool removed = statement.Execute() >= 0;
    if (removed) {
        LogChip(u"Odebrání čipu"_s, boarderId, int(chipId));
        // Without the blocking the terminals still know the chip: the boarder is sent again
        // without it, so that they refuse it.
        if (!blocking)
            SendBoarder(boarderId);
    }
    // The list is refreshed whether or not the removal succeeded.
    if (m_context.listChanged)
        m_context.listChanged();
    if (!removed)
        return false;
    ShowInfo(u"Čip byl odebrán."_s);
    return true;
}

QString TCipy::FreeChipsStatement()
{
    const QStringList texts = StavTexts();
    // ELT counts from 1, so state 0 gives "Obsazený" and state 2 "Zablokovaný"; a state outside
    // 0..5 gives NULL. IFNULL treats a chip without a state as Volny, so it stays listed, while
    // states 3 and 5 are left out.
    return FormatSql(
        u"SELECT CONCAT(TSS.StravnikJmeno, \" \", TSS.StravnikPrijmeni) AS StravJM, "
        "tcipy.Cip_Id, tcipy.CipKod, tcipy.CipPoradCislo, tcipy.CipPoznamka, tcipy.CipStav, "
        "ELT(tcipy.CipStav + 1, \"%0:s\", \"%1:s\", \"%2:s\", \"%3:s\", \"%4:s\", \"%5:s\") AS Stav\r\n"
        "FROM tcipy\r\n"
        "LEFT JOIN tstravnici AS TS\r\n"
        "ON (tcipy.Cip_Id = TS.Cip_Id)\r\n"
        "LEFT JOIN tstravnicistat AS TSS\r\n"
        "ON (TS.Stravnik_id = TSS.Stravnik_id)\r\n"
        "WHERE ((TS.Cip_Id IS NULL) OR (TS.Cip_Id = 0))\r\n"
        "AND IFNULL(tcipy.CipStav, 1) NOT IN (%6:d, %7:d)\r\n"
        "ORDER BY cip_id, cipporadcislo"_s,
        {texts.at(0), texts.at(1), texts.at(2), texts.at(3), texts.at(4), texts.at(5),
         int(Ztraceny), int(Poskozeny)});
}

QString TCipy::CodeProblem(const QString &code)
{
    if (code.isEmpty())
        return u"Zadejte kód čipu."_s;
    // Exactly eight characters, all hexadecimal: "0A1B2C3D" passes, "A1B2C3D" and "0A1B2C3G" do
    // not; lower-case digits pass IsHex too.
    if (code.size() != 8 || !TCipKod::IsHex(code))
        return u"Kód čipu musí mít 8 šestnáctkových číslic (0-9, A-F)."_s;
    return {};
}

std::optional<TCipy::TChip> TCipy::ReadChip(int chipId)
{
    TADOQueryX query(nullptr, u"Cip"_s);
    if (!query.OpenFormat(u"SELECT * FROM tcipy WHERE cip_id = %0:d"_s, {chipId})
        || !query.HasRecords())
        return std::nullopt;
    TChip chip;
    chip.cipId = query.AsInteger(u"Cip_Id"_s);
    chip.code = query.AsStringDef(u"CipKod"_s);
    chip.number = query.AsStringDef(u"CipPoradCislo"_s);
    // A NULL state reads as Volny.
    chip.state = int(query.AsIntegerDef(u"CipStav"_s, Volny));
    return chip;
}

int TCipy::SaveChip(int periodId, const TChip &chip)
{
    const QString problem = CodeProblem(chip.code);
    if (!problem.isEmpty()) {
        ShowWarning(problem);
        return 0;
    }
    // Each duplicate check leaves out the chip itself; a new chip has id 0, so every other chip
    // counts. Answering No returns 0 and leaves the editor to the operator.
    if (OpenFmtInteger(u"SELECT Cip_id FROM tcipy WHERE CipKod = \"%0:s\" AND Cip_id <> %1:d"_s,
                       u"Cip_id"_s, {chip.code, chip.cipId})
            > 0
        && !ConfirmYesNo(u"Byl nalezen duplicitní kód čipu\nPokračovat ?"_s, TDefaultAnswer::No))
        return 0;
    // An empty number is never checked for duplicates.
    if (!chip.number.isEmpty()
        && OpenFmtInteger(
               u"SELECT Cip_id FROM tcipy WHERE CipPoradCislo = \"%0:s\" AND Cip_id <> %1:d"_s,
               u"Cip_id"_s, {chip.number, chip.cipId})
               > 0
        && !ConfirmYesNo(u"Bylo nalezeno duplicitní číslo čipu\nPokračovat ?"_s,
                         TDefaultAnswer::No))
        return 0;
    if (chip.cipId > 0) {
        // Read before the update, so the old state and code can be compared after it.
        const std::optional<TChip> before = ReadChip(chip.cipId);
        if (ExecSQLFmt(u"UPDATE tcipy SET CipKod = \"%0:s\", CipPoradCislo = \"%1:s\", "
                       "CipStav = %2:d WHERE Cip_id = %3:d"_s,
                       {chip.code, chip.number, chip.state, chip.cipId})
            < 0)
            return 0;
        const bool stateChanged = before && before->state != chip.state;
        // Only a state change is logged, but a change of state or code is sent; when no period
        // holds the chip the boarder is 0 and SendBoarder does nothing.
        if (before && (stateChanged || before->code != chip.code)) {
            const int boarderId = BoarderOfChip(chip.cipId);
            if (stateChanged)
                LogChip(u"Změna stavu čipu : "_s + StavTexts().value(before->state) + u" -> "_s
                            + StavTexts().value(chip.state),
                        boarderId, chip.cipId);
            SendBoarder(boarderId);
        }
        return chip.cipId;
    }
    // A new chip belongs to the period at once; neither is written without the other.
    // Another seat may have given the period a chip since the editor opened: the period takes
    // the new chip only while it has none, else both are dropped.
    qint64 created = 0;
    int taken = 0;
    const bool written = TUnitOfWork::Run([&] {
        // Run may repeat the lambda, so both results are reset for each try.
        created = 0;
        taken = 0;
        TTransaction transaction;
        created = InsertGetIdFmt(
            u"INSERT INTO tcipy (CipKod, CipPoradCislo, CipStav) VALUES (\"%0:s\", \"%1:s\", %2:d)"_s,
            {chip.code, chip.number, int(Obsazeny)});
        if (created <= 0)
            return false;
        taken = ExecSQLFmt(u"UPDATE tstravnici SET Cip_id = %0:d WHERE Stravnici_id = %1:d "
                           "AND (Cip_Id IS NULL OR Cip_Id = 0)"_s,
                           {created, periodId});
        // taken 0 ends the work as done without Commit, so the new chip is not committed; a
        // negative count fails it.
        return taken == 0 || (taken > 0 && transaction.Commit());
    });
    if (!written)
        return 0;
    if (taken == 0) {
        ShowWarning(u"Vybraný strávník má čip přiřazen. Operaci nelze provést."_s);
        return 0;
    }
    // The boarder is read from the period, which now holds the new chip.
    const int boarderId = int(std::max<qint64>(
        0, OpenFmtInteger(u"SELECT Stravnik_Id FROM tstravnici WHERE Stravnici_Id = %0:d"_s,
                          u"Stravnik_Id"_s, {periodId})));
    LogChip(u"Přiřazení čipu"_s, boarderId, int(created));
    SendBoarder(boarderId);
    OfferDeposit(boarderId);
    return int(created);
}

bool TCipy::WithdrawBoarder(int boarderId)
{
    // With no terminal layer, or no data in the terminals, there is nothing to block and the
    // deletion may go on.
    if (!m_context.terminals || !m_context.terminals->DataInTerminal())
        return true;
    const bool done = m_context.terminals->BlockChip(boarderId);
    for (const int chipId : ChipsOf(boarderId))
        LogChip(done ? u"Zablokování čipu před smazáním strávníka"_s
                     : u"Zablokování čipu před smazáním strávníka se nezdařilo"_s,
                boarderId, chipId);
    return done;
}
