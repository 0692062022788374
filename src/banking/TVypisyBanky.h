#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class TADOQueryX;

// The rules of the page "Bankovní výpisy" without its widgets: the statements of its four views,
// the checks of the operator's edits in the grid, and the caption sum.
class TVypisyBanky
{
public:
    // The view's name as the choice "Zobrazené platby :" offers it.
    static QStringList ViewNames();
    // The view's items in the order of the files; `onlyDate` valid: of that statement only.
    static QString ViewStatement(int view, const QDate &onlyDate = {});
    // Empty when the edited value may be stored, else why not (Czech).
    static QString CheckEdit(const QString &field, const QVariant &value);
    // The sum of the statement's items in hellers; nothing when it cannot be read.
    static std::optional<qint64> StatementHellers(const QDate &vypisDatum);
    // "1 234,50 Kč", "-0,05 Kč"
    static QString AmountText(qint64 hellers);
};
