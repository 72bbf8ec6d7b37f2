/*
 * Pairs each MDI sub-window with one tab of a tab bar through an integer tag, kept both as the
 * window's "pagerTag" property and as the tab's data. AddForm makes the form, wraps it in a
 * sub-window that reports an accepted close, and adds a tab for it. Selecting a tab activates its
 * window, and activating a window selects its tab; signal blockers stop each side from echoing the
 * other. When a window closes, its callback removes the tab and activates a neighbour. Indexes are
 * never stored: every lookup scans by tag again, so tags stay valid while tabs come and go.
 */
#include "UMDIPager.h"

#include "UAboutDlg.h"
#include "ULog.h"
#include "UTabRenameDlg.h"
#include "UUserDialogs.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTabBar>

namespace {

const char TagProperty[] = "pagerTag";

// Answers 0 for a null object or one without the property, because an invalid QVariant converts to
// 0. Tags start at 1, so 0 never matches a tab.
int tagOf(const QObject *object)
{
    return object ? object->property(TagProperty).toInt() : 0;
}

// Tells when it has closed, before its deferred deletion: the tab goes at once, and a child
// that refused to close keeps it.
class TPagerSubWindow : public QMdiSubWindow
{
public:
    explicit TPagerSubWindow(std::function<void()> closed) : m_closed(std::move(closed)) {}

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // The base class lets the child widget refuse the close. Only after it has run does
        // isAccepted say whether the window really closes.
        QMdiSubWindow::closeEvent(event);
        // The callback is cleared as it is called, so a second accepted close event cannot remove
        // a tab twice.
        if (event->isAccepted() && m_closed)
            std::exchange(m_closed, nullptr)();
    }

private:
    std::function<void()> m_closed;
};

} // namespace

TMDIPager::TMDIPager(QMdiArea &area, QTabBar &tabs, IUserDialogs &dialogs, QObject *parent)
    : QObject(parent), m_area(area), m_tabs(tabs), m_dialogs(dialogs),
      m_tabMenu(std::make_unique<QMenu>())
{
    m_tabMenu->setObjectName("pmTabs");
    // The menu's actions find their tab by the remembered tag when they fire, not by an index, so
    // they still act on the right tab if others were removed in between.
    m_tabMenu->addAction(tr("Close"), this, [this] { CloseTab(tabOfTag(m_menuTag)); });
    m_tabMenu->addAction(tr("Rename"), this, [this] { RenameTab(tabOfTag(m_menuTag)); });
    m_tabs.setContextMenuPolicy(Qt::CustomContextMenu);
    m_tabs.setExpanding(false);
    m_tabs.setMovable(false);
    m_tabs.setDocumentMode(true);
    // Stays hidden until AddForm adds the first tab.
    m_tabs.hide();
    connect(&m_tabs, &QTabBar::currentChanged, this, &TMDIPager::tabChanged);
    connect(&m_tabs, &QTabBar::customContextMenuRequested, this, &TMDIPager::showTabMenu);
    connect(&m_area, &QMdiArea::subWindowActivated, this, &TMDIPager::subWindowActivated);
}

TMDIPager::~TMDIPager() = default;

QWidget *TMDIPager::AddForm(const TFormCreator &create, const QString &caption)
{
    QWidget *form = nullptr;
    try {
        form = create(nullptr);
    } catch (const std::exception &error) {
        TLog::GetLogger("Global").Error("TMDIPager.AddForm: " + caption.toStdString() + ": " +
                                        error.what());
    }
    if (!form) {
        m_dialogs.ShowError(
            m_area.window(),
            tr("Form create error, please send mail to %1!").arg(TAboutDlg::SupportEmail),
            tr("System Error"));
        return nullptr;
    }
    // Pre-increment makes the first tag 1, which keeps 0 free to mean "no tag".
    const int tag = ++m_lastTag;
    form->setWindowTitle(caption);
    // The QPointer turns the callback into a no-op when the pager is destroyed before the window
    // closes.
    auto *window = new TPagerSubWindow([pager = QPointer<TMDIPager>(this), tag] {
        if (pager)
            pager->childClosed(tag);
    });
    window->setWidget(form);
    // The window is deleted after an accepted close; the tab has already gone by then, removed by
    // the close callback.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setProperty(TagProperty, tag);
    m_area.addSubWindow(window);
    {
        // Blocked so currentChanged does not run tabChanged before the window is shown; activation
        // is done explicitly below.
        const QSignalBlocker blocker(m_tabs);
        const int index = m_tabs.addTab(caption);
        m_tabs.setTabData(index, tag);
        m_tabs.setCurrentIndex(index);
    }
    m_tabs.show();
    window->showMaximized();
    m_area.setActiveSubWindow(window);
    return form;
}

