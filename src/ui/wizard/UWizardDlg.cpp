#include "UWizardDlg.h"

#include "UAccessibleNames.h"

#include "ui_UWizardDlg.h"

#include "UStringList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A row of a page's own buttons, laid out as the window's row lays out its own.
QWidget *newButtonGroup(QWidget &parent, std::initializer_list<QWidget *> buttons)
{
    auto *group = new QWidget(&parent);
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *button : buttons)
        layout->addWidget(button);
    group->hide();
    return group;
}

} // namespace

TWizardDlg::TWizardDlg(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TWizardDlg::~TWizardDlg()
{
    // The page's own buttons live in the window's row; they go with the page.
    delete m_leadingButtons;
    delete m_trailingButtons;
}

void TWizardDlg::SetSteps(const TStringList &steps, int index)
{
    // The steps are named in English; the window shows them translated.
    const auto translated = [](const std::string &text) {
        return QCoreApplication::translate("TConvertWizard", text.c_str());
    };
    m_stepNames.clear();
    m_stepComments.clear();
    for (int step = 0; step < steps.Count(); ++step) {
        m_stepNames << translated(steps.Names(step));
        m_stepComments << translated(steps.ValueFromIndex(step));
    }
    m_stepIndex = index;
    if (index >= 0 && index < steps.Count())
        setWindowTitle(m_stepNames[index]);
    if (m_window && m_window->CurrentPage() == this)
        m_window->showSteps(*this);
}

void TWizardDlg::HideBack()
{
    m_backShown = false;
    navigationChanged();
}

void TWizardDlg::HideNextAndCancel(QPushButton &defaultButton)
{
    m_nextAndCancelShown = false;
    m_defaultButton = &defaultButton;
    navigationChanged();
}

void TWizardDlg::SetBackEnabled(bool enabled)
{
    m_backEnabled = enabled;
    navigationChanged();
}

void TWizardDlg::navigationChanged()
{
    if (m_window && m_window->CurrentPage() == this)
        m_window->showNavigation(*this);
}

QListWidget *TWizardDlg::WizardImage() const
{
    return m_window ? m_window->Steps() : nullptr;
}

QPushButton *TWizardDlg::NextButton() const
{
    return m_window ? m_window->NextButton() : nullptr;
}

QPushButton *TWizardDlg::BackButton() const
{
    return m_window ? m_window->BackButton() : nullptr;
}

QPushButton *TWizardDlg::CancelButton() const
{
    return m_window ? m_window->CancelButton() : nullptr;
}

QWidget *TWizardDlg::NavigationRow() const
{
    return m_window ? m_window->NavigationRow() : nullptr;
}

QWidget *TWizardDlg::WorkArea()
{
    auto *work = new QWidget(this);
    layout()->addWidget(work);
    return work;
}

void TWizardDlg::SetRowButtons(std::initializer_list<QWidget *> leading,
                               std::initializer_list<QWidget *> trailing)
{
    if (leading.size() > 0)
        m_leadingButtons = newButtonGroup(*this, leading);
    if (trailing.size() > 0)
        m_trailingButtons = newButtonGroup(*this, trailing);
}

void TWizardDlg::showEvent(QShowEvent *event)
{
    NameComposites(this);
    QWidget::showEvent(event);
}

void TWizardDlg::closeEvent(QCloseEvent *event)
{
    // The page stays in its stack; the window decides whether the wizard closes.
    event->ignore();
    if (m_window)
        m_window->close();
}

TConvertWizardWindow::TConvertWizardWindow(QWidget *parent)
    : QDialog(parent), m_frame(std::make_unique<Ui::TWizardDlg>()), m_stack(nullptr)
{
    m_frame->setupUi(this);
    setObjectName("ConvertWizard");
    // The frame keeps the margins it had inside a page, not the wider ones of a window.
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr,
                                            m_frame->pnlWork);
    m_frame->layWizard->setContentsMargins(margin, margin, margin, margin);
    // The wizard blocks the main window as a dialog does.
    setWindowModality(Qt::ApplicationModal);
    m_stack = new QStackedWidget(m_frame->pnlWork);
    m_frame->layWork->addWidget(m_stack);
    connect(m_frame->btnNext, &QPushButton::clicked, this, [this] {
        TWizardDlg *page = CurrentPage();
        if (page && page->OnNext)
            page->OnNext(*page);
    });
    connect(m_frame->btnBack, &QPushButton::clicked, this, [this] {
        TWizardDlg *page = CurrentPage();
        if (page && page->OnBack)
            page->OnBack(*page);
    });
    connect(m_frame->btnCancel, &QPushButton::clicked, this, [this] { close(); });
}

TConvertWizardWindow::~TConvertWizardWindow() = default;

