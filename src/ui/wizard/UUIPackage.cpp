/*
 * Binds the UI packages of the summary, convert, and field map pages to their forms, and holds the
 * conversion's composite package. Each Bind keeps the page or its controls, and Controls() throws
 * EInvalidOperation until that has happened. TConvertUIPackage makes two members itself and takes
 * six through SetAreas, and SetEnvironment passes the environment to all eight. CastErrorText
 * builds the message TTypedArea throws on a package or model of the wrong class.
 */
#include "UUIPackage.h"

#include "ui_UMapFieldsDlg.h"
#include "ui_UOutputDlg.h"
#include "ui_USetMongoCollectionDlg.h"
#include "ui_USimpleSummaryDlg.h"

#include "UFieldsMapper.h"
#include "UFileNameEdit.h"
#include "UWizardPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

// For example, ("TPartUIPackage", "TFieldMapUIPackage", "TSummaryAreaUIPackage") gives "Cast
// Error: TPartUIPackage to TFieldMapUIPackage, Real type: TSummaryAreaUIPackage".
std::string CastErrorText(const std::string &declared, const std::string &wanted,
                          const std::string &actual)
{
    return "Cast Error: " + declared + " to " + wanted + ", Real type: " + actual;
}

TWizardEnvironment &TUIPackage::Environment() const
{
    // Reaching the environment before SetEnvironment throws instead of returning a null reference.
    if (!m_environment)
        throw EInvalidOperation(ClassName() + " has no wizard environment");
    return *m_environment;
}

void TSummaryAreaUIPackage::Bind(QWidget &form)
{
    Bind(PageAs<TSimpleSummaryDlg>(form));
}

void TSummaryAreaUIPackage::Bind(TSimpleSummaryDlg &page)
{
    TPartUIPackage::Bind(page);
    // The page is kept so Controls() can reach its widgets; before Bind, Controls() throws.
    m_page = &page;
}

const Ui::TSimpleSummaryDlg &TSummaryAreaUIPackage::Controls() const
{
    if (!m_page)
        throw EInvalidOperation(ClassName() + " is not bound to a summary page");
    return m_page->Controls();
}

void TConvertExecuteUIPackage::Bind(QWidget &form)
{
    Bind(PageAs<TOutputDlg>(form));
}

void TConvertExecuteUIPackage::Bind(TOutputDlg &page)
{
    TPartUIPackage::Bind(page);
    m_page = &page;
    // An empty ViewCaption keeps the page's own button text; ViewCaption must be set before Bind
    // to take effect.
    if (!ViewCaption.isEmpty())
        page.Controls().btnView->setText(ViewCaption);
}

const Ui::TOutputDlg &TConvertExecuteUIPackage::Controls() const
{
    if (!m_page)
        throw EInvalidOperation(ClassName() + " is not bound to a convert page");
    return m_page->Controls();
}

void TFieldMapUIPackage::Bind(QWidget &form)
{
    // The map fields dialog is told apart by qobject_cast; any other form is taken as the
    // collection page.
    if (auto *dialog = qobject_cast<TMapFieldsDlg *>(&form))
        Bind(*dialog);
    else
        Bind(PageAs<TSetMongoCollectionDlg>(form));
}

void TFieldMapUIPackage::Bind(TSetMongoCollectionDlg &page)
{
    bindControls(page, page.Controls());
    // The key and embedding controls exist only on the collection page; binding the dialog leaves
    // them as they were.
    btnKeyToId = page.Controls().btnKeyToId;
    lblEmbed = page.Controls().lblEmbed;
    grdEmbed = page.Controls().grdEmbed;
    btnEmbedFields = page.Controls().btnEmbedFields;
    btnEmbedJoinByHand = page.Controls().btnEmbedJoinByHand;
}

void TFieldMapUIPackage::Bind(TMapFieldsDlg &dialog)
{
    bindControls(dialog, dialog.Controls());
}

// Both forms name the field map's controls alike.
template <typename TControls>
void TFieldMapUIPackage::bindControls(QWidget &form, const TControls &controls)
{
    TPartUIPackage::Bind(form);
    grdFields = controls.grdFields;
    btnSelectAll = controls.btnSelectAll;
    btnSelectNone = controls.btnSelectNone;
}

// The rows selection and misc packages are made here; the other six arrive through SetAreas.
TConvertUIPackage::TConvertUIPackage()
    : m_rowsSelect(std::make_unique<TConvertRowsSelectUIPackage>()),
      m_misc(std::make_unique<TConvertMiscUIPackage>())
{}

TConvertUIPackage::~TConvertUIPackage() = default;

void TConvertUIPackage::SetAreas(std::unique_ptr<TPartUIPackage> sourceArea,
                                 std::unique_ptr<TPartUIPackage> destArea,
                                 std::unique_ptr<TPartUIPackage> itemMap,
                                 std::unique_ptr<TPartUIPackage> fieldMap,
                                 std::unique_ptr<TPartUIPackage> preview,
                                 std::unique_ptr<TConvertExecuteUIPackage> execute)
{
    m_sourceArea = std::move(sourceArea);
    m_destArea = std::move(destArea);
    m_itemMap = std::move(itemMap);
    m_fieldMap = std::move(fieldMap);
    m_preview = std::move(preview);
    m_execute = std::move(execute);
}

std::array<TUIPackage *, 8> TConvertUIPackage::members() const
{
    // Entries stay null until SetAreas has run.
    return {m_sourceArea.get(), m_destArea.get(),   m_itemMap.get(), m_fieldMap.get(),
            m_preview.get(),    m_rowsSelect.get(), m_execute.get(), m_misc.get()};
}

void TConvertUIPackage::SetEnvironment(TWizardEnvironment &environment)
{
    TUIPackage::SetEnvironment(environment);
    // Each member is dereferenced, so SetAreas must run before SetEnvironment.
    for (TUIPackage *member : members())
        member->SetEnvironment(environment);
}
