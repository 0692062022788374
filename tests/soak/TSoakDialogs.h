#pragma once

#include "base/TDialogs.h"

#include <QMap>
#include <QMutex>
#include <QStringList>

// Answers the program's dialogs for every seat of the soak at once, as a willing operator:
// "Ano" to a question, the first button otherwise, the offered text to an input box, nothing to
// a file chooser. What each seat's thread was shown is kept for that seat, so an error box of
// the query component becomes the message of the failure it reports.
class TSoakDialogs : public TDialogPresenter
{
public:
    TSoakDialogs();
    ~TSoakDialogs() override;
    TSoakDialogs(const TSoakDialogs &) = delete;
    TSoakDialogs &operator=(const TSoakDialogs &) = delete;

    // The error boxes the calling thread was shown since the last call, and forgets them.
    static QStringList TakeErrors();
    // The last information or warning box the calling thread was shown (a refusal is told so).
    static QString TakeNotice();
    // The error boxes the seats' query components sent to the main thread (a worker's box is
    // shown there), each with how often it came.
    QMap<QString, int> ForwardedErrors() const;

    TDialogAnswer Message(const TDialogRequest &request) override;
    std::optional<QString> Input(const QString &caption, const QString &prompt, QChar mask,
                                 const QString &text) override;
    QString Folder(const QString &title, const QString &prompt, const QString &start) override;
    QString File(const TFileRequest &request) override;

private:
    TDialogPresenter *m_previous = nullptr;
    mutable QMutex m_mutex;
    QMap<QString, int> m_forwarded;
};
