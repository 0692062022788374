#pragma once

#include <QIdentityProxyModel>

// The file chooser's list as the program speaks: Qt's own model names a folder "Folder" and
// writes sizes and dates in the system locale (English under LANG=C) whatever the translations;
// this view of it writes them in Czech.
class TCzechFileModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
