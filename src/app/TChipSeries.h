#pragma once

#include <QString>

#include <optional>

class TDbConnection;

// A series of new chips made at once ("Vygenerovat"): codes of eight characters, the prefix and
// the number padded with zeros, each with the last four characters as its ordinal number. Codes
// that exist are skipped. The whole series is one transaction; the codes it covers are read with
// a locking read, and two seats generating take turns, so no code is ever created twice.
class TChipSeries
{
public:
    static constexpr int CodeLength = 8;

    struct TResult
    {
        bool ok = false;
        QString error;
        int created = 0;
        int skipped = 0;
    };

    // The code of one number; nothing when the prefix and the number do not fit in eight
    // characters.
    static std::optional<QString> Code(const QString &prefix, int number);
    static QString OrdinalNumber(const QString &code) { return code.right(4); }
    // Empty, or why the series cannot be made (in Czech).
    static QString Check(const QString &prefix, int from, int count);
    // `connection`: nullptr for the calling thread's program connection.
    static TResult Generate(const QString &prefix, int from, int count,
                            TDbConnection *connection = nullptr);

private:
    static TResult GenerateOnce(const QString &prefix, int from, int count,
                                TDbConnection *connection);
};
