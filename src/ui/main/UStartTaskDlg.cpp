/*
 * Builds the start page from the main window's four wizard actions and four session actions. For
 * each kind, the constructor ties the kind's icon, link and "..." button to the matching action,
 * and fills the button's drop-down with that kind's recently used session files. Every way of
 * choosing accepts the dialog first, then either triggers the action or emits SessionFileChosen
 * with the kind's convert type and the file name. ConvertTypes, the action arrays and the widget
 * arrays must all share one kind order. The "do not show" box writes the inverse of ShowLaunch to
 * the settings on each click.
 */
#include "UStartTaskDlg.h"

#include "ui_UStartTaskDlg.h"

#include "UAppSettings.h"
#include "UDBToMongoSessionObjectFactory.h"
#include "UFileUtils.h"
#include "UMruList.h"
#include "UTaskSession.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QTextDocumentFragment>

// Indexed by kind, 0 to 3, in the same order as TStartTaskActions and the widget arrays in the
// constructor. fillRecentSessions looks up the session file setting by this name. Reordering one
// list without the others would pair a kind's drop-down with another kind's recent files.
const std::array<const char *, 4> TStartTaskDlg::ConvertTypes = {
    "TableToMongoCollection", "QueryToMongoCollection", "TableSetToMongoCollectionSet",
    "TableSetToMongoCollection"};

