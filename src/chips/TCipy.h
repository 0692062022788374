#pragma once

#include "TCipyContext.h"

#include <QString>
#include <QStringList>

#include <optional>

// The chip stock and the chip commands: adding a chip, assigning one to a validity period, the
// two offers of a chip read at the desk, blocking, unblocking and taking back a boarder's chips,
// and saving the chip editor. Each command asks its questions and shows its messages through the
// dialog door, so that it runs the same from a window and from a test.
class TCipy
{
public:
    // tcipy.CipStav.
    enum TStav : int {
        Obsazeny = 0,
        Volny = 1,
        Zablokovany = 2,
        Ztraceny = 3,
        Nefunkcni = 4,
        Poskozeny = 5,
    };
    // The texts of the states, at the index of their value.
    static QStringList StavTexts();

    struct TChip
    {
        int cipId = 0;
        QString code;
        QString number;
        int state = Obsazeny;
    };

    explicit TCipy(TCipyContext context);
    const TCipyContext &Context() const { return m_context; }

    // The chip commands of the program, for windows opened without them at hand (the chip
    // editor of the boarder window); none until the start-up sets them.
    static TCipy *Program();
    static void SetProgram(TCipy *cipy);

    // The next ordinal number from NaslCislo, four digits at least, the counter advanced in the
    // same step on the server (two seats never get the same number); empty when NaslCislo is 0
    // or less; none when the counter could not be read.
    static std::optional<QString> TakeOrdinalNumber();
    // Adds a chip with the next ordinal number (which the operator may change when the option
    // says so) and the table's default state; its Cip_Id, 0 when the number or the insert
    // failed (nothing is added then).
    qint64 AddChip(const QString &code);
    // Gives the chip to the validity period (refused when the period has one, or another period
    // holds the chip), marks it "Obsazený", sends the boarder to the terminals and, when the
    // option says so, opens the chip-deposit payment. False when nothing was assigned.
    bool AssignChip(int periodId, int chipId);

    // What a chip read at the desk led to.
    enum class TOffer { Declined, Assigned, Added, Failed };
    // A registered chip that no period holds, offered to the period of the boarder named.
    TOffer OfferChip(int periodId, const QString &boarderName, int chipId);
    // A code no chip has: added and assigned ("Strávník"), only added ("Databáze") or left.
    TOffer OfferCode(int periodId, const QString &code);

    // "Zablokovat čip", "Odblokovat čip" and "Odebrat čip" of the main list's row: each asks
    // first; false when the operator declined or the work failed. A period without a chip has
    // nothing to take back.
    bool Block(int boarderId);
    bool Unblock(int boarderId);
    bool TakeBack(int boarderId, int periodId);

    // The chips no period holds, with their state (column Stav), leaving out lost and damaged
    // chips, which nobody should be given.
    static QString FreeChipsStatement();

    // Why the code cannot be stored (it must be eight hexadecimal digits), as the message tells
    // it; empty when it can.
    static QString CodeProblem(const QString &code);

    // The chip editor's row; nothing when the chip does not exist.
    static std::optional<TChip> ReadChip(int chipId);
    // Saves the chip editor: refuses a code that is not one, asks about a code or number another
    // chip has; a chip without an id is created "Obsazený" and given to the period, in one step,
    // and the chip deposit is offered. A held chip whose state or code changed is sent to the
    // terminals (a lost or damaged chip must stop eating there). The chip's id, 0 when the
    // operator went back to the editor or the work failed.
    int SaveChip(int periodId, const TChip &chip);

    // A boarder about to be deleted: while the terminals hold the data his chips are blocked
    // there, so that none eats after he is gone. False when the terminals could not be told
    // (their message was shown).
    bool WithdrawBoarder(int boarderId);

private:
    // The chips the boarder's periods hold.
    static QList<int> ChipsOf(int boarderId);
    // The boarder whose period holds the chip, 0 when none does.
    static int BoarderOfChip(int chipId);
    // A line in the chip history and in the program log: who (the logged-in operator), what and
    // when.
    void LogChip(const QString &what, int boarderId, int chipId);
    // Sends the boarder to the terminals while they hold the data.
    void SendBoarder(int boarderId);
    // The chip-deposit payment after an assignment, when the option asks for it.
    void OfferDeposit(int boarderId);

    TCipyContext m_context;
};
