#pragma once

#include <QDialog>

#include <array>
#include <memory>

class QAction;
class QLabel;
class QToolButton;

namespace Ui {
class TStartTaskDlg;
}

// The four convert kinds in the start page's order: one table, a query, all tables, similar
// tables. Each kind has its wizard action and its session action in the main window.
struct TStartTaskActions
{
    std::array<QAction *, 4> Wizards{};
    std::array<QAction *, 4> Sessions{};
};

// The start page: the four wizards, the four session kinds with their recently used files, and
// whether the page opens after the logon.
class TStartTaskDlg : public QDialog
{
    Q_OBJECT
public:
    TStartTaskDlg(const TStartTaskActions &actions, QWidget *parent = nullptr);
    ~TStartTaskDlg() override;

    // The convert type of each kind, in the page's order.
    static const std::array<const char *, 4> ConvertTypes;

signals:
    // A recently used session file was chosen from a drop-down.
    void SessionFileChosen(const QString &convertType, const QString &fileName);

private:
    void bind(QAction *action, QToolButton *image, QLabel *link, QToolButton *button);
    void fillRecentSessions(int kind, QAction *action, QToolButton &button);

    std::unique_ptr<Ui::TStartTaskDlg> m_ui;
};