TStartTaskDlg::TStartTaskDlg(const TStartTaskActions &actions, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TStartTaskDlg>())
{
    m_ui->setupUi(this);
    setWindowTitle(tr("Start a task - Tarvelox"));
    QFont heading = m_ui->lblWizard->font();
    heading.setBold(true);
    // Example: a 9-point label font becomes 10.35 points.
    heading.setPointSizeF(heading.pointSizeF() * 1.15);
    m_ui->lblWizard->setFont(heading);
    m_ui->lbl3->setFont(heading);

    const std::array<QToolButton *, 4> wizardImages = {
        m_ui->imgWizardCollection, m_ui->imgWizardQuery, m_ui->imgWizardAllCollections,
        m_ui->imgWizardSimilar};
    const std::array<QLabel *, 4> wizardLinks = {m_ui->lblWizardCollection, m_ui->lblWizardQuery,
                                                 m_ui->lblWizardAllCollections,
                                                 m_ui->lblWizardSimilar};
    const std::array<QToolButton *, 4> sessionImages = {m_ui->imgSessionCollection,
                                                        m_ui->imgSessionQuery, m_ui->imgSessionAll,
                                                        m_ui->imgSessionSimilar};
    const std::array<QLabel *, 4> sessionLinks = {m_ui->lblSessionCollection,
                                                  m_ui->lblSessionQuery, m_ui->lblSessionAll,
                                                  m_ui->lblSessionSimilar};
    const std::array<QToolButton *, 4> sessionButtons = {
        m_ui->btnTableSessions, m_ui->btnQuerySessions, m_ui->btnAllSessions,
        m_ui->btnSimilarSessions};
    const QIcon wizardIcon(":/icons/convert.svg");
    const QIcon sessionIcon(":/icons/session.svg");
    // One index picks the same position in all five arrays and in both action arrays. For example,
    // kind 1 ties the query wizard's icon and link to Wizards[1], and the query session widgets to
    // Sessions[1].
    for (size_t kind = 0; kind < 4; ++kind) {
        wizardImages[kind]->setIcon(wizardIcon);
        sessionImages[kind]->setIcon(sessionIcon);
        // The wizard row has no drop-down button, so nullptr is passed; bind skips null widgets.
        bind(actions.Wizards[kind], wizardImages[kind], wizardLinks[kind], nullptr);
        bind(actions.Sessions[kind], sessionImages[kind], sessionLinks[kind],
             sessionButtons[kind]);
        // The session action is passed only to enable or disable the menu entries; the entries
        // emit SessionFileChosen instead of triggering it.
        fillRecentSessions(static_cast<int>(kind), actions.Sessions[kind], *sessionButtons[kind]);
        // The icons and the "..." buttons show no text: a screen reader names them after the
        // kind's link.
        const QString kindName =
            QTextDocumentFragment::fromHtml(wizardLinks[kind]->text()).toPlainText();
        wizardImages[kind]->setAccessibleName(tr("New conversion: %1").arg(kindName));
        sessionImages[kind]->setAccessibleName(tr("Open a session: %1").arg(kindName));
        sessionButtons[kind]->setAccessibleName(tr("Recent sessions: %1").arg(kindName));
    }

    // The box is the inverse of the setting: checked means the page does not open after logon.
    m_ui->chkNotShow->setChecked(!TAppSettings::ShowLaunch);
    connect(m_ui->chkNotShow, &QCheckBox::clicked, this, [](bool checked) {
        TAppSettings::ShowLaunch = !checked;
        // Saved on each click rather than when the dialog ends, so the choice holds however the
        // page is closed.
        TAppSettings::Save();
    });
    // Close ends the dialog as rejected; the action paths in bind and fillRecentSessions accept it
    // instead.
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TStartTaskDlg::~TStartTaskDlg() = default;

// The link, its image and the button's main part run the action and close the page; all of
// them are unavailable while the action is.
void TStartTaskDlg::bind(QAction *action, QToolButton *image, QLabel *link, QToolButton *button)
{
    // A null action counts as disabled, and no handler is connected for it.
    const bool enabled = action && action->isEnabled();
    // The dialog is accepted before the action runs, so the page is already closed when the action
    // does its work.
    const auto run = [this, action] {
        accept();
        action->trigger();
    };
    // Only button may be null here; image and link are used further down without a check.
    for (QWidget *widget : std::initializer_list<QWidget *>{image, link, button})
        if (widget) {
            widget->setEnabled(enabled);
            if (action)
                widget->setToolTip(action->statusTip());
        }
    if (!enabled) {
        // A link that leads nowhere is shown as plain, greyed text.
        link->setTextFormat(Qt::PlainText);
        // Every tag is removed, so a link text such as "<a href=x>One table</a>" becomes "One
        // table".
        link->setText(link->text().remove(QRegularExpression("<[^>]*>")));
        return;
    }
    connect(image, &QToolButton::clicked, this, run);
    connect(link, &QLabel::linkActivated, this, run);
    if (button)
        connect(button, &QToolButton::clicked, this, run);
}

void TStartTaskDlg::fillRecentSessions(int kind, QAction *action, QToolButton &button)
{
    // kind indexes ConvertTypes directly, so it must be 0 to 3.
    const QString convertType = ConvertTypes[static_cast<size_t>(kind)];
    const TSessionFileSetting setting =
        TDBToMongoSessionObjectFactory().GetFileSetting(convertType.toStdString());
    // Each kind keeps its own list, stored under RecentSessionsRootKey followed by the convert
    // type's MruKey.
    const TStringList files = TMruList(RecentSessionsRootKey + setting.MruKey).Items();
    // The menu is parented to the button, so it is deleted with it.
    auto *menu = new QMenu(&button);
    for (const std::string &file : files) {
        QAction *entry = menu->addAction(QString::fromStdString(file));
        // Entries follow the kind's session action, matching the enabled state that bind gave the
        // button.
        entry->setEnabled(action && action->isEnabled());
        const QString fileName = QString::fromStdString(file);
        // convertType and fileName are captured by value because the handler outlives this loop.
        connect(entry, &QAction::triggered, this, [this, convertType, fileName] {
            accept();
            emit SessionFileChosen(convertType, fileName);
        });
    }
    // An empty list still gets a menu, holding one disabled placeholder entry, so the drop-down
    // never opens blank.
    if (files.IsEmpty())
        menu->addAction("(no recent sessions)")->setEnabled(false);
    button.setMenu(menu);
}
