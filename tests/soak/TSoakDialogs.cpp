/*
 * Installs itself as the program's dialog presenter for as long as it lives, and puts back the
 * presenter it found when destroyed, so nested presenters must end in reverse order. Every message
 * box is answered at once and kept in thread-local slots, so a seat's thread reads back only what
 * it was itself shown. Error boxes raised on the main thread are also counted, under the mutex,
 * for the whole run.
 */
#include "TSoakDialogs.h"

using namespace Qt::StringLiterals;

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

namespace {
// Thread-local, so TakeErrors and TakeNotice on one seat's thread never see another seat's boxes;
// a later warning replaces the earlier notice rather than adding to it.
thread_local QStringList t_errors;
thread_local QString t_notice;
} // namespace

TSoakDialogs::TSoakDialogs()
    : m_previous(CurrentDialogPresenter())
{
    SetDialogPresenter(this);
}

TSoakDialogs::~TSoakDialogs()
{
    SetDialogPresenter(m_previous);
}

QStringList TSoakDialogs::TakeErrors()
{
    QStringList errors;
    errors.swap(t_errors);
    return errors;
}

QString TSoakDialogs::TakeNotice()
{
    QString notice;
    notice.swap(t_notice);
    return notice;
}

QMap<QString, int> TSoakDialogs::ForwardedErrors() const
{
    QMutexLocker lock(&m_mutex);
    return m_forwarded;
}

TDialogAnswer TSoakDialogs::Message(const TDialogRequest &request)
{
    // A warning tells the operator why the desk refuses; an error box is what went wrong.
    if (request.kind == TMsgDlgType::Error) {
        t_errors.append(request.message.simplified());
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            QMutexLocker lock(&m_mutex);
            ++m_forwarded[request.message.simplified()];
        }
    } else {
        t_notice = request.message.simplified();
    }
    // Yes first, then Ok, then the first button. With no buttons at all an Ok answer is made up,
    // since there is no button to index.
    qsizetype chosen = request.buttons.indexOf(TMsgDlgBtn::Yes);
    if (chosen < 0)
        chosen = request.buttons.indexOf(TMsgDlgBtn::Ok);
    if (chosen < 0)
        chosen = 0;
    if (request.buttons.isEmpty())
        return {mrOk, u"OK"_s, false};
    return {ButtonResult(request.buttons.at(chosen)), request.buttonCaptions.value(chosen), false};
}

std::optional<QString> TSoakDialogs::Input(const QString &, const QString &, QChar,
                                           const QString &text)
{
    return text;
}

QString TSoakDialogs::Folder(const QString &, const QString &, const QString &)
{
    return {};
}

QString TSoakDialogs::File(const TFileRequest &)
{
    return {};
}
