#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QMap>
#include <QString>

#include <memory>

// Reads a backup of the canteen's database as it streams by, decompressed: the program's own
// header (which database, its character set, when, and how many rows each table holds), the
// rows of each table's data counted in the dump's INSERT statements, a SHA-256 digest of the
// dump's text, and whether the dump ran to its completion line. What it reads is checked, never
// executed.
class TDumpReader
{
public:
    struct THeader
    {
        bool present = false;
        QString database;
        QString charset;
        QString collation;
        QString created;
        QString program;
        // SHA-256 of the dump's text, hexadecimal; backups of earlier versions have none.
        QString digest;
        QMap<QString, qint64> rows;
    };

    void Feed(QByteArrayView data);
    // The end of the stream: the last line, even without its line break.
    void Finish();

    const THeader &Header() const { return m_header; }
    // The rows of every table whose data the dump holds (0 for an empty table).
    const QMap<QString, qint64> &Rows() const { return m_rows; }
    // The dump's completion line was there, with nothing but blank lines after it.
    bool Completed() const { return m_completed; }
    // The digest of everything after the header, each line with a line break; asked once the
    // stream is read whole (asking ends the digest).
    QString Digest() const;

    // What is wrong with the stream read whole: empty when it holds the header, its rows agree
    // with the data, its text with the header's digest (when it has one) and the dump is
    // complete; otherwise the reason, for the operator.
    QString Problem() const;

    // The header as it is written in front of a dump.
    static QByteArray HeaderText(const THeader &header);

private:
    void Line(QByteArrayView line);
    void HeaderLine(QByteArrayView line);
    void ScanValues(QByteArrayView text);

    QByteArray m_pending;
    // Held apart: the hash itself cannot move, the reader is handed back by value.
    std::unique_ptr<QCryptographicHash> m_digest
        = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    THeader m_header;
    QMap<QString, qint64> m_rows;
    bool m_firstLine = true;
    bool m_inHeader = false;
    bool m_completed = false;
    bool m_inDelimiterBlock = false;
    QString m_dataTable;
    // Inside an INSERT of the current table's data.
    bool m_inInsert = false;
    bool m_inString = false;
    bool m_escape = false;
    char m_quote = 0;
    int m_depth = 0;
};
