#include "UUserDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPushButton>
#include <QUrl>

namespace {

const char ChoiceIndexProperty[] = "choiceIndex";

QString applicationTitle()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Tarvelox") : name;
}

} // namespace

std::unique_ptr<QMessageBox> CreateChoiceBox(QWidget *parent, const TChoice &choice)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setObjectName("ChoiceBox");
    box->setIcon(choice.Icon);
    box->setWindowTitle(choice.Title.isEmpty() ? applicationTitle() : choice.Title);
    box->setText(choice.Text);
    box->setInformativeText(choice.Details);
    for (int index = 0; index < choice.Buttons.size(); ++index) {
        const QMessageBox::ButtonRole role =
            index == choice.CancelIndex ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton *button = box->addButton(choice.Buttons[index], role);
        button->setProperty(ChoiceIndexProperty, index);
        if (index == choice.DefaultIndex)
            box->setDefaultButton(button);
        if (index == choice.CancelIndex)
            box->setEscapeButton(button);
    }
    return box;
}

void TQtUserDialogs::ShowError(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox::critical(parent, title.isEmpty() ? QStringLiteral("Error") : title, text);
}

void TQtUserDialogs::ShowMessage(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, applicationTitle(), text);
}

bool TQtUserDialogs::Confirm(QWidget *parent, const QString &text)
{
    return QMessageBox::question(parent, applicationTitle(), text,
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

int TQtUserDialogs::Choose(QWidget *parent, const TChoice &choice)
{
    const std::unique_ptr<QMessageBox> box = CreateChoiceBox(parent, choice);
    box->exec();
    const QAbstractButton *clicked = box->clickedButton();
    if (!clicked)
        return choice.CancelIndex;
    return clicked->property(ChoiceIndexProperty).toInt();
}

QString TQtUserDialogs::ChooseOpenFile(QWidget *parent, const QString &caption,
                                       const QString &filter, const QString &startFile)
{
    return QFileDialog::getOpenFileName(parent, caption, startFile, filter);
}

QString TQtUserDialogs::ChooseSaveFile(QWidget *parent, const QString &caption,
                                       const QString &filter, const QString &startFile,
                                       const QString &defaultSuffix)
{
    QFileDialog dialog(parent, caption, startFile, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!startFile.isEmpty())
        dialog.selectFile(startFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool TQtUserDialogs::OpenExternally(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
