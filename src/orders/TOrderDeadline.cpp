/*
 * Reads, parses and stores the deadline for internet orders as the text "H:mm;days" in
 * tnastaveni.WebUzaverka. Parse and Text convert between that text and the value, Read falls back
 * to the default value on any failure, and Write refuses when the column is missing.
 */
#include "TOrderDeadline.h"

#include "base/TDialogs.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QString Column = u"WebUzaverka"_s;

} // namespace

TOrderDeadline TOrderDeadline::Parse(const QString &text)
{
    TOrderDeadline deadline;
    const QStringList parts = text.split(u';');
    // Each part is checked on its own: "x;2" keeps the default time but still takes 2 days.
    const QTime time = QTime::fromString(parts.value(0).trimmed(), u"H:mm"_s);
    bool ok = false;
    const int days = parts.value(1).trimmed().toInt(&ok);
    if (time.isValid())
        deadline.time = time;
    // A day count that is missing, not a number or outside 0 to MaxDaysBefore keeps the default.
    if (ok && days >= 0 && days <= MaxDaysBefore)
        deadline.daysBefore = days;
    return deadline;
}

QString TOrderDeadline::Text() const
{
    // Text writes the same form Parse reads, so a value read back from its own text comes out the
    // same.
    return time.toString(u"H:mm"_s) + u';' + QString::number(daysBefore);
}

TOrderDeadline TOrderDeadline::Read()
{
    // SELECT * rather than the column: a database from before the option has no column yet, and
    // the default then holds.
    TADOQueryX query(nullptr, u"WebUzaverka"_s);
    if (!query.OpenText(u"SELECT * FROM tnastaveni ORDER BY Nastaveni_id LIMIT 1"_s)
        || !query.HasRecords() || !query.FieldExists(Column))
        return {};
    return Parse(query.AsStringDef(Column));
}

bool TOrderDeadline::Write(const TOrderDeadline &deadline)
{
    // The settings row is ensured first, so the update has a row to change.
    if (!EnsureSharedSettingsRow())
        return false;
    TADOQueryX query(nullptr, u"WebUzaverka"_s);
    if (!query.OpenText(u"SELECT * FROM tnastaveni ORDER BY Nastaveni_id LIMIT 1"_s))
        return false;
    if (!query.FieldExists(Column)) {
        // A database whose structure was not brought up to this program's yet.
        ShowWarning(u"Uzávěrku objednávek přes internet nelze uložit: databáze nemá aktuální "
                    "strukturu. Spusťte \"Aktualizovat struktury\" v nastavení programu."_s);
        return false;
    }
    // The update has no WHERE and sets the column on every row, while Read takes the first row by
    // Nastaveni_id.
    return ExecSQLFmt(u"update tnastaveni set WebUzaverka = '%0:s'"_s, {deadline.Text()}) >= 0;
}
