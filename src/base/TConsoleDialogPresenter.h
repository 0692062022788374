#pragma once

#include "TDialogs.h"

// Dialogs of a program without windows: every message goes to the standard error output as
// "caption: message"; a question is answered with its first button (the answer the program
// proposes), input boxes and file choosers are cancelled.
class TConsoleDialogPresenter : public TDialogPresenter
{
public:
    TDialogAnswer Message(const TDialogRequest &request) override;
    std::optional<QString> Input(const QString &caption, const QString &prompt, QChar mask,
                                 const QString &text) override;
    QString Folder(const QString &title, const QString &prompt, const QString &start) override;
    QString File(const TFileRequest &request) override;
};
