#include "TExportPlateb.h"

#include "base/TCzechAccount.h"

#include "base/CodePage.h"
#include "base/DecimalRounding.h"
#include "base/TextRoutines.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Fixed-width fields of one owner (a boarder, or the canteen itself). The first value that does
// not fit its field, or a numeric field that is not all digits, becomes the refusal: a value is
// never cut or shifted, which would send money to another account.
class TFields
{
public:
    QString refusal;

    void SetOwner(const QString &owner) { m_owner = owner; }

    // Digits padded with zeros on the left; empty is all zeros.
    QString Digits(const QString &label, const QString &value, int width)
    {
        const QString text = value.trimmed();
        for (const QChar c : text) {
            if (!c.isDigit() || c.unicode() > 127) {
                Refuse(u"%1: %2 „%3“ není číslo."_s.arg(m_owner, label, text));
                return QString(width, u'0');
            }
        }
        if (text.size() > width) {
            Refuse(u"%1: %2 „%3“ se nevejde do %4 číslic."_s.arg(m_owner, label, text).arg(width));
            return QString(width, u'0');
        }
        return text.rightJustified(width, u'0');
    }

    QString Number(const QString &label, qint64 value, int width)
    {
        return Digits(label, QString::number(value), width);
    }

private:
    void Refuse(const QString &message)
    {
        if (refusal.isEmpty())
            refusal = message;
    }

    QString m_owner;
};

QString Owner(const TExportPlateb::TRow &row)
{
    return u"Strávník %1 %2 (%3)"_s.arg(row.surname, row.firstName, row.varSymbol.trimmed());
}

// The account as 16 digits: prefix (6) and number (10), so "27-4455667" is 0000270004455667.
QString Account16(TFields &fields, const QString &account)
{
    const TCzechAccount::TParts parts = TCzechAccount::Split(account);
    return fields.Digits(u"předčíslí účtu"_s, parts.prefix, 6)
           + fields.Digits(u"číslo účtu"_s, parts.number, 10);
}

// A text in CP1250, a character the code page lacks written as "?", one for one.
QByteArray CodePageText(const QString &text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        bytes += FitsProgramCodePage(character) ? ToProgramCodePage(character) : QByteArray("?");
        i += length - 1;
    }
    return bytes;
}

// Cuts a text to at most `length` characters, a character being what the operator sees.
QString FirstCharacters(const QString &text, int length)
{
    QString result;
    int count = 0;
    for (qsizetype i = 0; i < text.size() && count < length; ++i, ++count) {
        result += text.at(i);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            result += text.at(++i);
    }
    return result;
}

QString Blanks(int count)
{
    return QString(count, u' ');
}

QString CanteenAccountRefusal(const TExportPlateb::TCanteen &canteen)
{
    if (canteen.account.trimmed().isEmpty() || !TExportPlateb::CheckAccount(canteen.account))
        return u"Účet provozovny je chybný : "_s + canteen.account;
    return {};
}

} // namespace

bool TExportPlateb::CheckAccount(const QString &account)
{
    return TCzechAccount::Check(account);
}

QString TExportPlateb::CollectionCopyName(const QDateTime &now)
{
    return u"Inkaso/Ink"_s + now.toString(u"yyMMddHHmmss"_s) + u".zal"_s;
}

QString TExportPlateb::ShortAmount(double amount)
{
    const qint64 hellers = ToHellers(amount);
    const qint64 magnitude = hellers < 0 ? -hellers : hellers;
    QString text = QString::number(magnitude / 100);
    if (magnitude % 100 != 0) {
        QString fraction = QString::number(magnitude % 100).rightJustified(2, u'0');
        if (fraction.endsWith(u'0'))
            fraction.chop(1);
        text += u',' + fraction;
    }
    return hellers < 0 ? u'-' + text : text;
}

QByteArray TExportPlateb::ProblemFile(const QStringList &problems)
{
    QByteArray bytes;
    for (const QString &line : problems)
        bytes += CodePageText(line) + "\r\n";
    return bytes;
}

TExportPlateb::TFile TExportPlateb::WriteCollectionFile(const TCollectionInput &input,
                                                        const QVector<TRow> &rows)
{
    TFile file;
    file.refusal = CanteenAccountRefusal(input.canteen);
    if (!file.refusal.isEmpty())
        return file;

    TFields fields;
    fields.SetOwner(u"Provozovna"_s);
    const QString canteenBank = fields.Digits(u"kód banky"_s, input.canteen.bankCode, 4);
    const QString canteenAccount = Account16(fields, input.canteen.account);
    const QString constant = fields.Digits(u"konstantní symbol"_s, input.constantSymbol, 4);

    QStringList lines;
    for (const TRow &row : rows) {
        const qint64 hellers = ToHellers(row.amount);
        if (hellers == 0)
            continue; // a residue of a settled debt is no order
        fields.SetOwner(Owner(row));
        if (hellers < 0) {
            file.refusal = u"%1: částka k inkasu %2 je záporná."_s.arg(Owner(row),
                                                                     ShortAmount(row.amount));
            return file;
        }
        const TCzechAccount::TParts parts = TCzechAccount::Split(row.account);
        lines << fields.Digits(u"předčíslí účtu"_s, parts.prefix, 6) + u'-'
                     + fields.Digits(u"číslo účtu"_s, parts.number, 10) + u' '
                     + fields.Number(u"částka"_s, hellers, 12) + u' '
                     + fields.Digits(u"variabilní symbol"_s, row.varSymbol, 10) + u' '
                     + fields.Digits(u"kód banky"_s, row.bankCode, 4) + constant + u' '
                     + fields.Digits(u"specifický symbol"_s, row.specSymbol, 10);
        file.totalHellers += hellers;
        ++file.count;
        file.written << row;
    }
    fields.SetOwner(u"Provozovna"_s);
    const QString total = fields.Number(u"součet"_s, file.totalHellers, 12);
    if (!fields.refusal.isEmpty()) {
        file.refusal = fields.refusal;
        return file;
    }

    const QDate today = input.now.date();
    QStringList all;
    all << u"UHL1"_s + today.toString(u"ddMMyy"_s) + input.canteen.name
        << u"1 1502 000000 "_s + canteenBank
        << u"2 "_s + canteenAccount + u' ' + total + u' ' + input.due.toString(u"ddMMyy"_s);
    all << lines;
    all << u"3 +"_s << u"5 +"_s;
    for (const QString &line : all)
        file.bytes += CodePageText(line) + "\r\n";
    file.proposedName = u"inkaso_%1.kpc"_s.arg(today.toString(u"dd-MM-yyyy"_s));
    return file;
}

