/*
 * Writes a grid column layout as a comma text of name=value pairs and reads it back. Text emits
 * five numbered pairs per column, then FldCount and Anchor. FromText first gathers every pair into
 * a map keyed by the lower-cased name. It then rebuilds exactly FldCount columns from that map,
 * filling any gap with a default.
 */
#include "TGridLayout.h"

#include "base/TextRoutines.h"

#include <QHash>

using namespace Qt::StringLiterals;

QString TGridLayout::Text() const
{
    QStringList items;
    for (int i = 0; i < columns.size(); ++i) {
        const TGridLayoutColumn &c = columns.at(i);
        const QString n = QString::number(i);
        items << u"Title"_s + n + u'=' + c.title << u"Field"_s + n + u'=' + c.field
              << u"Index"_s + n + u'=' + QString::number(c.index)
              << u"Width"_s + n + u'=' + QString::number(c.width)
              << u"Visible"_s + n + u'=' + (c.visible ? u"1"_s : u"0"_s);
    }
    items << u"FldCount="_s + QString::number(columns.size())
          << u"Anchor="_s + (anchor ? u"1"_s : u"0"_s);
    return CommaText(items);
}

TGridLayout TGridLayout::FromText(const QString &text)
{
    // Names are looked up without regard to case and the first of a repeated name counts, as
    // the name=value lists of the settings files are read everywhere else.
    QHash<QString, QString> values;
    for (const QString &item : SplitDelimitedText(text, u',')) {
        const qsizetype eq = item.indexOf(u'=');
        // eq <= 0 skips items with no '=' and items whose name is empty, such as "=5".
        if (eq <= 0)
            continue;
        const QString name = item.left(eq).toLower();
        if (!values.contains(name))
            values.insert(name, item.mid(eq + 1));
    }
    auto number = [&values](const QString &name, int fallback) {
        bool ok = false;
        const int value = values.value(name).trimmed().toInt(&ok);
        return ok ? value : fallback;
    };

    TGridLayout layout;
    // Only the exact value "1" gives true. A missing Anchor reads as false, even though a fresh
    // TGridLayout starts with true.
    layout.anchor = values.value(u"anchor"_s) == u"1"_s;
    // A negative FldCount reads as zero columns.
    const int count = qMax(0, number(u"fldcount"_s, 0));
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        TGridLayoutColumn c;
        c.title = values.value(u"title"_s + n);
        c.field = values.value(u"field"_s + n);
        c.index = number(u"index"_s + n, i);
        c.width = number(u"width"_s + n, kMissingWidth);
        // A column is hidden only by the exact value "0". For example, "FldCount=2,Width0=80"
        // gives two visible columns with widths 80 and 50, indexes 0 and 1, and empty titles.
        c.visible = values.value(u"visible"_s + n) != u"0"_s;
        layout.columns.append(c);
    }
    return layout;
}
