/*
 * Constructs the wizard's page widgets, each filling its base's WorkArea from its generated form
 * and handing the form out read-only through Controls. The grids share row height and header
 * settings through prepareGrid, and notice labels are painted blue. TOutputDlg holds the run's
 * buttons: their clicks call OnStop, OnSaveSession, OnView and OnResume when set, and
 * BeforeConvert and AfterConvert switch the buttons between running and idle through setRunning.
 * TOutputAllDlg extends it with a batch form inserted above the progress output.
 */
#include "UWizardPages.h"

#include "ui_UDestMongoCollectionListDlg.h"
#include "ui_UItemMapDlg.h"
#include "ui_UOpenQueryDlg.h"
#include "ui_UOpenTableDlg.h"
#include "ui_UOutputAllDlg.h"
#include "ui_UOutputDlg.h"
#include "ui_USelectSourceDBSchemaDlg.h"
#include "ui_USetMongoCollectionDlg.h"
#include "ui_USimpleSummaryDlg.h"

#include "UCodeEditor.h"
#include "UConvertSession.h"
#include "UReplaceCheck.h"
#include "UStringUtils.h"
#include "UWindowTexts.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableView>

namespace {

void prepareGrid(QTableView &grid)
{
    // Rows are sized to the font's line height plus 6 pixels: a 15-pixel line gives 21-pixel rows,
    // whatever the style's default.
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 6);
    // Header sections do not highlight when cells in them are selected.
    grid.horizontalHeader()->setHighlightSections(false);
}

void paintBlue(QLabel &label)
{
    QPalette notify = label.palette();
    // Only the label's own palette copy is changed; WindowText is the role its text is drawn with.
    notify.setColor(QPalette::WindowText, Qt::blue);
    label.setPalette(notify);
}

} // namespace

TOpenTableDlg::TOpenTableDlg(QWidget *parent)
    : TWizardDlg(parent), m_ui(std::make_unique<Ui::TOpenTableDlg>())
{
    setObjectName("OpenTableDlg");
    // The form is laid into WorkArea, the base page's area, rather than onto the page itself.
    m_ui->setupUi(WorkArea());
    prepareGrid(*m_ui->grdData);
}

TOpenTableDlg::~TOpenTableDlg() = default;

const Ui::TOpenTableDlg &TOpenTableDlg::Controls() const
{
    return *m_ui;
}

TOpenQueryDlg::TOpenQueryDlg(QWidget *parent)
    : TWizardDlg(parent), m_ui(std::make_unique<Ui::TOpenQueryDlg>())
{
    setObjectName("OpenQueryDlg");
    m_ui->setupUi(WorkArea());
    m_ui->edtSql->setLanguage(TCodeLanguage::Sql);
    // Equal stretch factors make both splitter panes grow alike when the page is resized.
    m_ui->splQuery->setStretchFactor(0, 1);
    m_ui->splQuery->setStretchFactor(1, 1);
    prepareGrid(*m_ui->grdData);
}

TOpenQueryDlg::~TOpenQueryDlg() = default;

const Ui::TOpenQueryDlg &TOpenQueryDlg::Controls() const
{
    return *m_ui;
}

TSetMongoCollectionDlg::TSetMongoCollectionDlg(QWidget *parent)
    : TWizardDlg(parent), m_ui(std::make_unique<Ui::TSetMongoCollectionDlg>())
{
    setObjectName("SetMongoCollectionDlg");
    m_ui->setupUi(WorkArea());
    prepareGrid(*m_ui->grdFields);
}

TSetMongoCollectionDlg::~TSetMongoCollectionDlg() = default;

const Ui::TSetMongoCollectionDlg &TSetMongoCollectionDlg::Controls() const
{
    return *m_ui;
}