TExportPlateb::TFile TExportPlateb::WriteTransferFile(const TTransferInput &input,
                                                      const QVector<TRow> &rows)
{
    TFile file;
    file.refusal = CanteenAccountRefusal(input.canteen);
    if (!file.refusal.isEmpty())
        return file;
    const QDate today = input.now.date();
    file.proposedName = u"uhrada_%1.ikm"_s.arg(today.toString(u"dd-MM-yyyy"_s));

    QVector<const TRow *> paid;
    for (const TRow &row : rows) {
        const qint64 hellers = ToHellers(row.amount);
        if (hellers == 0)
            continue;
        if (hellers < 0) {
            file.refusal = u"%1: částka k úhradě %2 je záporná."_s.arg(Owner(row),
                                                                     ShortAmount(row.amount));
            return file;
        }
        paid << &row;
        file.written << row;
        file.totalHellers += hellers;
        const QString details = u"%1 %2 (%3) Účet : %4 / %5, VS : %6, Částka : %7"_s.arg(
            row.surname, row.firstName, row.className, row.account, row.bankCode, row.varSymbol,
            ShortAmount(row.amount));
        if (row.varSymbol.trimmed().isEmpty() || row.bankCode.trimmed().isEmpty()) {
            file.problems << details;
            file.moveToClass50 << row.boarderId;
        } else if (row.account.trimmed().isEmpty() || !CheckAccount(row.account)) {
            file.problems << u"!!!! Chybny ucet - "_s + details;
        }
    }
    file.count = int(paid.size());
    // With problems no order is written: the operator mends the accounts and runs it again.
    if (!file.problems.isEmpty())
        return file;

    TFields fields;
    fields.SetOwner(u"Provozovna"_s);
    const QString canteenBank = fields.Digits(u"kód banky"_s, input.canteen.bankCode, 4);
    const QString canteenAccount = Account16(fields, input.canteen.account);
    const QString constant = fields.Digits(u"konstantní symbol"_s, input.constantSymbol, 10);
    const QString message =
        FirstCharacters(input.message, 140).rightJustified(140, u' ');
    const QString created = today.toString(u"yyyyMMdd"_s);
    const QString due = input.due.toString(u"yyyyMMdd"_s);

    QStringList records;
    records << u"HI"_s + Blanks(9) + today.toString(u"yyMMdd"_s) + Blanks(334);
    for (qsizetype i = 0; i < paid.size(); ++i) {
        const TRow *row = paid.at(i);
        fields.SetOwner(Owner(*row));
        const qint64 hellers = ToHellers(row->amount);
        const QString varSymbol = fields.Digits(u"variabilní symbol"_s, row->varSymbol, 10);
        const QString specSymbol = fields.Digits(u"specifický symbol"_s, row->specSymbol, 10);
        const QString name =
            FirstCharacters(row->surname + u' ' + row->firstName, 30).leftJustified(30, u' ');
        records << u"01"_s + fields.Number(u"pořadové číslo"_s, i + 1, 5) + created + due
                       + u"CZK"_s + fields.Number(u"částka"_s, hellers, 15) + u'0' + Blanks(4)
                       + constant + message + Blanks(3) + canteenBank + canteenAccount + varSymbol
                       + specSymbol + name + Blanks(3)
                       + fields.Digits(u"kód banky"_s, row->bankCode, 4)
                       + Account16(fields, row->account) + varSymbol + specSymbol
                       + QString::number(row->boarderId).leftJustified(30, u' ') + Blanks(9);
    }
    fields.SetOwner(u"Provozovna"_s);
    records << u"TI"_s + Blanks(9) + today.toString(u"yyMMdd"_s)
                   + fields.Number(u"počet úhrad"_s, file.count, 6)
                   + fields.Number(u"součet"_s, file.totalHellers, 18) + Blanks(310);
    if (!fields.refusal.isEmpty()) {
        file.refusal = fields.refusal;
        file.count = 0;
        file.totalHellers = 0;
        return file;
    }
    for (const QString &record : records)
        file.bytes += CodePageText(record) + "\r\n";
    return file;
}
