#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TTextViewerForm;
}

// "Text": the whole value of a grid cell, read-only; bytes as hexadecimal, two digits a byte.
class TTextViewerForm : public QDialog
{
    Q_OBJECT
public:
    explicit TTextViewerForm(QWidget *parent = nullptr);
    ~TTextViewerForm() override;

    // Shows the text; the size line names its unit ("characters" or "bytes").
    void ShowText(const QString &text, const QString &sizeText);

private:
    std::unique_ptr<Ui::TTextViewerForm> m_ui;
};
