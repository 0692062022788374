/*
 * Reads a dump stream chunk by chunk and splits it into lines. Each line passes through a small
 * state machine: an optional header block at the very start, data comment lines that name the
 * current table, and INSERT statements whose rows are counted by scanning brackets outside quoted
 * literals. Feed keeps a partial line in m_pending, and Finish must be called at the end so that a
 * last line without a break still counts. Every line outside the header goes into the SHA-256
 * digest, so Digest and Problem belong after Finish. HeaderText writes the block that HeaderLine
 * reads back.
 */
#include "TDumpReader.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The header's opening line; it counts only as the very first line of the stream.
constexpr QByteArrayView kMark = "-- velimo-backup 1";
// Closes the header block; the line itself is kept out of the digest.
constexpr QByteArrayView kEnd = "-- end";
// Prefixes matched at the start of a line; a backticked table name follows the data comment and
// the INSERT prefix.
constexpr QByteArrayView kDataComment = "-- Dumping data for table `";
constexpr QByteArrayView kInsert = "INSERT INTO `";
constexpr QByteArrayView kCompleted = "-- Dump completed";

// The name between backticks that starts at `from` (a doubled backtick stands for one); the
// position after its closing backtick in `end`, -1 when it does not close.
QString QuotedName(QByteArrayView line, qsizetype from, qsizetype *end)
{
    QByteArray name;
    for (qsizetype i = from; i < line.size(); ++i) {
        if (line.at(i) != '`') {
            name += line.at(i);
            continue;
        }
        // A doubled backtick is one backtick of the name: from just after the opening backtick of
        // "`t``x` VALUES" the name comes out as "t`x", and `end` lies after the backtick that
        // closes it.
        if (i + 1 < line.size() && line.at(i + 1) == '`') {
            name += '`';
            ++i;
            continue;
        }
        *end = i + 1;
        return QString::fromUtf8(name);
    }
    *end = -1;
    return {};
}

} // namespace

void TDumpReader::Feed(QByteArrayView data)
{
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype newline = data.indexOf('\n', start);
        // No break left in this chunk: the tail waits in m_pending until a later chunk completes
        // it, so a line split across chunks is seen once and whole.
        if (newline < 0) {
            m_pending += data.sliced(start);
            return;
        }
        // With nothing pending, the line goes on as a view into `data`, with no copy.
        if (m_pending.isEmpty()) {
            Line(data.sliced(start, newline - start));
        } else {
            m_pending += data.sliced(start, newline - start);
            Line(m_pending);
            m_pending.clear();
        }
        start = newline + 1;
    }
}

void TDumpReader::Finish()
{
    // A stream that ends without a final line break still has its last line read here.
    if (!m_pending.isEmpty()) {
        Line(m_pending);
        m_pending.clear();
    }
}

void TDumpReader::Line(QByteArrayView line)
{
    // The header is not part of what it vouches for.
    if (!m_inHeader && !(m_firstLine && line == kMark)) {
        m_digest->addData(line);
        m_digest->addData("\n");
    }
    if (line.endsWith('\r'))
        line.chop(1);
    // Taken before it is cleared, so the mark opens a header only on the stream's first line.
    const bool first = m_firstLine;
    m_firstLine = false;
    // While an INSERT is open, every line goes to the value scanner. A statement spread over many
    // lines, for example one with texts holding line breaks, therefore counts as one.
    if (m_inInsert) {
        ScanValues(line);
        return;
    }
    if (m_inHeader) {
        HeaderLine(line);
        return;
    }
    if (first && line == kMark) {
        m_header.present = true;
        m_inHeader = true;
        return;
    }
    // Anything but blank lines after the completion line: the file goes on past the dump's end
    // (two dumps glued together, or text added), so it is not the dump that was checked.
    if (m_completed && !line.trimmed().isEmpty())
        m_completed = false;
    if (line.startsWith(kCompleted)) {
        m_completed = true;
    } else if (line.startsWith(kDataComment)) {
        qsizetype end = -1;
        // A table seen for the first time gets 0 rows. A repeated data comment keeps the count the
        // table already has. A name that does not close clears the current table, so no INSERT
        // counts until the next data comment.
        m_dataTable = QuotedName(line, kDataComment.size(), &end);
        if (end >= 0)
            m_rows.insert(m_dataTable, m_rows.value(m_dataTable));
        else
            m_dataTable.clear();
    } else if (line.startsWith("DELIMITER ")) {
        // Trigger and routine bodies stand between "DELIMITER ;;" and "DELIMITER ;": an INSERT
        // there is a statement of the body, not data.
        m_inDelimiterBlock = line.trimmed() != "DELIMITER ;";
    } else if (!m_inDelimiterBlock && !m_dataTable.isEmpty() && line.startsWith(kInsert)) {
        qsizetype end = -1;
        const QString table = QuotedName(line, kInsert.size(), &end);
        // Only INSERTs into the table that the latest data comment named are counted; any other
        // INSERT line is passed over.
        if (end < 0 || table != m_dataTable)
            return;
        const qsizetype values = line.indexOf(" VALUES", end);
        if (values < 0)
            return;
        // Scanner state starts fresh for each statement. The 7 skips the length of " VALUES".
        m_inInsert = true;
        m_inString = false;
        m_escape = false;
        m_depth = 0;
        ScanValues(line.sliced(values + 7));
    }
}

