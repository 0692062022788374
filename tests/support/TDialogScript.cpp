/*
 * A fallback presenter is installed before main and fails the running test on any dialog. A
 * TDialogScript, while it lives, replaces the current presenter and answers from a queue of
 * expected steps. Every presenter call goes through Take, which records the shown text, matches
 * kind and text part against the first step, and removes that step on a match. Failures are kept
 * in m_failures and reported with QTest::qFail. The destructor restores the presenter that was
 * current at construction, so nested scripts must end in reverse order of creation.
 */
#include "TDialogScript.h"

#include <QTest>

namespace {

// Outside a script every dialog is unexpected: it fails the running test and is answered
// "Cancel" at once, so a test never hangs on a window nobody clicks.
class TUnexpectedDialogs : public TDialogPresenter
{
public:
    TDialogAnswer Message(const TDialogRequest &request) override
    {
        // Cancel lets the asking code take its cancel path, so the test goes on instead of
        // waiting.
        Fail(request.caption + QStringLiteral(": ") + request.message);
        return {mrCancel, QString(), false};
    }
    std::optional<QString> Input(const QString &caption, const QString &prompt, QChar,
                                 const QString &) override
    {
        Fail(caption + QStringLiteral(": ") + prompt);
        return std::nullopt;
    }
    QString Folder(const QString &title, const QString &, const QString &) override
    {
        Fail(title);
        return {};
    }
    QString File(const TFileRequest &request) override
    {
        Fail(request.caption);
        return {};
    }

private:
    static void Fail(const QString &what)
    {
        const QByteArray text = QStringLiteral("Unexpected dialog: %1").arg(what).toUtf8();
        // qFail marks the current test as failed but does not unwind the caller. The dialog method
        // still returns its answer.
        QTest::qFail(text.constData(), __FILE__, __LINE__);
    }
};

void InstallUnexpectedDialogs()
{
    // The presenter is static, so it outlives every script that later restores it.
    static TUnexpectedDialogs presenter;
    SetDialogPresenter(&presenter);
}

} // namespace

// Runs during static initialisation, so even the first test is covered.
Q_CONSTRUCTOR_FUNCTION(InstallUnexpectedDialogs)

TDialogScript::TDialogScript()
    : m_previous(CurrentDialogPresenter())
{
    // m_previous holds the fallback, or an outer script when scripts are nested.
    SetDialogPresenter(this);
}

TDialogScript::~TDialogScript()
{
    // The presenter is restored first so the report itself does not depend on this script. Only
    // the first leftover step is named.
    SetDialogPresenter(m_previous);
    if (!m_steps.isEmpty())
        Fail(QStringLiteral("expected dialog never came: \"%1\"").arg(m_steps.first().textPart));
}

TDialogScript &TDialogScript::Expect(const QString &textPart, const QString &buttonCaption,
                                     bool checked)
{
    m_steps.append({Kind::Message, textPart, buttonCaption, false, checked});
    return *this;
}

TDialogScript &TDialogScript::ExpectInput(const QString &textPart, std::optional<QString> answer)
{
    // A nullopt answer becomes a cancelling step with an empty answer, so Input returns nullopt.
    m_steps.append({Kind::Input, textPart, answer.value_or(QString()), !answer.has_value(), false});
    return *this;
}

TDialogScript &TDialogScript::ExpectFolder(const QString &textPart, const QString &answer)
{
    // An empty answer is marked as cancel. Folder and File return step->answer either way, so they
    // return an empty string.
    m_steps.append({Kind::Folder, textPart, answer, answer.isEmpty(), false});
    return *this;
}

TDialogScript &TDialogScript::ExpectFile(const QString &textPart, const QString &answer)
{
    m_steps.append({Kind::File, textPart, answer, answer.isEmpty(), false});
    return *this;
}

bool TDialogScript::Done() const
{
    // One recorded failure keeps this false even if every later step matched.
    return m_steps.isEmpty() && m_failures.isEmpty();
}

void TDialogScript::Fail(const QString &what)
{
    m_failures.append(what);
    const QByteArray text = QStringLiteral("Dialog script: %1").arg(what).toUtf8();
    QTest::qFail(text.constData(), __FILE__, __LINE__);
}

std::optional<TDialogScript::Step> TDialogScript::Take(Kind kind, const QStringList &texts)
{
    const QString shown = texts.join(QStringLiteral(": "));
    // Every dialog is recorded here, the unexpected ones included.
    m_shown.append(shown);
    if (m_steps.isEmpty()) {
        Fail(QStringLiteral("unexpected dialog \"%1\"").arg(shown));
        return std::nullopt;
    }
    const Step step = m_steps.first();
    // The text part only has to be a substring of one of the texts, so an empty text part matches
    // any dialog of that kind. On a mismatch the step stays queued, and the next dialog is
    // compared with it again.
    const bool matches = step.kind == kind
        && std::any_of(texts.begin(), texts.end(),
                       [&](const QString &t) { return t.contains(step.textPart); });
    if (!matches) {
        Fail(QStringLiteral("dialog \"%1\" came where \"%2\" was expected").arg(shown, step.textPart));
        return std::nullopt;
    }
    m_steps.removeFirst();
    return step;
}

TDialogAnswer TDialogScript::Message(const TDialogRequest &request)
{
    // The request is stored before matching, so a test can inspect even a dialog that failed.
    m_lastRequest = request;
    TDialogAnswer answer;
    const std::optional<Step> step = Take(Kind::Message, {request.caption, request.message});
    if (!step) {
        answer.result = mrCancel;
        return answer;
    }
    // The caption must match exactly. Its index then picks the entry of request.buttons at the
    // same position.
    const qsizetype index = request.buttonCaptions.indexOf(step->answer);
    if (index < 0) {
        Fail(QStringLiteral("dialog \"%1\" has no button \"%2\" (buttons: %3)")
                 .arg(request.message, step->answer, request.buttonCaptions.join(u',')));
        answer.result = mrCancel;
        return answer;
    }
    answer.result = ButtonResult(request.buttons.at(index));
    answer.buttonCaption = request.buttonCaptions.at(index);
    answer.checked = step->checked;
    return answer;
}

std::optional<QString> TDialogScript::Input(const QString &caption, const QString &prompt,
                                            QChar mask, const QString &text)
{
    // Neither the mask nor the initial text affects the scripted answer.
    Q_UNUSED(mask);
    Q_UNUSED(text);
    const std::optional<Step> step = Take(Kind::Input, {caption, prompt});
    if (!step || step->cancel)
        return std::nullopt;
    return step->answer;
}

QString TDialogScript::Folder(const QString &title, const QString &prompt, const QString &start)
{
    Q_UNUSED(start);
    const std::optional<Step> step = Take(Kind::Folder, {title, prompt});
    return step ? step->answer : QString();
}

QString TDialogScript::File(const TFileRequest &request)
{
    m_lastFileRequest = request;
    // A file chooser is matched on its caption alone.
    const std::optional<Step> step = Take(Kind::File, {request.caption});
    return step ? step->answer : QString();
}
