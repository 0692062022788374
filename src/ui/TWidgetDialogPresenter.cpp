#include "TWidgetDialogPresenter.h"

#include "TCzechFileModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QMessageBox::Icon IconOf(TMsgDlgType kind)
{
    switch (kind) {
    case TMsgDlgType::Warning:
        return QMessageBox::Warning;
    case TMsgDlgType::Error:
        return QMessageBox::Critical;
    case TMsgDlgType::Information:
        return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
        return QMessageBox::Question;
    case TMsgDlgType::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole RoleOf(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::Yes:
    case TMsgDlgBtn::YesToAll:
    case TMsgDlgBtn::All:
        return QMessageBox::YesRole;
    case TMsgDlgBtn::No:
    case TMsgDlgBtn::NoToAll:
        return QMessageBox::NoRole;
    case TMsgDlgBtn::Ok:
        return QMessageBox::AcceptRole;
    case TMsgDlgBtn::Cancel:
    case TMsgDlgBtn::Abort:
        return QMessageBox::RejectRole;
    case TMsgDlgBtn::Retry:
    case TMsgDlgBtn::Ignore:
        return QMessageBox::ActionRole;
    case TMsgDlgBtn::Help:
        return QMessageBox::HelpRole;
    }
    return QMessageBox::ActionRole;
}

bool IsPassing(const QWidget *window)
{
    // Wait and status windows come and go: a dialog never belongs to them.
    const Qt::WindowType type = window->windowType();
    return type == Qt::Tool || type == Qt::ToolTip || type == Qt::Popup || type == Qt::SplashScreen;
}

// The window a dialog belongs to: the modal one in front, else the active one, else the window
// the operator sees on top (a window kept on top first).
QWidget *DialogParent()
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    if (window && IsPassing(window))
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (window)
        return window;
    QWidget *visible = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || IsPassing(top))
            continue;
        if (top->windowFlags() & Qt::WindowStaysOnTopHint)
            return top;
        visible = top;
    }
    return visible;
}

// A dialog of a window kept on top is kept on top too, or it would open behind its window.
void KeepWithParent(QWidget *dialog, const QWidget *parent)
{
    if (parent && (parent->windowFlags() & Qt::WindowStaysOnTopHint))
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

} // namespace

TDialogAnswer TWidgetDialogPresenter::Message(const TDialogRequest &request)
{
    QWidget *parent = DialogParent();
    QMessageBox box(IconOf(request.kind), request.caption, request.message, QMessageBox::NoButton,
                    parent);
    KeepWithParent(&box, parent);
    QList<QAbstractButton *> buttons;
    for (qsizetype i = 0; i < request.buttons.size(); ++i)
        buttons.append(box.addButton(request.buttonCaptions.at(i), RoleOf(request.buttons.at(i))));
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(
            buttons.at(qBound(0, request.defaultButton, int(buttons.size()) - 1))));
    // Escape (and the window's close button) leaves things as they are: "Storno" where there is
    // one, else "Ne"; never a yes, whichever button Enter presses.
    for (const TMsgDlgBtn refusal : {TMsgDlgBtn::Cancel, TMsgDlgBtn::No}) {
        if (const qsizetype index = request.buttons.indexOf(refusal); index >= 0) {
            box.setEscapeButton(buttons.at(index));
            break;
        }
    }
    QCheckBox *check = nullptr;
    if (request.showCheckBox) {
        check = new QCheckBox(request.checkBoxText, &box);
        box.setCheckBox(check);
    }
    box.exec();

    TDialogAnswer answer;
    const qsizetype clicked = buttons.indexOf(box.clickedButton());
    if (clicked >= 0) {
        answer.result = ButtonResult(request.buttons.at(clicked));
        answer.buttonCaption = request.buttonCaptions.at(clicked);
    } else {
        // Closed with the window's close button or Escape.
        answer.result = mrCancel;
    }
    answer.checked = check && check->isChecked();
    return answer;
}

std::optional<QString> TWidgetDialogPresenter::Input(const QString &caption, const QString &prompt,
                                                     QChar mask, const QString &text)
{
    QWidget *parent = DialogParent();
    QDialog dialog(parent);
    KeepWithParent(&dialog, parent);
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(prompt, &dialog);
    label->setWordWrap(true);
    auto *edit = new QLineEdit(text, &dialog);
    edit->setMaxLength(255);
    if (!mask.isNull())
        edit->setEchoMode(QLineEdit::Password);
    edit->selectAll();
    auto *buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The program's own captions: Czech even where Qt's translations are missing.
    buttons->button(QDialogButtonBox::Ok)->setText(u"OK"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Zrušit"_s);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addSpacing(15);
    layout->addWidget(buttons);
    const int width = dialog.fontMetrics().averageCharWidth() * 180 / 4;
    dialog.setMinimumWidth(width);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->text();
}

namespace {

// Qt's own chooser, never a desktop's native one (that speaks the language of LANG, not the
// program's), with its list written in Czech.
QString RunChooser(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new TCzechFileModel(&dialog));
    // Room for a name beside its size, type and date, each whole: the detail list's columns
    // after the name take what their texts need.
    dialog.resize(qMax(dialog.width(), 820), qMax(dialog.height(), 500));
    if (auto *details = dialog.findChild<QTreeView *>(u"treeView"_s))
        for (int column = 1; column <= 3; ++column)
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    KeepWithParent(&dialog, dialog.parentWidget());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

QString TWidgetDialogPresenter::Folder(const QString &title, const QString &prompt,
                                       const QString &start)
{
    Q_UNUSED(prompt);
    QFileDialog dialog(DialogParent(), title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return RunChooser(dialog);
}

QString TWidgetDialogPresenter::File(const TFileRequest &request)
{
    QFileDialog dialog(DialogParent(), request.caption, request.folder, request.filter);
    if (request.kind == TFileDialogKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    return RunChooser(dialog);
}
