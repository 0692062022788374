#pragma once

#include "TADOQueryX.h"

#include <memory>

// The query component with statements read by name from a settings file (MainSet.dat), and the
// factory the program creates its run-time queries with.
class TADOQueryTorvik : public TADOQueryX
{
    Q_OBJECT

public:
    explicit TADOQueryTorvik(QObject *owner = nullptr, const QString &name = {});

    // A query on the program connection named after its use, holding the statement text; owned
    // by the owner, or by the caller when there is none.
    static TADOQueryTorvik *Create(const QString &name, QObject *owner, const QString &text);
    static std::unique_ptr<TADOQueryTorvik> Create(const QString &name);

    // Reads the named statement (section, key) from the settings file (a name in the program
    // folder or a path) by the case rule of named texts, formats it with the first argCount
    // arguments (values escaped) and sets it as the statement text.
    void DataSQL(const QString &fileName, const QString &section, int argCount,
                 const TFmtArgs &args, const QString &key);
    // DataSQL, then Open.
    bool DataSQLOpen(const QString &fileName, const QString &section, int argCount,
                     const TFmtArgs &args, const QString &key);

    // The field's amount rounded to hellers (0 for NULL).
    double ReadDoubleMon(const QString &field) const;
};
