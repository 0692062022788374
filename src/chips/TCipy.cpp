#include "TCipy.h"

#include "base/SeatFiles.h"
#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "base/TextRoutines.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"
#include "terminals/TAktualizaceStrav.h"

using namespace Qt::StringLiterals;

namespace {

// tcipy.CipPoradCislo holds eight characters.
constexpr int kNumberSize = 8;

bool Ask(const QString &message, const QString &caption)
{
    return ShowDialog(message, TMsgDlgType::Confirmation, {TMsgDlgBtn::Yes, TMsgDlgBtn::No}, {},
                      false, caption)
               .result
           == mrYes;
}

} // namespace

TCipy::TCipy(TCipyContext context)
    : m_context(std::move(context))
{}

QStringList TCipy::StavTexts()
{
    return {u"Obsazený"_s, u"Volný"_s,     u"Zablokovaný"_s,
            u"Ztracený"_s, u"Nefunkční"_s, u"Poškozený"_s};
}

QString TCipy::TakeOrdinalNumber()
{
    // LAST_INSERT_ID(expr) keeps the value read for this connection alone, so reading and
    // advancing the counter is one step on the server; when no row changed (the counter is 0 or
    // less) it would give a stale value, hence the check of the rows affected.
    TADOQueryX query(nullptr, u"NaslCislo"_s);
    if (query.ExecText(u"UPDATE tnastaveni SET NaslCislo = LAST_INSERT_ID(NaslCislo) + 1 "
                       "WHERE NaslCislo > 0 ORDER BY Nastaveni_id LIMIT 1"_s)
        != 1)
        return {};
    if (!query.OpenText(u"SELECT LAST_INSERT_ID() AS Num"_s) || !query.HasRecords())
        return {};
    return PadText(u"0"_s, QString::number(query.AsInt64(u"Num"_s)), 4, true);
}

qint64 TCipy::AddChip(const QString &code)
{
    QString number = TakeOrdinalNumber();
    if (m_context.Flag(m_context.openZadaniPoradCisla)) {
        // Cancelling keeps the number offered.
        QString typed = number;
        if (InputBox(u"Pořadové číslo"_s, u"Zadejte pořadové číslo"_s, QChar(), typed))
            number = typed.trimmed().left(kNumberSize);
    }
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
    if (!period.IsNull(u"Cip_Id"_s) && period.AsInteger(u"Cip_Id"_s) != 0) {
        ShowWarning(periodHasChip);
        return false;
    }
    const int boarderId = period.AsInteger(u"Stravnik_Id"_s);
    QString refused;
    {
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
        } else {
            // Only a period still without a chip takes it.
            const int taken
                = ExecSQLFmt(u"UPDATE tstravnici SET Cip_Id = %0:d WHERE Stravnici_Id = %1:d "
                             "AND (Cip_Id IS NULL OR Cip_Id = 0)"_s,
                             {chipId, periodId});
            if (taken < 0)
                return false;
            if (taken == 0)
                refused = periodHasChip;
            else if (ExecSQLFmt(u"UPDATE tcipy SET CipStav = %0:d WHERE Cip_id = %1:d"_s,
                                {int(Obsazeny), chipId})
                         < 0
                     || !transaction.Commit())
                return false;
        }
    }
    // A refusal is told once the locks are released, not while the operator reads it.
    if (!refused.isEmpty()) {
        ShowWarning(refused);
        return false;
    }
    if (m_context.terminals && m_context.terminals->DataInTerminal())
        m_context.terminals->WriteBoarder(boarderId);
    if (m_context.Flag(m_context.openPlatbaCip) && m_context.chipDeposit)
        m_context.chipDeposit(boarderId);
    ShowInfo(u"Čip byl přidán."_s);
    return true;
}

TCipy::TOffer TCipy::OfferChip(int periodId, const QString &boarderName, int chipId)
{
    const std::optional<TChip> chip = ReadChip(chipId);
    if (!chip)
        return TOffer::Failed;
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
    if (answer.result != mrYes && answer.result != mrNo)
        return TOffer::Declined;
    // A chip that could not be added is given to nobody.
    const qint64 chipId = AddChip(code);
    if (chipId <= 0)
        return TOffer::Failed;
    if (answer.result == mrNo)
        return TOffer::Added;
    return AssignChip(periodId, int(chipId)) ? TOffer::Assigned : TOffer::Failed;
}

