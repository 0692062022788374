/*
 * Answers dialogs without a user. Messages and prompts are written to standard error. A message
 * returns its first requested button (Ok when none is listed) with that button's caption, while
 * input, folder and file requests come back cancelled or empty.
 */
#include "TConsoleDialogPresenter.h"

#include <QTextStream>

TDialogAnswer TConsoleDialogPresenter::Message(const TDialogRequest &request)
{
    QTextStream(stderr) << request.caption << ": " << request.message << Qt::endl;
    return {ButtonResult(request.buttons.value(0, TMsgDlgBtn::Ok)),
            request.buttonCaptions.value(0), false};
}

std::optional<QString> TConsoleDialogPresenter::Input(const QString &caption,
                                                      const QString &prompt, QChar,
                                                      const QString &)
{
    QTextStream(stderr) << caption << ": " << prompt << Qt::endl;
    return std::nullopt;
}

QString TConsoleDialogPresenter::Folder(const QString &, const QString &, const QString &)
{
    return {};
}

QString TConsoleDialogPresenter::File(const TFileRequest &)
{
    return {};
}
