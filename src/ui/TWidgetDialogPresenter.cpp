#include "TWidgetDialogPresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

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

} // namespace

TDialogAnswer TWidgetDialogPresenter::Message(const TDialogRequest &request)
{
    QMessageBox box(IconOf(request.kind), request.caption, request.message, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QList<QAbstractButton *> buttons;
    for (qsizetype i = 0; i < request.buttons.size(); ++i)
        buttons.append(box.addButton(request.buttonCaptions.at(i), RoleOf(request.buttons.at(i))));
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(
            buttons.at(qBound(0, request.defaultButton, int(buttons.size()) - 1))));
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
    QDialog dialog(QApplication::activeWindow());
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

QString TWidgetDialogPresenter::Folder(const QString &title, const QString &prompt,
                                       const QString &start)
{
    Q_UNUSED(prompt);
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start);
}

QString TWidgetDialogPresenter::File(const TFileRequest &request)
{
    QWidget *parent = QApplication::activeWindow();
    if (request.kind == TFileDialogKind::Save) {
        const QString start = request.fileName.isEmpty()
            ? request.folder
            : request.folder + QLatin1Char('/') + request.fileName;
        return QFileDialog::getSaveFileName(parent, request.caption, start, request.filter);
    }
    return QFileDialog::getOpenFileName(parent, request.caption, request.folder, request.filter);
}
