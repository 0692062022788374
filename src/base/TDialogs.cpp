/*
 * Routes every message box, question, input box and file or folder chooser through one presenter
 * and reports each outcome to an optional program-wide hook. ShowDialog resolves the caption, the
 * buttons and their captions into a TDialogRequest before handing it over; the Show, Ask, Confirm
 * and Warn helpers only fix the kind, buttons, captions and default button. The presenter and the
 * hook are file-level state set by SetDialogPresenter and SetDialogHook. Until a presenter is
 * installed, or after nullptr is set, a console presenter stands in. Each entry point calls the
 * hook only after the presenter has returned.
 */
#include "TDialogs.h"

#include "TConsoleDialogPresenter.h"

namespace {

// Not owned here, so the caller must keep it alive while it is installed.
TDialogPresenter *g_presenter = nullptr;
TDialogHook g_hook;

// The console presenter is built on first use and lives to program end, so setting nullptr again
// returns to the same instance.
TDialogPresenter &Presenter()
{
    if (g_presenter)
        return *g_presenter;
    // Without a window system installed (the command tool) messages go to the error output.
    static TConsoleDialogPresenter console;
    return console;
}

void TellHook(const QString &message, int result, const QString &caption)
{
    // An empty hook is skipped, so every caller can tell it unconditionally.
    if (g_hook)
        g_hook(message, result, caption);
}

// Reported to the hook by the input box and the choosers, which have no button captions of their
// own.
const QString kOkCaption = QStringLiteral("OK");
const QString kCancelCaption = QStringLiteral("Cancel");

} // namespace

QString ModalResultName(int result)
{
    // Indexed by the TModalResult value: 6 gives "mrYes".
    static const char *const names[] = {"mrNone", "mrOk",      "mrCancel", "mrAbort",
                                        "mrRetry", "mrIgnore", "mrYes",    "mrNo",
                                        "mrAll",  "mrNoToAll", "mrYesToAll"};
    // Values outside 0..10 get an empty name instead of an index past the table.
    if (result < 0 || result > 10)
        return {};
    return QString::fromLatin1(names[result]);
}

QString DefaultCaption(TMsgDlgType kind)
{
    switch (kind) {
    case TMsgDlgType::Warning:
        return QStringLiteral("Varování");
    case TMsgDlgType::Error:
        return QStringLiteral("CHYBA");
    case TMsgDlgType::Information:
        return QStringLiteral("Informace");
    case TMsgDlgType::Confirmation:
        return QStringLiteral("Potvrzení");
    // Custom shares the fallback caption with any value outside the enum.
    case TMsgDlgType::Custom:
        break;
    }
    return QStringLiteral("Obrisk");
}

int ButtonResult(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::Yes:
        return mrYes;
    case TMsgDlgBtn::No:
        return mrNo;
    case TMsgDlgBtn::Ok:
        return mrOk;
    case TMsgDlgBtn::Cancel:
        return mrCancel;
    case TMsgDlgBtn::Abort:
        return mrAbort;
    case TMsgDlgBtn::Retry:
        return mrRetry;
    case TMsgDlgBtn::Ignore:
        return mrIgnore;
    case TMsgDlgBtn::All:
        return mrAll;
    case TMsgDlgBtn::NoToAll:
        return mrNoToAll;
    case TMsgDlgBtn::YesToAll:
        return mrYesToAll;
    // Help has no modal result here, so it yields mrNone, like any value outside the enum.
    case TMsgDlgBtn::Help:
        break;
    }
    return mrNone;
}

QString DefaultButtonCaption(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::Yes:
        return QStringLiteral("Ano");
    case TMsgDlgBtn::No:
        return QStringLiteral("Ne");
    case TMsgDlgBtn::Ok:
        return QStringLiteral("Ok");
    case TMsgDlgBtn::Cancel:
        return QStringLiteral("Zrušit");
    case TMsgDlgBtn::Abort:
        return QStringLiteral("Přerušit");
    case TMsgDlgBtn::Retry:
        return QStringLiteral("Opakovat");
    case TMsgDlgBtn::Ignore:
        return QStringLiteral("Ignorovat");
    case TMsgDlgBtn::All:
        return QStringLiteral("Vše");
    case TMsgDlgBtn::NoToAll:
        return QStringLiteral("Ne všem");
    case TMsgDlgBtn::YesToAll:
        return QStringLiteral("Ano všem");
    case TMsgDlgBtn::Help:
        return QStringLiteral("Nápověda");
    }
    return {};
}

void SetDialogPresenter(TDialogPresenter *presenter)
{
    g_presenter = presenter;
}

TDialogPresenter *CurrentDialogPresenter()
{
    return &Presenter();
}

void SetDialogHook(TDialogHook hook)
{
    g_hook = std::move(hook);
}

TDialogAnswer ShowDialog(const QString &message, TMsgDlgType kind, const QList<TMsgDlgBtn> &buttons,
                         const QString &checkBoxText, bool showCheckBox, const QString &caption,
                         const QStringList &buttonCaptions, int defaultButton)
{
    TDialogRequest request;
    request.defaultButton = defaultButton;
    request.message = message;
    request.kind = kind;
    // An empty caption takes the kind's, so an Error dialog without a caption shows "CHYBA".
    request.caption = caption.isEmpty() ? DefaultCaption(kind) : caption;
    // A dialog always has at least one button, and an empty list becomes a single Ok.
    request.buttons = buttons.isEmpty() ? QList<TMsgDlgBtn>{TMsgDlgBtn::Ok} : buttons;
    // Captions pair with buttons by index, and a missing or empty one takes the button's default.
    // For example, buttons Yes and No with captions {"Ja"} give "Ja" and "Ne". Captions beyond the
    // last button are ignored.
    for (qsizetype i = 0; i < request.buttons.size(); ++i) {
        const QString given = i < buttonCaptions.size() ? buttonCaptions.at(i) : QString();
        request.buttonCaptions.append(given.isEmpty() ? DefaultButtonCaption(request.buttons.at(i))
                                                      : given);
    }
    request.checkBoxText = checkBoxText;
    request.showCheckBox = showCheckBox;

    const TDialogAnswer answer = Presenter().Message(request);
    // The hook gets the caller's message and whatever caption the presenter reports for the
    // clicked button.
    TellHook(message, answer.result, answer.buttonCaption);
    return answer;
}

