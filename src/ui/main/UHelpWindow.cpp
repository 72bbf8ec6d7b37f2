/*
 * Shows help pages stored as Markdown in the Qt resources in a text browser, beside a list of
 * topics built from a fixed table. Choosing a list item calls ShowTopic, which sets the browser's
 * source. The browser's sourceChanged then formats tables, selects the matching list item and sets
 * the window title. Links followed inside a page, and back and forward, take the same
 * sourceChanged path, so the list and title stay in step with the page however it was reached.
 */
#include "UHelpWindow.h"

#include "ui_UHelpWindow.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QUrl>

namespace {

// One row of the topic table. Name is the resource path below the help folder without ".md", and
// Title is the list text before translation.
struct TTopic
{
    const char *Name;
    const char *Title;
};

// The order here is the order of the list and of Topics(). Titles are only marked for translation
// under the context THelpWindow and are translated where the list is built.
constexpr TTopic HelpTopics[] = {
    {"index", QT_TRANSLATE_NOOP("THelpWindow", "Contents")},
    {"logon/mysql_logon", QT_TRANSLATE_NOOP("THelpWindow", "Logging on to MySQL")},
    {"logon/mongo_logon", QT_TRANSLATE_NOOP("THelpWindow", "Logging on to MongoDB")},
    {"main_window", QT_TRANSLATE_NOOP("THelpWindow", "The main window")},
    {"convert_kinds", QT_TRANSLATE_NOOP("THelpWindow", "The four convert kinds")},
    {"sessions", QT_TRANSLATE_NOOP("THelpWindow", "Sessions and the command line")},
    {"scheduled_jobs", QT_TRANSLATE_NOOP("THelpWindow", "Scheduled jobs")},
    {"value_types", QT_TRANSLATE_NOOP("THelpWindow", "How values are typed")},
};

// TopicUrl prepends this text and topicOf strips it, so a topic survives the round trip only while
// both use the same root.
const QString HelpRoot = QStringLiteral("qrc:/help/");

} // namespace

QStringList THelpWindow::Topics()
{
    QStringList topics;
    for (const TTopic &topic : HelpTopics)
        topics.append(topic.Name);
    return topics;
}

QString THelpWindow::TopicUrl(const QString &topic)
{
    // For example, "logon/mysql_logon" gives "qrc:/help/logon/mysql_logon.md". Whether the page
    // exists is not checked here.
    return HelpRoot + topic + ".md";
}

THelpWindow::THelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::THelpWindow>())
{
    m_ui->setupUi(this);
    setWindowIcon(QIcon(":/icons/tarvelox.svg"));
    for (const TTopic &topic : HelpTopics) {
        // Each item is owned by the list through its parent argument. The topic name kept in
        // UserRole links items and pages both ways.
        auto *item = new QListWidgetItem(tr(topic.Title), m_ui->lstTopics);
        item->setData(Qt::UserRole, QString(topic.Name));
    }
    m_ui->txtHelp->document()->setDocumentMargin(12);
    // Only the page pane, index 1, grows with the window. The pane sizes 200 and 700 are only the
    // starting split.
    m_ui->splHelp->setStretchFactor(1, 1);
    m_ui->splHelp->setSizes({200, 700});
    m_ui->btnBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_ui->btnForward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    m_ui->btnContents->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
    m_ui->btnBack->setShortcut(QKeySequence::Back);
    m_ui->btnForward->setShortcut(QKeySequence::Forward);
    connect(m_ui->btnBack, &QToolButton::clicked, m_ui->txtHelp, &QTextBrowser::backward);
    connect(m_ui->btnForward, &QToolButton::clicked, m_ui->txtHelp, &QTextBrowser::forward);
    connect(m_ui->btnContents, &QToolButton::clicked, this, [this] { ShowTopic("index"); });
    connect(m_ui->txtHelp, &QTextBrowser::backwardAvailable, m_ui->btnBack,
            &QToolButton::setEnabled);
    connect(m_ui->txtHelp, &QTextBrowser::forwardAvailable, m_ui->btnForward,
            &QToolButton::setEnabled);
    connect(m_ui->txtHelp, &QTextBrowser::sourceChanged, this, &THelpWindow::sourceChanged);
    connect(m_ui->lstTopics, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item) {
                // currentItemChanged can pass a null item, and then nothing is loaded.
                if (item)
                    ShowTopic(item->data(Qt::UserRole).toString());
            });
    // Both history buttons start disabled. They change only when the browser reports
    // backwardAvailable or forwardAvailable.
    m_ui->btnBack->setEnabled(false);
    m_ui->btnForward->setEnabled(false);
}

THelpWindow::~THelpWindow() = default;

void THelpWindow::ShowTopic(const QString &topic)
{
    const QString url = TopicUrl(topic);
    // The check uses the ":/help/" file path rather than the URL. An unlisted topic such as "nope"
    // falls back to the index page.
    const bool known = QFile::exists(":/help/" + topic + ".md");
    m_ui->txtHelp->setSource(QUrl(known ? url : TopicUrl("index")),
                             QTextDocument::MarkdownResource);
}

QString THelpWindow::topicOf(const QUrl &url)
{
    QString path = url.toString();
    // A URL outside the help root or not ending in ".md" gives an empty topic, which matches no
    // list item.
    if (!path.startsWith(HelpRoot) || !path.endsWith(".md"))
        return QString();
    // Example: "qrc:/help/logon/mongo_logon.md" loses the 10-character root and the 3-character
    // suffix, leaving "logon/mongo_logon".
    path = path.mid(HelpRoot.size());
    path.chop(3);
    return path;
}

QString THelpWindow::CurrentTopic() const
{
    return topicOf(m_ui->txtHelp->source());
}

// Markdown tables come without room in their cells.
static void formatTables(QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextTable *table = QTextCursor(block).currentTable();
        // Every block inside a table reports that table. Only the block holding the table's first
        // position passes, so each table is formatted once.
        if (!table || table->firstCursorPosition().block() != block)
            continue;
        QTextTableFormat format = table->format();
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setBorder(0);
        table->setFormat(format);
    }
}

void THelpWindow::sourceChanged(const QUrl &url)
{
    // Tables are formatted after every load, because each new source gives the browser a new
    // document.
    formatTables(*m_ui->txtHelp->document());
    const QString topic = topicOf(url);
    for (int row = 0; row < m_ui->lstTopics->count(); ++row) {
        QListWidgetItem *item = m_ui->lstTopics->item(row);
        if (item->data(Qt::UserRole).toString() == topic) {
            // The blocker stops setCurrentItem from emitting currentItemChanged. That signal would
            // call ShowTopic and load the same page again.
            const QSignalBlocker blocker(m_ui->lstTopics);
            m_ui->lstTopics->setCurrentItem(item);
        }
    }
    const QString title = m_ui->txtHelp->documentTitle();
    // The title comes from the page shown. An empty title leaves only the program's help name.
    setWindowTitle(title.isEmpty() ? tr("Tarvelox Help") : tr("%1 - Tarvelox Help").arg(title));
}
