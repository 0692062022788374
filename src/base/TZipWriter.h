#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A ZIP archive written in one go, its entries deflated, as any unzip (and the updater) reads it.
// The program cannot link a ZIP library of its own next to the workbook writer (both carry
// minizip under the same names), so the few archives it makes come from here.
class TZipWriter
{
public:
    // An entry with its Unix rights (0644 for data, 0755 for programs).
    void Add(const QString &name, const QByteArray &data, int unixMode = 0644);
    // The archive's bytes; empty when it would need ZIP64 (over 4 GB or 65,535 entries).
    QByteArray Bytes() const;

    static quint32 Crc32(const QByteArray &data);

private:
    struct TEntry
    {
        QByteArray name;
        QByteArray data;
        int unixMode = 0644;
    };
    QList<TEntry> m_entries;
};