namespace {

void ShowOk(const QString &message, TMsgDlgType kind)
{
    ShowDialog(message, kind, {TMsgDlgBtn::Ok}, {}, false, {}, {QStringLiteral("Ok")});
}

bool AskYesNo(const QString &message, TMsgDlgType kind, const QString &caption,
              TDefaultAnswer enter)
{
    // defaultButton indexes the buttons list: 1 puts Enter on "Ne", 0 on "Ano".
    const TDialogAnswer answer = ShowDialog(
        message, kind, {TMsgDlgBtn::Yes, TMsgDlgBtn::No}, {}, false, caption,
        {QStringLiteral("Ano"), QStringLiteral("Ne")}, enter == TDefaultAnswer::No ? 1 : 0);
    // Any result other than mrYes counts as no, mrNo and mrCancel included.
    return answer.result == mrYes;
}

} // namespace

void ShowInfo(const QString &message)
{
    ShowOk(message, TMsgDlgType::Information);
}

void ShowWarning(const QString &message)
{
    ShowOk(message, TMsgDlgType::Warning);
}

void ShowError(const QString &message)
{
    ShowOk(message, TMsgDlgType::Error);
}

bool AskQuestion(const QString &message, TDefaultAnswer enter)
{
    return AskYesNo(message, TMsgDlgType::Confirmation, QStringLiteral("Otázka"), enter);
}

bool AskRepeatQuestion(const QString &message)
{
    return AskQuestion(message, TDefaultAnswer::No);
}

bool AskWarningQuestion(const QString &message, TDefaultAnswer enter)
{
    return AskYesNo(message, TMsgDlgType::Warning, QStringLiteral("Otázka"), enter);
}

bool AskErrorQuestion(const QString &message)
{
    return AskYesNo(message, TMsgDlgType::Error, QStringLiteral("Otázka"), TDefaultAnswer::Yes);
}

bool ConfirmYesNo(const QString &message, TDefaultAnswer enter)
{
    return AskYesNo(message, TMsgDlgType::Confirmation, {}, enter);
}

bool WarnYesNo(const QString &message, TDefaultAnswer enter)
{
    return AskYesNo(message, TMsgDlgType::Warning, {}, enter);
}

TChangesChoice AskAboutChanges(const QString &message)
{
    // The button order pairs "Zrušit" with mrNo, "Uložit" with mrYes and "Storno" with mrCancel,
    // which the switch below turns into choices.
    const TDialogAnswer answer = ShowDialog(
        message, TMsgDlgType::Warning, {TMsgDlgBtn::No, TMsgDlgBtn::Yes, TMsgDlgBtn::Cancel}, {},
        false, QStringLiteral("Změna údajů !!!"),
        {QStringLiteral("Zrušit"), QStringLiteral("Uložit"), QStringLiteral("Storno")});
    switch (answer.result) {
    case mrNo:
        return TChangesChoice::Discard;
    case mrYes:
        return TChangesChoice::Save;
    // mrCancel and any unexpected result keep the changes as they are.
    default:
        return TChangesChoice::Stay;
    }
}

bool InputBox(const QString &caption, const QString &prompt, QChar mask, QString &text)
{
    const std::optional<QString> answer = Presenter().Input(caption, prompt, mask, text);
    // The prompt, not the caption, is what the hook receives as the message.
    TellHook(prompt, answer ? mrOk : mrCancel, answer ? kOkCaption : kCancelCaption);
    // On cancel the caller's text is left untouched.
    if (!answer)
        return false;
    // The accepted text is cut to its first 255 characters.
    text = answer->left(255);
    return true;
}

QString BrowseFolder(const QString &title, const QString &prompt, const QString &start)
{
    const QString shownTitle = title.isEmpty() ? QStringLiteral("Výběr složky") : title;
    const QString shownPrompt = prompt.isEmpty() ? QStringLiteral("Vyberte složku") : prompt;
    const QString folder = Presenter().Folder(shownTitle, shownPrompt, start);
    // An empty folder counts as cancel, whether the user cancelled or the presenter returned
    // nothing.
    TellHook(shownPrompt, folder.isEmpty() ? mrCancel : mrOk,
             folder.isEmpty() ? kCancelCaption : kOkCaption);
    return folder;
}

namespace {

QString ChooseFile(const TFileRequest &request)
{
    const QString file = Presenter().File(request);
    // The dialog's caption stands in for the message the hook receives.
    TellHook(request.caption, file.isEmpty() ? mrCancel : mrOk,
             file.isEmpty() ? kCancelCaption : kOkCaption);
    return file;
}

} // namespace

QString ChooseOpenFile(const QString &caption, const QString &folder, const QString &filter)
{
    // The fields are kind, caption, folder, fileName and filter in that order; an open request
    // leaves fileName empty.
    return ChooseFile({TFileDialogKind::Open, caption, folder, {}, filter});
}

QString ChooseSaveFile(const QString &caption, const QString &folder, const QString &fileName,
                       const QString &filter)
{
    return ChooseFile({TFileDialogKind::Save, caption, folder, fileName, filter});
}
