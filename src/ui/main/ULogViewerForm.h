#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TLogViewerForm;
}

// "Log": the program's in-memory log of this run.
class TLogViewerForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLogViewerForm(const QString &logText, QWidget *parent = nullptr);
    ~TLogViewerForm() override;

private:
    std::unique_ptr<Ui::TLogViewerForm> m_ui;
};
