#pragma once

#include "base/TDialogs.h"

// Shows the program's dialogs as real windows: message boxes, the input box and the platform's
// file and folder choosers.
class TWidgetDialogPresenter : public TDialogPresenter
{
public:
    TDialogAnswer Message(const TDialogRequest &request) override;
    std::optional<QString> Input(const QString &caption, const QString &prompt, QChar mask,
                                 const QString &text) override;
    QString Folder(const QString &title, const QString &prompt, const QString &start) override;
    QString File(const TFileRequest &request) override;
};
