#pragma once

#include "TToolCommand.h"

// velimo import boarders: a boarder file (delimited or chip-and-boarder) read by the same parser,
// planned and written all or nothing by the same writer as the window "Importy". velimo import
// dbf: the migration from the predecessor program's folder, step by step as on the page "TVK".
// velimo import vis: the imports from another canteen system's database, as on the page "VIS".
// The boarder lists of the service page: import boarders --format seznam|tarmo|strednik,
// import bank-data (bank data and chip codes by variable symbol), import tvk-list (the
// predecessor's list of boarders alone).
class ImportCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("import"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;

private:
    int Delimited(TToolContext &context, const QByteArray &bytes, QStringList arguments,
                  bool dryRun, bool skipBad) const;
    int ChipFile(TToolContext &context, const QByteArray &bytes, bool dryRun) const;
    int ListFile(TToolContext &context, const QString &format, const QStringList &arguments,
                 bool dryRun, bool skipBad) const;
    int BankData(TToolContext &context, QStringList arguments) const;
    int TvkList(TToolContext &context, QStringList arguments) const;
    int Dbf(TToolContext &context, QStringList arguments) const;
    int Vis(TToolContext &context, QStringList arguments) const;
};