bool TCipy::Block(int boarderId)
{
    if (!Ask(u"Opravdu zablokovat čip ?"_s, u"Blokování čipu..."_s))
        return false;
    const bool done = m_context.terminals && m_context.terminals->BlockChip(boarderId);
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
    if (OpenFmtInteger(
            u"SELECT IFNULL(Cip_Id, 0) AS Cip FROM tstravnici WHERE Stravnici_Id = %0:d"_s,
            u"Cip"_s, {periodId})
        <= 0) {
        ShowInfo(u"Vybraný strávník nemá čip přiřazen."_s);
        return false;
    }
    if (!Ask(u"Opravdu odebrat čip ?"_s, u"Odebrání čipu..."_s))
        return false;
    if (!m_context.Flag(m_context.neblokovatCip) && m_context.terminals)
        m_context.terminals->BlockChip(boarderId);
    TADOQueryTorvik statement(nullptr, u"Odebrat"_s);
    statement.DataSQL(m_context.mainSetFile.isEmpty() ? MainSetFileName() : m_context.mainSetFile,
                      u"Cipy"_s, 1, {periodId}, u"Odebrat"_s);
    const bool removed = statement.Execute() >= 0;
    if (m_context.listChanged)
        m_context.listChanged();
    if (!removed)
        return false;
    ShowInfo(u"Čip byl odebrán."_s);
    return true;
}

QString TCipy::FreeChipsStatement()
{
    return u"SELECT CONCAT(TSS.StravnikJmeno, \" \", TSS.StravnikPrijmeni) AS StravJM, "
           "tcipy.Cip_Id, tcipy.CipKod, tcipy.CipPoradCislo, tcipy.CipPoznamka\r\n"
           "FROM tcipy\r\n"
           "LEFT JOIN tstravnici AS TS\r\n"
           "ON (tcipy.Cip_Id = TS.Cip_Id)\r\n"
           "LEFT JOIN tstravnicistat AS TSS\r\n"
           "ON (TS.Stravnik_id = TSS.Stravnik_id)\r\n"
           "WHERE (TS.Cip_Id IS NULL) OR (TS.Cip_Id = 0)\r\n"
           "ORDER BY cip_id, cipporadcislo"_s;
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
    chip.state = int(query.AsIntegerDef(u"CipStav"_s, Volny));
    return chip;
}

int TCipy::SaveChip(int periodId, const TChip &chip)
{
    if (!chip.code.isEmpty()
        && OpenFmtInteger(u"SELECT Cip_id FROM tcipy WHERE CipKod = \"%0:s\" AND Cip_id <> %1:d"_s,
                          u"Cip_id"_s, {chip.code, chip.cipId})
               > 0
        && !ConfirmYesNo(u"Byl nalezen duplicitní kód čipu\nPokračovat ?"_s))
        return 0;
    if (!chip.number.isEmpty()
        && OpenFmtInteger(
               u"SELECT Cip_id FROM tcipy WHERE CipPoradCislo = \"%0:s\" AND Cip_id <> %1:d"_s,
               u"Cip_id"_s, {chip.number, chip.cipId})
               > 0
        && !ConfirmYesNo(u"Bylo nalezeno duplicitní číslo čipu\nPokračovat ?"_s))
        return 0;
    if (chip.cipId > 0) {
        return ExecSQLFmt(u"UPDATE tcipy SET CipKod = \"%0:s\", CipPoradCislo = \"%1:s\", "
                          "CipStav = %2:d WHERE Cip_id = %3:d"_s,
                          {chip.code, chip.number, chip.state, chip.cipId})
                       >= 0
                   ? chip.cipId
                   : 0;
    }
    // A new chip belongs to the period at once; neither is written without the other.
    TTransaction transaction;
    const qint64 created = InsertGetIdFmt(
        u"INSERT INTO tcipy (CipKod, CipPoradCislo, CipStav) VALUES (\"%0:s\", \"%1:s\", %2:d)"_s,
        {chip.code, chip.number, int(Obsazeny)});
    if (created <= 0
        || ExecSQLFmt(u"UPDATE tstravnici SET Cip_id = %0:d WHERE Stravnici_id = %1:d"_s,
                      {created, periodId})
               < 0
        || !transaction.Commit())
        return 0;
    return int(created);
}
