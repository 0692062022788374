#include "TStatementWriter.h"

#include "base/CodePage.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Where each field lies: first column counted from 1, and width. Numbers are right-aligned
// with zeros, texts left-aligned with blanks.
struct TSlot
{
    int column;
    int width;
};

namespace kb {
constexpr int kLength = 470;
constexpr TSlot kStatementDate{19, 8};
constexpr TSlot kAccount{24, 16};
constexpr TSlot kBankCode{43, 4};
constexpr TSlot kDirection{47, 1};
constexpr TSlot kCrowns{51, 13};
constexpr TSlot kHundredths{64, 2};
constexpr TSlot kSymbol{118, 10};
constexpr TSlot kBooking{176, 8};
constexpr TSlot kText{440, 30};
} // namespace kb

namespace abo {
constexpr int kLength = 128;
constexpr TSlot kStatementDate{109, 6};
constexpr TSlot kOwnAccount{4, 16};
constexpr TSlot kOpening{46, 14};
constexpr TSlot kOpeningSign{60, 1};
constexpr TSlot kClosing{61, 14};
constexpr TSlot kClosingSign{75, 1};
constexpr TSlot kDebits{76, 14};
constexpr TSlot kDebitsSign{90, 1};
constexpr TSlot kCredits{91, 14};
constexpr TSlot kCreditsSign{105, 1};
constexpr TSlot kAccount{20, 16};
constexpr TSlot kReference{36, 13};
constexpr TSlot kCrowns{49, 10};
constexpr TSlot kHundredths{59, 2};
constexpr TSlot kCode{61, 1};
constexpr TSlot kSymbol{62, 10};
constexpr TSlot kBankCode{74, 4};
constexpr TSlot kText{98, 20};
constexpr TSlot kBooking{123, 6};
} // namespace abo

void Put(QString &line, TSlot slot, const QString &text)
{
    const QString fitted = text.leftJustified(slot.width, u' ', true);
    line.replace(slot.column - 1, slot.width, fitted);
}

void PutNumber(QString &line, TSlot slot, qint64 value)
{
    Put(line, slot, QString::number(value).rightJustified(slot.width, u'0', true));
}

void PutSigned(QString &line, TSlot digits, TSlot sign, qint64 hellers)
{
    PutNumber(line, digits, qAbs(hellers));
    Put(line, sign, hellers < 0 ? u"-"_s : u"+"_s);
}

QString Blank(const QString &mark, int length)
{
    return mark + QString(length - mark.size(), u' ');
}

} // namespace

TStatementWriter::TStatementWriter(int bankaId) : m_bankaId(bankaId) {}

void TStatementWriter::AddHeader()
{
    if (m_bankaId == 1)
        m_lines.append(Blank(u"HO"_s, 80));
}

QString TStatementWriter::StatementLine(const QDate &date, const TTotals &totals) const
{
    if (m_bankaId == 1) {
        QString line = Blank(u"51"_s, 120);
        Put(line, kb::kStatementDate, date.toString(u"yyyyMMdd"_s));
        return line;
    }
    QString line = Blank(u"074"_s, abo::kLength);
    Put(line, abo::kStatementDate, date.toString(u"ddMMyy"_s));
    Put(line, abo::kOwnAccount, totals.account);
    PutSigned(line, abo::kOpening, abo::kOpeningSign, totals.opening);
    PutSigned(line, abo::kClosing, abo::kClosingSign, totals.closing.value_or(totals.opening));
    PutSigned(line, abo::kDebits, abo::kDebitsSign, totals.debits.value_or(0));
    PutSigned(line, abo::kCredits, abo::kCreditsSign, totals.credits.value_or(0));
    return line;
}

void TStatementWriter::AddStatement(const QDate &date)
{
    AddStatement(date, TTotals());
}

QString TStatementWriter::StatementLine(const QDate &date) const
{
    return StatementLine(date, TTotals());
}

