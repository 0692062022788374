#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The one door for every message box, question, input box and file or folder chooser of the
// program. A presenter shows them (widgets in the program, a script in the tests); after every
// answer the program-wide hook is told the message, the result and the caption clicked.

// Dialog results, numbered as the operators' log names them.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

enum class TMsgDlgType { Warning, Error, Information, Confirmation, Custom };
enum class TMsgDlgBtn { Yes, No, Ok, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help };

QString ModalResultName(int result);
QString DefaultCaption(TMsgDlgType kind);
int ButtonResult(TMsgDlgBtn button);
QString DefaultButtonCaption(TMsgDlgBtn button);

struct TDialogRequest
{
    QString message;
    TMsgDlgType kind = TMsgDlgType::Information;
    QString caption;             // already resolved: the caller's or the kind's
    QList<TMsgDlgBtn> buttons;
    QStringList buttonCaptions;  // one per button, already resolved
    QString checkBoxText;
    bool showCheckBox = false;
    int defaultButton = 0;       // the button Enter presses
};

struct TDialogAnswer
{
    int result = mrNone;
    QString buttonCaption;
    bool checked = false;
};

enum class TFileDialogKind { Open, Save };

struct TFileRequest
{
    TFileDialogKind kind = TFileDialogKind::Open;
    QString caption;
    QString folder;
    QString fileName;
    QString filter;  // Qt filter text, "Soubory (*.txt);;Všechny soubory (*)"
};

class TDialogPresenter
{
public:
    virtual ~TDialogPresenter() = default;
    virtual TDialogAnswer Message(const TDialogRequest &request) = 0;
    // The edited text on OK, nothing on Cancel.
    virtual std::optional<QString> Input(const QString &caption, const QString &prompt,
                                         QChar mask, const QString &text) = 0;
    // The chosen folder or an empty text.
    virtual QString Folder(const QString &title, const QString &prompt, const QString &start) = 0;
    // The chosen file or an empty text.
    virtual QString File(const TFileRequest &request) = 0;
};

using TDialogHook = std::function<void(const QString &message, int result,
                                       const QString &buttonCaption)>;

// Installs the presenter (nullptr: the console presenter; the program installs the widget one). The caller keeps ownership.
void SetDialogPresenter(TDialogPresenter *presenter);
TDialogPresenter *CurrentDialogPresenter();
// Installs the program-wide hook (an empty function removes it).
void SetDialogHook(TDialogHook hook);

TDialogAnswer ShowDialog(const QString &message, TMsgDlgType kind, const QList<TMsgDlgBtn> &buttons,
                         const QString &checkBoxText = {}, bool showCheckBox = false,
                         const QString &caption = {}, const QStringList &buttonCaptions = {},
                         int defaultButton = 0);

void ShowInfo(const QString &message);
void ShowWarning(const QString &message);
void ShowError(const QString &message);

// Which answer of an "Ano"/"Ne" question Enter gives. Escape and the window's close button
// always answer "Ne". A question whose "Ano" deletes, cancels, overwrites, ends the program or
// a running work, opens the technician's settings, writes money or data a second time or goes
// past a check is risky: Enter must not say yes to it by accident.
enum class TDefaultAnswer { Yes, No };

// Confirmation captioned "Otázka" with "Ano" and "Ne"; true on "Ano".
bool AskQuestion(const QString &message, TDefaultAnswer enter = TDefaultAnswer::Yes);
bool AskWarningQuestion(const QString &message, TDefaultAnswer enter = TDefaultAnswer::Yes);
// The risky question of a second run (money or data written again, a replacement): AskQuestion
// with Enter answering "Ne".
bool AskRepeatQuestion(const QString &message);
bool AskErrorQuestion(const QString &message);
// "Ano"/"Ne" under the kind's own caption; true on "Ano".
bool ConfirmYesNo(const QString &message, TDefaultAnswer enter = TDefaultAnswer::Yes);
bool WarnYesNo(const QString &message, TDefaultAnswer enter = TDefaultAnswer::Yes);

// The question about changes not written before they are left, captioned "Změna údajů !!!",
// with "Zrušit" (drop them), "Uložit" (write them) and "Storno" (stay with them).
enum class TChangesChoice { Discard, Save, Stay };
TChangesChoice AskAboutChanges(const QString &message);

// True and the edited text on "OK". A mask character other than 0 hides what is typed.
bool InputBox(const QString &caption, const QString &prompt, QChar mask, QString &text);
QString BrowseFolder(const QString &title = {}, const QString &prompt = {},
                     const QString &start = {});
QString ChooseOpenFile(const QString &caption, const QString &folder, const QString &filter);
QString ChooseSaveFile(const QString &caption, const QString &folder, const QString &fileName,
                       const QString &filter);
