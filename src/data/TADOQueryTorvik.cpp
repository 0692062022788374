#include "TADOQueryTorvik.h"

#include "base/NamedTexts.h"

#include <cmath>

TADOQueryTorvik::TADOQueryTorvik(QObject *owner, const QString &name)
    : TADOQueryX(owner, name)
{}

TADOQueryTorvik *TADOQueryTorvik::Create(const QString &name, QObject *owner, const QString &text)
{
    auto *query = new TADOQueryTorvik(owner, name);
    query->SetSQL(text);
    return query;
}

std::unique_ptr<TADOQueryTorvik> TADOQueryTorvik::Create(const QString &name)
{
    return std::make_unique<TADOQueryTorvik>(nullptr, name);
}

void TADOQueryTorvik::DataSQL(const QString &fileName, const QString &section, int argCount,
                              const TFmtArgs &args, const QString &key)
{
    const QString format = ReadNamedText(fileName, section, key);
    SetSQL(FormatSql(format, args.mid(0, qBound(0, argCount, int(args.size())))));
}

bool TADOQueryTorvik::DataSQLOpen(const QString &fileName, const QString &section, int argCount,
                                  const TFmtArgs &args, const QString &key)
{
    DataSQL(fileName, section, argCount, args, key);
    return Open();
}

double TADOQueryTorvik::ReadDoubleMon(const QString &field) const
{
    // First to the four places of a currency amount, then to two from that exact amount: a
    // stored 1.005 (in binary a little below) is 1.0050 and so 1.01, as the seats have always
    // shown it.
    const qint64 tenThousandths = std::llround(AsFloat(field) * 10000.0);
    const qint64 hellers = (tenThousandths + (tenThousandths < 0 ? -50 : 50)) / 100;
    return double(hellers) / 100.0;
}