void TStatementWriter::AddStatement(const QDate &date, const TTotals &totals)
{
    if (m_bankaId != 1)
        m_open = {m_lines.size(), totals, 0, 0};
    m_lines.append(StatementLine(date, totals));
    FillStatement();
}

void TStatementWriter::FillStatement()
{
    if (m_open.index < 0 || m_open.index >= m_lines.size())
        return;
    const TTotals &totals = m_open.totals;
    const qint64 debits = totals.debits.value_or(m_open.debits);
    const qint64 credits = totals.credits.value_or(m_open.credits);
    QString &line = m_lines[m_open.index];
    PutSigned(line, abo::kClosing, abo::kClosingSign,
              totals.closing.value_or(totals.opening + credits - debits));
    PutSigned(line, abo::kDebits, abo::kDebitsSign, debits);
    PutSigned(line, abo::kCredits, abo::kCreditsSign, credits);
}

TStatementWriter::TItem TStatementWriter::Credit(qint64 crowns, int hundredths) const
{
    TItem item;
    item.code = m_bankaId == 1 ? u"1"_s : u"2"_s;
    item.crowns = crowns;
    item.hundredths = hundredths;
    return item;
}

QString TStatementWriter::ItemLine(const TItem &item) const
{
    if (m_bankaId == 1) {
        QString line = Blank(u"52"_s, kb::kLength);
        Put(line, kb::kAccount, item.account);
        Put(line, kb::kBankCode, item.bankCode);
        Put(line, kb::kDirection, item.code);
        PutNumber(line, kb::kCrowns, item.crowns);
        PutNumber(line, kb::kHundredths, item.hundredths);
        Put(line, kb::kSymbol, item.symbol);
        Put(line, kb::kBooking, item.booking.toString(u"yyyyMMdd"_s));
        Put(line, kb::kText, item.text);
        return line;
    }
    QString line = Blank(u"075"_s, abo::kLength);
    Put(line, abo::kAccount, item.account);
    Put(line, abo::kReference, item.reference);
    PutNumber(line, abo::kCrowns, item.crowns);
    PutNumber(line, abo::kHundredths, item.hundredths);
    Put(line, abo::kCode, item.code);
    Put(line, abo::kSymbol, item.symbol);
    Put(line, abo::kBankCode, item.bankCode);
    Put(line, abo::kText, item.text);
    Put(line, abo::kBooking, item.booking.toString(u"ddMMyy"_s));
    return line;
}

void TStatementWriter::AddItem(const TItem &item)
{
    m_lines.append(ItemLine(item));
    if (m_bankaId == 1 || m_open.index < 0)
        return;
    // The bank's turnovers: a storno lowers the turnover of the side it takes back.
    const qint64 hellers = item.crowns * 100 + item.hundredths;
    if (item.code == u"1"_s || item.code == u"4"_s)
        m_open.debits += item.code == u"1"_s ? hellers : -hellers;
    else
        m_open.credits += item.code == u"5"_s ? -hellers : hellers;
    FillStatement();
}

void TStatementWriter::AddTrailer()
{
    if (m_bankaId == 1)
        m_lines.append(Blank(u"TO"_s, 80));
}

QByteArray TStatementWriter::Bytes(TLineEnd end, bool finalLineEnd) const
{
    const QByteArray lineEnd = end == TLineEnd::CrLf ? QByteArray("\r\n")
                               : end == TLineEnd::Cr ? QByteArray("\r")
                                                     : QByteArray("\n");
    QByteArray bytes;
    for (int i = 0; i < m_lines.size(); ++i) {
        bytes += ToProgramCodePage(m_lines.at(i));
        if (i + 1 < m_lines.size() || finalLineEnd)
            bytes += lineEnd;
    }
    return bytes;
}

bool TStatementWriter::Save(const QString &fileName, TLineEnd end) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = Bytes(end);
    return file.write(bytes) == bytes.size();
}