void TConvertWizardWindow::AddPage(TWizardDlg &page)
{
    page.m_window = this;
    page.setParent(m_stack);
    m_stack->addWidget(&page);
    // The page's own buttons: the leading ones before the row's stretch, the trailing ones
    // after Cancel.
    QHBoxLayout *row = m_frame->layButtons;
    if (page.m_leadingButtons)
        row->insertWidget(0, page.m_leadingButtons);
    if (page.m_trailingButtons)
        row->addWidget(page.m_trailingButtons);
    // The page is made: its composites are named now, also while another page shows.
    NameComposites(&page);
    if (m_stack->count() == 1)
        showNavigation(page);
}

void TConvertWizardWindow::ShowPage(TWizardDlg &page)
{
    m_stack->setCurrentWidget(&page);
    showSteps(page);
    showNavigation(page);
    setWindowTitle(page.windowTitle());
    show();
    raise();
    activateWindow();
}

void TConvertWizardWindow::showSteps(TWizardDlg &page)
{
    QListWidget *list = m_frame->wimg1;
    list->clear();
    for (int step = 0; step < page.m_stepNames.size(); ++step) {
        auto *item =
            new QListWidgetItem(page.m_stepNames[step] + "\n" + page.m_stepComments[step], list);
        QFont font = item->font();
        font.setBold(step == page.m_stepIndex);
        item->setFont(font);
        if (step != page.m_stepIndex)
            item->setForeground(list->palette().color(QPalette::Disabled, QPalette::Text));
    }
    if (page.m_stepIndex >= 0 && page.m_stepIndex < page.m_stepNames.size())
        list->setCurrentRow(page.m_stepIndex);
}

void TConvertWizardWindow::showNavigation(TWizardDlg &page)
{
    for (int index = 0; index < m_stack->count(); ++index)
        if (auto *other = qobject_cast<TWizardDlg *>(m_stack->widget(index)); other != &page) {
            if (other->m_leadingButtons)
                other->m_leadingButtons->hide();
            if (other->m_trailingButtons)
                other->m_trailingButtons->hide();
        }
    m_frame->btnBack->setVisible(page.m_backShown);
    m_frame->btnBack->setEnabled(page.m_backEnabled);
    m_frame->btnNext->setVisible(page.m_nextAndCancelShown);
    m_frame->btnCancel->setVisible(page.m_nextAndCancelShown);
    if (page.m_leadingButtons)
        page.m_leadingButtons->show();
    if (page.m_trailingButtons)
        page.m_trailingButtons->show();
    // Each page has its default button, as a dialog of its own would: Next, or the one of
    // the page's own that takes its place.
    if (page.m_nextAndCancelShown)
        m_frame->btnNext->setDefault(true);
    else if (page.m_defaultButton)
        page.m_defaultButton->setDefault(true);
}

TWizardDlg *TConvertWizardWindow::CurrentPage() const
{
    return qobject_cast<TWizardDlg *>(m_stack->currentWidget());
}

QListWidget *TConvertWizardWindow::Steps() const
{
    return m_frame->wimg1;
}

QPushButton *TConvertWizardWindow::NextButton() const
{
    return m_frame->btnNext;
}

QPushButton *TConvertWizardWindow::BackButton() const
{
    return m_frame->btnBack;
}

QPushButton *TConvertWizardWindow::CancelButton() const
{
    return m_frame->btnCancel;
}

QWidget *TConvertWizardWindow::NavigationRow() const
{
    return m_frame->pnlButtons;
}

void TConvertWizardWindow::SetBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    QWidget *focused = QApplication::focusWidget();
    if (busy)
        m_focusBeforeBusy =
            focused && m_frame->pnlButtons->isAncestorOf(focused) ? focused : nullptr;
    m_frame->pnlButtons->setEnabled(!busy);
    if (busy) {
        m_focusWhileBusy = m_focusBeforeBusy ? QApplication::focusWidget() : nullptr;
        return;
    }
    // A keyboard user who pressed a button finds the focus on it again, unless the focus has
    // been moved since (or the button has gone from view).
    if (m_focusBeforeBusy && m_focusBeforeBusy->isVisible() && m_focusBeforeBusy->isEnabled() &&
        QApplication::focusWidget() == m_focusWhileBusy)
        m_focusBeforeBusy->setFocus();
    m_focusBeforeBusy = nullptr;
    m_focusWhileBusy = nullptr;
}

void TConvertWizardWindow::reject()
{
    close();
}

void TConvertWizardWindow::closeEvent(QCloseEvent *event)
{
    TWizardDlg *page = CurrentPage();
    if (page && OnCanClose && !OnCanClose(*page)) {
        event->ignore();
        return;
    }
    // Not QDialog's handler: it would reject, and rejecting closes.
    QWidget::closeEvent(event);
    if (page && OnClose)
        OnClose(*page);
    // A modal run (exec) of the window ends with it.
    if (isVisible())
        hide();
    done(QDialog::Rejected);
}
