/*
 * Rewrites the display text of a file-system model's size, type and date columns. Every other role
 * and column, and any source model that is not a QFileSystemModel, falls through to the base
 * proxy.
 */
#include "TCzechFileModel.h"

#include "base/ProgramLocale.h"

#include <QFileSystemModel>

using namespace Qt::StringLiterals;

QVariant TCzechFileModel::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (!files || role != Qt::DisplayRole)
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    // The columns of QFileSystemModel: name, size, type, date modified.
    switch (index.column()) {
    // Folders keep the base text in this column. A file of 512 bytes shows as "512 B"; one of 2048
    // bytes goes to the locale's traditional format with one decimal.
    case 1: {
        if (files->isDir(source))
            break;
        const qint64 bytes = files->size(source);
        // Qt's Czech sizes say "1 bajty": bytes stand as "B", larger sizes as Qt writes them.
        return bytes < 1024 ? u"%1 B"_s.arg(bytes)
                            : ProgramLocale().formattedDataSize(bytes, 1,
                                                                QLocale::DataSizeTraditionalFormat);
    }
    case 2:
        if (files->isDir(source))
            return u"Složka"_s;
        break;
    case 3: {
        const QDateTime modified = files->lastModified(source);
        // An invalid modification time yields an empty cell instead of a formatted text.
        return modified.isValid() ? ProgramLocale().toString(modified, u"d.M.yyyy H:mm"_s)
                                  : QString();
    }
    default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
}

#include "moc_TCzechFileModel.cpp"