void TDumpReader::HeaderLine(QByteArrayView line)
{
    // Each header line reads "-- key value"; the closing line ends the block.
    if (line == kEnd) {
        m_inHeader = false;
        return;
    }
    // The line is handed back to Line with m_inHeader already false, so it is hashed and read as
    // dump text there.
    if (!line.startsWith("-- ")) {
        // A header that does not end as written is no header.
        m_inHeader = false;
        m_header.present = false;
        Line(line);
        return;
    }
    const QString text = QString::fromUtf8(line.sliced(3));
    const QString key = text.section(u' ', 0, 0);
    const QString value = text.section(u' ', 1);
    if (key == u"database") {
        m_header.database = value;
    } else if (key == u"charset") {
        // "charset utf8mb4 utf8mb4_general_ci" gives charset utf8mb4 and collation
        // utf8mb4_general_ci.
        m_header.charset = value.section(u' ', 0, 0);
        m_header.collation = value.section(u' ', 1, 1);
    } else if (key == u"created") {
        m_header.created = value;
    } else if (key == u"program") {
        m_header.program = value;
    } else if (key == u"sha256") {
        m_header.digest = value;
    } else if (key == u"rows") {
        // The count follows the last blank: "orders 120" gives space 6, table "orders" and 120. A
        // count that does not read as a number marks the header as absent, so Problem reports the
        // file as having no header. Unknown keys, such as the descriptive second line, are
        // ignored.
        const qsizetype space = value.lastIndexOf(u' ');
        bool ok = false;
        const qint64 count = space > 0 ? value.mid(space + 1).toLongLong(&ok) : 0;
        if (ok)
            m_header.rows.insert(value.left(space), count);
        else
            m_header.present = false;
    }
}

void TDumpReader::ScanValues(QByteArrayView text)
{
    // The values are literals only: numbers, NULL, quoted texts with backslash escapes, 0x…
    // and _binary '…'. A bracket outside a text opens a row.
    qint64 &rows = m_rows[m_dataTable];
    for (const char c : text) {
        if (m_inString) {
            // A backslash makes the next character literal, so \' does not close a text.
            if (m_escape)
                m_escape = false;
            else if (c == '\\')
                m_escape = true;
            else if (c == m_quote)
                m_inString = false;
            continue;
        }
        switch (c) {
        case '\'':
        case '"':
            m_inString = true;
            m_quote = c;
            break;
        case '(':
            // Only a bracket at depth 0 starts a row: "(1,'a'),(2,'b');" counts two rows, and
            // brackets nested inside a row add none.
            if (m_depth++ == 0)
                ++rows;
            break;
        case ')':
            --m_depth;
            break;
        case ';':
            // A semicolon outside texts and brackets ends the statement, and the rest of the line
            // is ignored.
            if (m_depth == 0) {
                m_inInsert = false;
                return;
            }
            break;
        default:
            break;
        }
    }
}

QString TDumpReader::Problem() const
{
    // The checks run in order and the first one that fails is returned: header, completion, row
    // counts in both directions, then the digest.
    if (!m_header.present)
        return u"soubor nezačíná hlavičkou zálohy programu (není to záloha pořízená příkazem "
               "velimo backup)"_s;
    // An INSERT still open at the end means its statement never reached its semicolon.
    if (m_inInsert || !m_completed)
        return u"výpis databáze není celý (chybí jeho závěrečný řádek)"_s;
    QStringList differences;
    // Tables the header announces but the data lacks, or that have a different count, come first.
    // Tables the data holds but the header does not list are added next.
    for (auto it = m_header.rows.cbegin(); it != m_header.rows.cend(); ++it) {
        if (!m_rows.contains(it.key()))
            differences.append(u"%1 chybí"_s.arg(it.key()));
        else if (m_rows.value(it.key()) != it.value())
            differences.append(u"%1 má %2 řádků místo %3"_s.arg(it.key())
                                   .arg(m_rows.value(it.key()))
                                   .arg(it.value()));
    }
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (!m_header.rows.contains(it.key()))
            differences.append(u"%1 v hlavičce chybí"_s.arg(it.key()));
    }
    if (!differences.isEmpty())
        return u"data neodpovídají hlavičce zálohy (%1)"_s.arg(differences.join(u", "_s));
    // Only a header that carries a digest is checked. Calling Digest finishes the hash.
    if (!m_header.digest.isEmpty() && m_header.digest != Digest())
        return u"obsah výpisu neodpovídá otisku SHA-256 v hlavičce zálohy (soubor byl po zápisu "
               "změněn)"_s;
    return {};
}

QString TDumpReader::Digest() const
{
    // resultView ends the hash, so any line fed afterwards no longer changes the result.
    return QString::fromLatin1(m_digest->resultView().toByteArray().toHex());
}

QByteArray TDumpReader::HeaderText(const THeader &header)
{
    // The lines come in the order HeaderLine reads them. The second line is free text whose first
    // word matches no key.
    QString text = QString::fromUtf8(kMark.toByteArray()) + u'\n';
    text += u"-- Záloha databáze stravného; obnoví ji velimo restore SOUBOR --to-database NÁZEV\n"_s;
    text += u"-- database "_s + header.database + u'\n';
    text += u"-- charset "_s + header.charset + u' ' + header.collation + u'\n';
    text += u"-- created "_s + header.created + u'\n';
    text += u"-- program "_s + header.program + u'\n';
    // The digest line is written only when there is one.
    if (!header.digest.isEmpty())
        text += u"-- sha256 "_s + header.digest + u'\n';
    // One line per table, in the map's key order.
    for (auto it = header.rows.cbegin(); it != header.rows.cend(); ++it)
        text += u"-- rows %1 %2\n"_s.arg(it.key()).arg(it.value());
    text += QString::fromUtf8(kEnd.toByteArray()) + u'\n';
    return text.toUtf8();
}