TSimpleSummaryDlg::TSimpleSummaryDlg(QWidget *parent)
    : TSummaryDlg(parent), m_ui(std::make_unique<Ui::TSimpleSummaryDlg>())
{
    setObjectName("SimpleSummaryDlg");
    m_ui->setupUi(WorkArea());
    // Documents are read by their columns.
    m_ui->memPreview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

TSimpleSummaryDlg::~TSimpleSummaryDlg() = default;

const Ui::TSimpleSummaryDlg &TSimpleSummaryDlg::Controls() const
{
    return *m_ui;
}

void TSimpleSummaryDlg::ShowSummary(TConvertSession &session)
{
    // CRLF line ends from Describe become \n before EngineText and setPlainText.
    m_ui->memSummary->setPlainText(EngineText(ReplaceAll(session.Describe(), "\r\n", "\n")));
    const QString loadType = LoadTypeText(TargetLoadType(session));
    m_ui->lblLoadType->setText(loadType);
    // The label is hidden when the load type has no text.
    m_ui->lblLoadType->setVisible(!loadType.isEmpty());
}

TOutputDlg::TOutputDlg(QWidget *parent)
    : TConvertDlg(parent), m_ui(std::make_unique<Ui::TOutputDlg>())
{
    setObjectName("OutputDlg");
    m_ui->setupUi(WorkArea());
    // One row of buttons: the run's own beside Back, in place of Next and Cancel.
    SetRowButtons({m_ui->btnView, m_ui->btnSaveConfig},
                  {m_ui->btnStop, m_ui->btnResume, m_ui->btnClose});
    HideNextAndCancel(*m_ui->btnClose);
    paintBlue(*m_ui->lblNotify);
    // Caps the log at 20000 blocks, so the oldest lines are discarded on long runs.
    m_ui->memOutput->setMaximumBlockCount(20000);
    m_ui->memOutput->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Stop's enabled state stands for a run under way: SetResumeAvailable and SetViewAvailable
    // read it.
    m_ui->btnStop->setEnabled(false);
    connect(m_ui->btnStop, &QPushButton::clicked, this, [this] {
        // The run itself reports the stop and what became of the target.
        if (OnStop)
            OnStop();
        // Close becomes available as soon as Stop is pressed, before AfterConvert runs.
        ShowStopped();
    });
    connect(m_ui->btnSaveConfig, &QPushButton::clicked, this, [this] {
        if (OnSaveSession)
            OnSaveSession();
    });
    connect(m_ui->btnView, &QPushButton::clicked, this, [this] {
        if (OnView)
            OnView();
    });
    connect(m_ui->btnClose, &QPushButton::clicked, this, [this] { close(); });
    connect(m_ui->btnResume, &QPushButton::clicked, this, [this] {
        if (OnResume)
            OnResume();
    });
}

void TOutputDlg::SetResumeAvailable(bool available)
{
    m_ui->btnResume->setVisible(available);
    // Resume is shown when available but can be clicked only while no run is under way, read from
    // Stop's state.
    m_ui->btnResume->setEnabled(available && !m_ui->btnStop->isEnabled());
}

void TOutputDlg::ShowStopped()
{
    // No line of its own: the run says "Stopped" once, with what became of the target.
    m_ui->btnClose->setEnabled(true);
}

TOutputDlg::~TOutputDlg() = default;

const Ui::TOutputDlg &TOutputDlg::Controls() const
{
    return *m_ui;
}

void TOutputDlg::BeforeConvert()
{
    setRunning(true);
}

void TOutputDlg::AfterConvert()
{
    setRunning(false);
}

void TOutputDlg::SetViewAvailable(bool available)
{
    // Remembered so setRunning can restore View when a run ends.
    m_viewAvailable = available;
    m_ui->btnView->setEnabled(available && !m_ui->btnStop->isEnabled());
}

void TOutputDlg::setRunning(bool running)
{
    // Back, Close and Save are off while running, and Stop only then; View also needs
    // m_viewAvailable.
    SetBackEnabled(!running);
    m_ui->btnClose->setEnabled(!running);
    m_ui->btnSaveConfig->setEnabled(!running);
    m_ui->btnView->setEnabled(!running && m_viewAvailable);
    m_ui->btnStop->setEnabled(running);
    // A run under way has made the last one's progress its own.
    if (running)
        m_ui->btnResume->hide();
    (running ? m_ui->btnStop : m_ui->btnClose)->setFocus();
}

void TOutputDlg::InsertAboveProgress(QWidget *widget)
{
    // Index 0 puts the widget at the top of layOutput.
    m_ui->layOutput->insertWidget(0, widget);
}

TSelectSourceDBSchemaDlg::TSelectSourceDBSchemaDlg(QWidget *parent)
    : TWizardDlg(parent), m_ui(std::make_unique<Ui::TSelectSourceDBSchemaDlg>())
{
    setObjectName("SelectSourceDBSchemaDlg");
    m_ui->setupUi(WorkArea());
    prepareGrid(*m_ui->grdTableList);
}

TSelectSourceDBSchemaDlg::~TSelectSourceDBSchemaDlg() = default;

const Ui::TSelectSourceDBSchemaDlg &TSelectSourceDBSchemaDlg::Controls() const
{
    return *m_ui;
}

TDestMongoCollectionListDlg::TDestMongoCollectionListDlg(QWidget *parent)
    : TWizardDlg(parent), m_ui(std::make_unique<Ui::TDestMongoCollectionListDlg>())
{
    setObjectName("DestMongoCollectionListDlg");
    m_ui->setupUi(WorkArea());
    prepareGrid(*m_ui->grdCollectionList);
}

TDestMongoCollectionListDlg::~TDestMongoCollectionListDlg() = default;

const Ui::TDestMongoCollectionListDlg &TDestMongoCollectionListDlg::Controls() const
{
    return *m_ui;
}

TItemMapDlg::TItemMapDlg(QWidget *parent)
    : TWizardDlg(parent), m_ui(std::make_unique<Ui::TItemMapDlg>())
{
    setObjectName("ItemMapDlg");
    m_ui->setupUi(WorkArea());
    prepareGrid(*m_ui->grdTables);
}

TItemMapDlg::~TItemMapDlg() = default;

const Ui::TItemMapDlg &TItemMapDlg::Controls() const
{
    return *m_ui;
}

TOutputAllDlg::TOutputAllDlg(QWidget *parent)
    : TOutputDlg(parent), m_batchUi(std::make_unique<Ui::TOutputAllDlg>())
{
    setObjectName("OutputAllDlg");
    // The batch form gets its own widget, parented to the page, which deletes it with the page.
    auto *batch = new QWidget(this);
    m_batchUi->setupUi(batch);
    paintBlue(*m_batchUi->lblBatchNotify);
    // Inserted at the top of the output layout, above the progress controls.
    InsertAboveProgress(batch);
}

TOutputAllDlg::~TOutputAllDlg() = default;

const Ui::TOutputAllDlg &TOutputAllDlg::BatchControls() const
{
    return *m_batchUi;
}
