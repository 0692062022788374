#pragma once

#include "base/TDialogs.h"

#include <QList>
#include <QString>

// Answers the program's dialogs in a test. Each expectation names a part of the text the next
// dialog must show (message, prompt or caption) and the answer to give; dialogs must come in
// the order expected. An unexpected dialog, a text that does not match or an expectation left
// over when the script ends fails the running test.
//
//   TDialogScript script;
//   script.Expect(u"Opravdu smazat"_s, u"Ano"_s);
//   ...code that asks...
//   QVERIFY(script.Done());
class TDialogScript : public TDialogPresenter
{
public:
    TDialogScript();
    ~TDialogScript() override;
    TDialogScript(const TDialogScript &) = delete;
    TDialogScript &operator=(const TDialogScript &) = delete;

    // A message box whose text contains textPart, answered with the button of that caption.
    TDialogScript &Expect(const QString &textPart, const QString &buttonCaption,
                          bool checked = false);
    // An input box whose prompt or caption contains textPart; nullopt answers "Cancel".
    TDialogScript &ExpectInput(const QString &textPart, std::optional<QString> answer);
    // A folder or file chooser whose title contains textPart; an empty answer cancels.
    TDialogScript &ExpectFolder(const QString &textPart, const QString &answer);
    TDialogScript &ExpectFile(const QString &textPart, const QString &answer);

    // True when every expectation was met and nothing unexpected came.
    bool Done() const;
    QStringList Failures() const { return m_failures; }
    // Every dialog shown so far, as "caption: text".
    QStringList Shown() const { return m_shown; }
    // The last message request seen, for checks of its caption, kind and buttons.
    TDialogRequest LastRequest() const { return m_lastRequest; }
    // The last file chooser asked for: its proposed name and its filter.
    TFileRequest LastFileRequest() const { return m_lastFileRequest; }

    TDialogAnswer Message(const TDialogRequest &request) override;
    std::optional<QString> Input(const QString &caption, const QString &prompt, QChar mask,
                                 const QString &text) override;
    QString Folder(const QString &title, const QString &prompt, const QString &start) override;
    QString File(const TFileRequest &request) override;

private:
    enum class Kind { Message, Input, Folder, File };
    struct Step
    {
        Kind kind;
        QString textPart;
        QString answer;
        bool cancel = false;
        bool checked = false;
    };

    // The next step when it is of the kind and matches one of the texts; records a failure
    // otherwise.
    std::optional<Step> Take(Kind kind, const QStringList &texts);
    void Fail(const QString &what);

    QList<Step> m_steps;
    QStringList m_failures;
    QStringList m_shown;
    TDialogRequest m_lastRequest;
    TFileRequest m_lastFileRequest;
    TDialogPresenter *m_previous = nullptr;
};