int TMDIPager::PageCount() const
{
    return m_tabs.count();
}

int TMDIPager::tabOfTag(int tag) const
{
    for (int index = 0; index < m_tabs.count(); ++index)
        if (m_tabs.tabData(index).toInt() == tag)
            return index;
    // -1 when no tab carries the tag, for example when its window has already closed.
    return -1;
}

// Maps the index to its tag, then scans the area's sub-windows. Answers nullptr for an index out
// of range or a tag whose window is gone.
QMdiSubWindow *TMDIPager::subWindowOfTab(int index) const
{
    if (index < 0 || index >= m_tabs.count())
        return nullptr;
    const int tag = m_tabs.tabData(index).toInt();
    for (QMdiSubWindow *window : m_area.subWindowList())
        if (tagOf(window) == tag)
            return window;
    return nullptr;
}

QWidget *TMDIPager::PageForm(int index) const
{
    QMdiSubWindow *window = subWindowOfTab(index);
    return window ? window->widget() : nullptr;
}

void TMDIPager::ActivatePage(int index)
{
    if (index < 0 || index >= m_tabs.count())
        return;
    m_tabs.setCurrentIndex(index);
    // Called directly because setCurrentIndex emits nothing when the index is already current, and
    // the window must still be activated.
    tabChanged(index);
}

void TMDIPager::CloseAll()
{
    // Goes backwards because each accepted close removes its tab at once, inside close(), shifting
    // every later index. The lower indexes that are still to come stay valid.
    for (int index = m_tabs.count() - 1; index >= 0; --index)
        if (QMdiSubWindow *window = subWindowOfTab(index))
            window->close();
}

void TMDIPager::CloseTab(int index)
{
    if (QMdiSubWindow *window = subWindowOfTab(index))
        window->close();
}

void TMDIPager::RenameTab(int index)
{
    if (index < 0 || index >= m_tabs.count())
        return;
    // The tag is captured rather than the index, because the dialog returns at once and tabs may
    // change before it is accepted. If the tab has closed by then, tabOfTag gives -1 and nothing
    // changes.
    const int tag = m_tabs.tabData(index).toInt();
    auto *dialog = new TTabRenameDlg(m_tabs.tabText(index), m_area.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, tag] {
        const QString name = dialog->NewName();
        const int current = tabOfTag(tag);
        if (name.trimmed().isEmpty() || current < 0)
            return;
        m_tabs.setTabText(current, name);
        if (QMdiSubWindow *window = subWindowOfTab(current))
            window->widget()->setWindowTitle(name);
    });
    dialog->open();
}

// The tab before the closed one becomes active, or the last one when the first was closed.
void TMDIPager::childClosed(int tag)
{
    const int index = tabOfTag(tag);
    if (index < 0)
        return;
    {
        // Blocked so the removal cannot activate a tab of its own choosing. Example: with tabs A,
        // B, C, closing B (index 1) activates index 0 (A); closing A (index 0) leaves two tabs and
        // activates index 1 (C).
        const QSignalBlocker blocker(m_tabs);
        m_tabs.removeTab(index);
    }
    if (m_tabs.count() == 0) {
        m_tabs.hide();
        return;
    }
    ActivatePage(index == 0 ? m_tabs.count() - 1 : index - 1);
}

void TMDIPager::tabChanged(int index)
{
    QMdiSubWindow *window = subWindowOfTab(index);
    if (!window)
        return;
    // A minimised or hidden window is brought back maximised before it is activated.
    if (window->isMinimized() || !window->isVisible())
        window->showMaximized();
    m_area.setActiveSubWindow(window);
    window->raise();
}

void TMDIPager::subWindowActivated(QMdiSubWindow *window)
{
    // When the area loses activation the window is null, tagOf gives 0, and no tab changes.
    const int index = tabOfTag(tagOf(window));
    if (index < 0)
        return;
    // Blocked so that selecting the tab does not run tabChanged and activate the window again.
    const QSignalBlocker blocker(m_tabs);
    m_tabs.setCurrentIndex(index);
}

void TMDIPager::showTabMenu(const QPoint &position)
{
    const int index = m_tabs.tabAt(position);
    if (index < 0)
        return;
    // Remembers the tag, not the index, for the menu's Close and Rename actions.
    m_menuTag = m_tabs.tabData(index).toInt();
    ActivatePage(index);
    m_tabMenu->popup(m_tabs.mapToGlobal(position));
}
