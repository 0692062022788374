/*
 * Reads a chip-and-boarder file into lines and checks it line by line. Check expects the header
 * records INF01, INF02 and INF03 as the first three lines and ADDS1 boarder records after them. An
 * INF99 trailer may come last, and its counts must match the caller's line count and byte size.
 * Each refusal carries a one-based line number, while errorLines and each boarder keep the
 * zero-based index. A boarder is kept only when its line raised no refusal, so the caller gets the
 * valid records and the messages side by side.
 */
#include "TChipBoarderFile.h"

#include "TDelimitedImport.h"
#include "base/CodePage.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

bool IsDigits(const QString &text)
{
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    return digits.match(text).hasMatch();
}

} // namespace

QStringList TChipBoarderFile::Lines(const QByteArray &bytes)
{
    // Any of CRLF, LF or CR ends a line, and the single empty piece left by a final terminator is
    // dropped, so "A\r\nB\r\n" gives two lines, not three.
    QStringList lines = DecodeTextFile(bytes).split(QRegularExpression(u"\r\n|\n|\r"_s));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TChipBoarderFile::TCheck TChipBoarderFile::Check(const QStringList &lines, int loadedLines,
                                                 qint64 fileSize)
{
    TCheck check;
    const int count = int(lines.size());
    // The trailer is recognised only on the last line; an INF99 line anywhere else is checked as a
    // boarder record and refused by its kind.
    const bool hasTrailer = count > 0 && lines.last().startsWith(u"INF99"_s);
    static const QStringList headerKinds{u"INF01"_s, u"INF02"_s, u"INF03"_s};
    for (int i = 0; i < count; ++i) {
        const QString &line = lines.at(i);
        const QStringList fields = line.split(u',');
        QList<TImportRefusal> refusals;
        auto refuse = [&](const QString &field, const QString &text) {
            // Refusals use one-based line numbers, as the operator sees them.
            refusals.append({i + 1, field, text});
        };
        if (i < 3) {
            // An empty line among the first three fails here, since its only field is empty.
            if (fields.first() != headerKinds.at(i))
                refuse(u"Druh"_s, u"záhlaví má mít druh %1."_s.arg(headerKinds.at(i)));
            else if (i == 0 && fields.size() != 4)
                refuse({}, u"záhlaví INF01 má mít 4 pole, má %1."_s.arg(fields.size()));
        } else if (line.isEmpty()) {
            // Empty lines after the header are neither refused nor turned into boarders.
            continue;
        } else if (hasTrailer && i == count - 1) {
            if (fields.size() != 3) {
                refuse({}, u"zápatí INF99 má mít 3 pole, má %1."_s.arg(fields.size()));
            } else if (!IsDigits(fields.at(1)) || fields.at(1).toLongLong() != loadedLines) {
                refuse(u"Počet řádků"_s,
                       u"\"%1\" neodpovídá počtu řádků souboru (%2)."_s.arg(fields.at(1)).arg(loadedLines));
            } else if (!IsDigits(fields.at(2)) || fields.at(2).toLongLong() != fileSize) {
                refuse(u"Velikost souboru"_s,
                       u"\"%1\" neodpovídá velikosti souboru (%2 B)."_s.arg(fields.at(2)).arg(fileSize));
            }
        } else if (fields.first() != u"ADDS1"_s) {
            refuse(u"Druh"_s, u"\"%1\" není záznam strávníka ADDS1."_s.arg(fields.first()));
        } else if (fields.size() != 9) {
            refuse({}, u"záznam ADDS1 má mít 9 polí, má %1."_s.arg(fields.size()));
        } else {
            // The first three fields are the first name, surname and chip code; the category and
            // method ids start at zero and are filled below.
            TBoarder boarder{i, fields.at(1), fields.at(2), fields.at(3), 0, 0, {}};
            using F = TImportField;
            if (boarder.firstName.size() > TDelimitedImport::Width(F::Jmeno))
                refuse(u"Jméno"_s, u"text je delší než 25 znaků."_s);
            if (boarder.surname.size() > TDelimitedImport::Width(F::Prijmeni))
                refuse(u"Příjmení"_s, u"text je delší než 25 znaků."_s);
            if (boarder.code.size() != 8)
                refuse(u"Kód čipu"_s, u"kód čipu má mít právě 8 znaků."_s);
            // A non-numeric or zero id becomes 0 and is refused; whether the id exists is not
            // checked here.
            boarder.categoryId = IsDigits(fields.at(4)) ? fields.at(4).toInt() : 0;
            if (boarder.categoryId <= 0)
                refuse(u"Kategorie"_s, u"\"%1\" není číslo kategorie."_s.arg(fields.at(4)));
            boarder.methodId = IsDigits(fields.at(5)) ? fields.at(5).toInt() : 0;
            if (boarder.methodId <= 0)
                refuse(u"Způsob platby"_s, u"\"%1\" není číslo způsobu platby."_s.arg(fields.at(5)));
            // The second format is tried only when the first gave no valid date.
            for (const QString &format : {u"d.M.yyyy"_s, u"dd.MM.yyyy"_s}) {
                if (!boarder.from.isValid())
                    boarder.from = QDate::fromString(fields.at(6).trimmed(), format);
            }
            if (!boarder.from.isValid())
                refuse(u"Platnost od"_s, u"\"%1\" není datum."_s.arg(fields.at(6)));
            // A line with any refusal yields no boarder, but all its faults are reported together.
            if (refusals.isEmpty())
                check.boarders.append(boarder);
        }
        if (!refusals.isEmpty()) {
            check.errorLines.append(i);
            check.refusals.append(refusals);
        }
    }
    // A file cut before its header ends cannot be trusted: its last line is marked.
    for (int i = count; i < 3 && count > 0; ++i) {
        // With one line read, lines two and three are refused as missing headers and index 0 is
        // marked only once.
        check.refusals.append({i + 1, {}, u"chybí záhlaví %1."_s.arg(headerKinds.at(i))});
        if (!check.errorLines.contains(count - 1))
            check.errorLines.append(count - 1);
    }
    return check;
}
