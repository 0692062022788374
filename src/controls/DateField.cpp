#include "DateField.h"

#include <QDateEdit>
#include <QRegularExpression>

QDateEdit *NewDateField(const QDate &date, QWidget *parent)
{
    auto *field = new QDateEdit(date, parent);
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    return field;
}

std::optional<QDate> ParseTypedDate(const QString &text)
{
    static const QRegularExpression czech(
        QStringLiteral("^(\\d{1,2})\\s*\\.\\s*(\\d{1,2})\\s*\\.\\s*(\\d{2}|\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QString typed = text.trimmed();
    int year = 0, month = 0, day = 0;
    if (const QRegularExpressionMatch m = czech.match(typed); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        year = m.captured(3).toInt();
        if (m.captured(3).size() == 2)
            year += 2000;
    } else if (const QRegularExpressionMatch i = iso.match(typed); i.hasMatch()) {
        year = i.captured(1).toInt();
        month = i.captured(2).toInt();
        day = i.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString TypedDateRefusal(const QString &text)
{
    return QStringLiteral("\"%1\" není platné datum. Zadejte je například jako 1.9.2027.")
        .arg(text.trimmed());
}
