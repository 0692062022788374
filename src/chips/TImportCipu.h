#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TGlobalStatus;

// The import of a chip list file: one chip per line, three comma-separated fields (an ignored
// first field, the ordinal number and the code). The file is checked whole before anything is
// written; the inserts of one run are one transaction.
class TImportCipu
{
public:
    struct TRadek
    {
        QString number;
        QString code;
    };

    // The file's text, decoded as every import file is (DecodeTextFile).
    static QString Decode(const QByteArray &bytes);
    // The chips of the file; nothing when any line is not three fields, has no code or a value
    // longer than its column (blank lines at the end do not count).
    static std::optional<QList<TRadek>> Parse(const QByteArray &bytes);

    enum class TResult { Refused, Declined, Cancelled, Done, Failed };
    struct TOutcome
    {
        TResult result = TResult::Failed;
        int inserted = 0;
    };

    // The whole import with its questions and messages. `listChanged` is called before the
    // closing message when chips were written.
    static TOutcome Run(const QString &fileName, TGlobalStatus *status,
                        const std::function<void()> &listChanged = {});
};
