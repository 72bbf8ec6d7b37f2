#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

// A file name with a browse button beside it. The owner decides how a file is chosen (Browse)
// and whether the name may also be typed.
class TFileNameEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TFileNameEdit(QWidget *parent = nullptr);

    QString FileName() const;
    // FileNameChanged follows when the name differs, as after a choice or typing.
    void SetFileName(const QString &fileName);
    void SetTypingAllowed(bool allowed);
    QLineEdit *Edit() const { return m_edit; }
    QToolButton *BrowseButton() const { return m_browse; }

    // Answers the chosen file for the current one; an empty answer keeps the name.
    std::function<QString(const QString &current)> Browse;
    // The line and the browse button take this field's name, where they have none: when the
    // field shows, or when its form names its composites (NameComposites).
    void NameParts();

signals:
    void FileNameChanged(const QString &fileName);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void browse();

    QLineEdit *m_edit;
    QToolButton *m_browse;
};
