#pragma once

#include "controls/TDBGridX.h"

#include <QStringList>

// The data grid of the code lists window: some columns are shown but never typed into (keys
// the server gives, names chosen through a list beside the grid).
class TCiselnikGrid : public TDBGridX
{
    Q_OBJECT

public:
    using TDBGridX::TDBGridX;

    void SetReadOnlyFields(const QStringList &fields) { m_readOnlyFields = fields; }
    bool FieldReadOnly(int column) const;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    QStringList m_readOnlyFields;
};
