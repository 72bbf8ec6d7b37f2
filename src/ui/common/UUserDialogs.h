#pragma once

#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QUrl;
class QWidget;

// A question with buttons of its own; the answer is the index of the button chosen.
struct TChoice
{
    QString Title;
    QString Text;
    // Shown below the text in a smaller font.
    QString Details;
    QStringList Buttons;
    int DefaultIndex = 0;
    // The answer when the box is closed without a button (Esc, the window's close button).
    int CancelIndex = -1;
    QMessageBox::Icon Icon = QMessageBox::Question;
};

// The notices, questions and file choosers of the windows. Windows reach the user only through
// this interface: the program shows Qt dialogs, tests answer without a modal box.
class IUserDialogs
{
public:
    virtual ~IUserDialogs() = default;

    // An error with an OK button; the title defaults to "Error".
    virtual void ShowError(QWidget *parent, const QString &text,
                           const QString &title = QString()) = 0;
    // A notice with an OK button: input checks, "Please select ...".
    virtual void ShowMessage(QWidget *parent, const QString &text) = 0;
    // OK and Cancel; true for OK.
    virtual bool Confirm(QWidget *parent, const QString &text) = 0;
    virtual int Choose(QWidget *parent, const TChoice &choice) = 0;
    // An existing file, or an empty text when the user cancels. The filter is Qt's
    // ("Text files (*.txt);;All files (*)").
    virtual QString ChooseOpenFile(QWidget *parent, const QString &caption, const QString &filter,
                                   const QString &startFile) = 0;
    // A file to write, or an empty text when the user cancels; replacing an existing file
    // takes the user's yes. A name typed without a suffix gets the default suffix.
    virtual QString ChooseSaveFile(QWidget *parent, const QString &caption, const QString &filter,
                                   const QString &startFile, const QString &defaultSuffix) = 0;
    // The two below answer as a cancelled dialog unless implemented.
    // An input box with OK and Cancel; the text typed, or nullopt when cancelled.
    virtual std::optional<QString> AskText(QWidget *parent, const QString &caption,
                                           const QString &prompt);
    // The font dialog starting at the font; the font chosen, or nullopt when cancelled.
    virtual std::optional<QFont> ChooseFont(QWidget *parent, const QFont &font);
    // Hands a file or an address to the desktop's program for it; false when none took it.
    virtual bool OpenExternally(const QUrl &url) = 0;
};

// The dialogs of the program: Qt's message boxes and file dialogs, titled with the
// application's name. An error or notice that is an engine's text (an exception's message) is
// shown translated (EngineText).
class TQtUserDialogs : public IUserDialogs
{
public:
    void ShowError(QWidget *parent, const QString &text, const QString &title) override;
    void ShowMessage(QWidget *parent, const QString &text) override;
    bool Confirm(QWidget *parent, const QString &text) override;
    int Choose(QWidget *parent, const TChoice &choice) override;
    QString ChooseOpenFile(QWidget *parent, const QString &caption, const QString &filter,
                           const QString &startFile) override;
    QString ChooseSaveFile(QWidget *parent, const QString &caption, const QString &filter,
                           const QString &startFile, const QString &defaultSuffix) override;
    std::optional<QString> AskText(QWidget *parent, const QString &caption,
                                   const QString &prompt) override;
    std::optional<QFont> ChooseFont(QWidget *parent, const QFont &font) override;
    bool OpenExternally(const QUrl &url) override;
};

// The box Choose shows; its buttons carry the property "choiceIndex". Made apart so that the
// program's pictures show the very box a user sees.
std::unique_ptr<QMessageBox> CreateChoiceBox(QWidget *parent, const TChoice &choice);
// The box ShowMessage shows: a notice with the information icon and an OK button.
std::unique_ptr<QMessageBox> CreateNoticeBox(QWidget *parent, const QString &text);
