#include "UWizardDlg.h"

#include "UAccessibleNames.h"

#include "ui_UWizardDlg.h"

#include "UStringList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

TWizardDlg::TWizardDlg(QWidget *parent)
    : QDialog(parent), m_frame(std::make_unique<Ui::TWizardDlg>())
{
    m_frame->setupUi(this);
    connect(m_frame->btnNext, &QPushButton::clicked, this, [this] {
        if (OnNext)
            OnNext(*this);
    });
    connect(m_frame->btnBack, &QPushButton::clicked, this, [this] {
        if (OnBack)
            OnBack(*this);
    });
    connect(m_frame->btnCancel, &QPushButton::clicked, this, [this] { close(); });
}

TWizardDlg::~TWizardDlg() = default;

void TWizardDlg::SetSteps(const TStringList &steps, int index)
{
    QListWidget *list = m_frame->wimg1;
    list->clear();
    // The steps are named in English; the page shows them translated.
    const auto translated = [](const std::string &text) {
        return QCoreApplication::translate("TConvertWizard", text.c_str());
    };
    for (int step = 0; step < steps.Count(); ++step) {
        const QString name = translated(steps.Names(step));
        const QString comment = translated(steps.ValueFromIndex(step));
        auto *item = new QListWidgetItem(name + "\n" + comment, list);
        QFont font = item->font();
        font.setBold(step == index);
        item->setFont(font);
        if (step != index)
            item->setForeground(list->palette().color(QPalette::Disabled, QPalette::Text));
    }
    if (index >= 0 && index < steps.Count()) {
        list->setCurrentRow(index);
        setWindowTitle(translated(steps.Names(index)));
    }
}

void TWizardDlg::HideBack()
{
    m_frame->btnBack->hide();
}

QListWidget *TWizardDlg::WizardImage() const
{
    return m_frame->wimg1;
}

QPushButton *TWizardDlg::NextButton() const
{
    return m_frame->btnNext;
}

QPushButton *TWizardDlg::BackButton() const
{
    return m_frame->btnBack;
}

QPushButton *TWizardDlg::CancelButton() const
{
    return m_frame->btnCancel;
}

void TWizardDlg::SetNavigationEnabled(bool enabled)
{
    m_frame->pnlButtons->setEnabled(enabled);
}

QWidget *TWizardDlg::NavigationRow() const
{
    return m_frame->pnlButtons;
}

void TWizardDlg::reject()
{
    close();
}

void TWizardDlg::EmbedIn(QStackedWidget &stack)
{
    setParent(&stack, Qt::Widget);
    stack.addWidget(this);
    // The page is made: its composites are named now, also while another page shows.
    NameComposites(this);
}

bool TWizardDlg::isEmbedded() const
{
    return !isWindow() && qobject_cast<TConvertWizardWindow *>(window());
}

QWidget *TWizardDlg::WorkArea()
{
    auto *work = new QWidget(m_frame->pnlWork);
    m_frame->layWork->addWidget(work);
    return work;
}

QHBoxLayout *TWizardDlg::ButtonRow() const
{
    return m_frame->layButtons;
}

void TWizardDlg::showEvent(QShowEvent *event)
{
    NameComposites(this);
    QDialog::showEvent(event);
}

void TWizardDlg::closeEvent(QCloseEvent *event)
{
    if (isEmbedded()) {
        // The page stays in its stack; the window decides whether the wizard closes.
        event->ignore();
        window()->close();
        return;
    }
    if (OnCanClose && !OnCanClose(*this)) {
        event->ignore();
        return;
    }
    // Not QDialog's handler: it would reject, and rejecting closes.
    QWidget::closeEvent(event);
    if (OnClose)
        OnClose(*this);
}

TConvertWizardWindow::TConvertWizardWindow(QWidget *parent)
    : QDialog(parent), m_stack(new QStackedWidget(this))
{
    setObjectName("ConvertWizard");
    // The wizard blocks the main window as a dialog does.
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
}

TConvertWizardWindow::~TConvertWizardWindow() = default;

void TConvertWizardWindow::AddPage(TWizardDlg &page)
{
    page.EmbedIn(*m_stack);
    page.SetNavigationEnabled(!m_busy);
    if (m_stack->count() == 1)
        resize(page.size());
}

void TConvertWizardWindow::ShowPage(TWizardDlg &page)
{
    m_stack->setCurrentWidget(&page);
    setWindowTitle(page.windowTitle());
    show();
    raise();
    activateWindow();
}

TWizardDlg *TConvertWizardWindow::CurrentPage() const
{
    return qobject_cast<TWizardDlg *>(m_stack->currentWidget());
}

void TConvertWizardWindow::SetBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    QWidget *focused = QApplication::focusWidget();
    const auto navigation = [this](QWidget *widget) {
        for (int index = 0; widget && index < m_stack->count(); ++index)
            if (auto *page = qobject_cast<TWizardDlg *>(m_stack->widget(index)))
                if (page->NavigationRow()->isAncestorOf(widget))
                    return true;
        return false;
    };
    if (busy)
        m_focusBeforeBusy = navigation(focused) ? focused : nullptr;
    for (int index = 0; index < m_stack->count(); ++index)
        if (auto *page = qobject_cast<TWizardDlg *>(m_stack->widget(index)))
            page->SetNavigationEnabled(!busy);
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
