/*
 * Implements the dialog interface with Qt's modal boxes and file dialogs, plus the two box
 * factories Choose and ShowMessage use. A choice box tags each button with its index in a dynamic
 * property, so Choose maps the clicked button back to the caller's index without keeping the
 * buttons. Errors and notices pass through EngineText before they are shown, and titles fall back
 * to the application's display name. The base class's AskText and ChooseFont answer as cancelled
 * for implementations that do not override them.
 */
#include "UUserDialogs.h"

#include "UWindowTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace {

const char ChoiceIndexProperty[] = "choiceIndex";

QString applicationTitle()
{
    const QString name = QApplication::applicationDisplayName();
    // Without a display name set, the program's own name becomes the title.
    return name.isEmpty() ? QStringLiteral("Tarvelox") : name;
}

} // namespace

std::optional<QString> IUserDialogs::AskText(QWidget *, const QString &, const QString &)
{
    return std::nullopt;
}

std::optional<QFont> IUserDialogs::ChooseFont(QWidget *, const QFont &)
{
    return std::nullopt;
}

std::unique_ptr<QMessageBox> CreateChoiceBox(QWidget *parent, const TChoice &choice)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setObjectName("ChoiceBox");
    box->setIcon(choice.Icon);
    box->setWindowTitle(choice.Title.isEmpty() ? applicationTitle() : choice.Title);
    box->setText(choice.Text);
    box->setInformativeText(choice.Details);
    for (int index = 0; index < choice.Buttons.size(); ++index) {
        // Only the CancelIndex button gets RejectRole; with the default -1 no button rejects and
        // none is the escape button.
        const QMessageBox::ButtonRole role =
            index == choice.CancelIndex ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton *button = box->addButton(choice.Buttons[index], role);
        // The property keeps the index even though QMessageBox lays buttons out by role in the
        // platform's order.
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
    // The static critical box, not CreateNoticeBox, so errors get the error icon and a title of
    // their own.
    QMessageBox::critical(parent, title.isEmpty() ? QMessageBox::tr("Error") : title,
                          EngineText(text));
}

void TQtUserDialogs::ShowMessage(QWidget *parent, const QString &text)
{
    CreateNoticeBox(parent, EngineText(text))->exec();
}

std::unique_ptr<QMessageBox> CreateNoticeBox(QWidget *parent, const QString &text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, applicationTitle(), text,
                                             QMessageBox::Ok, parent);
    box->setObjectName("NoticeBox");
    return box;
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
    // No clicked button (the box closed another way) answers CancelIndex, which may be -1.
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
    // A dialog object rather than the static getter, because the default suffix can only be set on
    // one.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // Puts the start file's name into the name box.
    if (!startFile.isEmpty())
        dialog.selectFile(startFile);
    // A rejected dialog or an empty selection answers the empty text that callers read as a
    // cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> TQtUserDialogs::AskText(QWidget *parent, const QString &caption,
                                               const QString &prompt)
{
    bool accepted = false;
    // The accepted flag tells a cancel from an empty answer, since both give empty text.
    const QString text =
        QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, QString(), &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

std::optional<QFont> TQtUserDialogs::ChooseFont(QWidget *parent, const QFont &font)
{
    bool accepted = false;
    const QFont chosen = QFontDialog::getFont(&accepted, font, parent);
    if (!accepted)
        return std::nullopt;
    return chosen;
}

bool TQtUserDialogs::OpenExternally(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
