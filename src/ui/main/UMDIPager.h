#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class IUserDialogs;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QWidget;

// Binds the child windows of the main window to its tab strip: every child has one tab, paired
// by a tag both carry. Children are shown maximised; the strip is hidden while there is none.
class TMDIPager : public QObject
{
    Q_OBJECT
public:
    // Makes the child window; its parent is given.
    using TFormCreator = std::function<QWidget *(QWidget *parent)>;

    TMDIPager(QMdiArea &area, QTabBar &tabs, IUserDialogs &dialogs, QObject *parent = nullptr);
    ~TMDIPager() override;

    // Creates the child, shows it maximised with a tab of the caption and makes it the active
    // one. A failing creator gives the "System Error" box and answers nullptr.
    QWidget *AddForm(const TFormCreator &create, const QString &caption);
    int PageCount() const;
    void ActivatePage(int index);
    // Closes every child, the last first; a child that refuses to close stays.
    void CloseAll();
    // The child of a tab, or nullptr.
    QWidget *PageForm(int index) const;
    // The tabs' pop-up menu: "Close" and "Rename" for the tab last right-clicked.
    QMenu &TabMenu() const { return *m_tabMenu; }
    void CloseTab(int index);
    // Opens the rename dialog (modal to the window, returns at once); a name of blanks keeps
    // the old one.
    void RenameTab(int index);

private:
    QMdiSubWindow *subWindowOfTab(int index) const;
    int tabOfTag(int tag) const;
    void childClosed(int tag);
    void tabChanged(int index);
    void subWindowActivated(QMdiSubWindow *window);
    void showTabMenu(const QPoint &position);

    QMdiArea &m_area;
    QTabBar &m_tabs;
    IUserDialogs &m_dialogs;
    std::unique_ptr<QMenu> m_tabMenu;
    int m_menuTag = 0;
    int m_lastTag = 0;
};
