/*
 * Binds the query source page to its UI packages and runs its query sub-controller.
 * TQuerySourceController owns one TSourceQueryController, registers it as a sub-controller and
 * forwards its change notices to its own ViewChanged. The area binds the sub-controller to the
 * package's query part and hands it the query options from the area's own options. The
 * sub-controller must be given its package through Init before InitUI runs. Saving stores the SQL
 * text with CR LF line breaks, and loading turns them back into LF for the editor.
 */
#include "UQuerySourceController.h"

#include "ui_UOpenQueryDlg.h"

#include "UQuerySourceOptions.h"
#include "USourceSubOptions.h"
#include "UStringUtils.h"
#include "UWizardPages.h"

#include "UCodeEditor.h"

#include <QCoreApplication>
#include <QPushButton>

void TQuerySourceUIPackage::Bind(QWidget &form)
{
    Bind(PageAs<TOpenQueryDlg>(form));
}

void TQuerySourceUIPackage::Bind(TOpenQueryDlg &page)
{
    TSourceUIPackage::Bind(page);
    m_query.Bind(page);
}

void TQuerySourceUIPackage::SetEnvironment(TWizardEnvironment &environment)
{
    TSourceUIPackage::SetEnvironment(environment);
    m_query.SetEnvironment(environment);
}

void TSourceQueryController::Init(TSourceQueryUIPackage &package)
{
    m_package = &package;
    TDataConvertController::Init(&package);
}

void TSourceQueryController::SetOptions(TSourceQueryOptions &options)
{
    m_options = &options;
    SetModel(&options);
}

void TSourceQueryController::InitUI()
{
    // InitUI relies on Init having run first; without it m_package is null and the exception names
    // the class.
    if (!m_package)
        throw EInvalidOperation(ClassName() + " is bound through its typed package");
    QPushButton *getFields = m_package->Controls().btnGetFields;
    // Only the button's click is reported as a change; edits to the SQL text are not connected
    // here.
    QObject::connect(getFields, &QPushButton::clicked, getFields,
                     [this, getFields] { ControlChanged(getFields); });
}

bool TSourceQueryController::ValidateControls()
{
    // The text is trimmed first, so a query of only spaces and line breaks is rejected like an
    // empty one.
    if (m_package->Controls().edtSql->text().trimmed().isEmpty())
        return Reject(
            m_package->Controls().edtSql,
            QCoreApplication::translate("TQuerySourceController", "Please input query."));
    return true;
}

// The session keeps the query's line breaks as CR LF, as it writes them into its file.
void TSourceQueryController::SaveOptions()
{
    const std::string text = m_package->Controls().edtSql->text().toStdString();
    // Collapsing to LF first keeps existing CR LF pairs from doubling: "a\r\nb\nc" becomes
    // "a\nb\nc", then "a\r\nb\r\nc".
    m_options->Sql = ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\n", "\r\n");
}

void TSourceQueryController::LoadOptions()
{
    TFillingControls filling(*this);
    m_package->Controls().edtSql->setText(
        QString::fromStdString(ReplaceAll(m_options->Sql, "\r\n", "\n")));
}

TQuerySourceController::TQuerySourceController()
    : m_query(std::make_unique<TSourceQueryController>())
{
    AddSubController(m_query.get());
    // The sub-controller's changes reach the area's ViewChanged with the original sender.
    m_query->OnChange = [this](QObject *sender) { ViewChanged(sender); };
}

TQuerySourceController::~TQuerySourceController() = default;

void TQuerySourceController::InitUIForSubControllers()
{
    m_query->Init(m_package->Query());
}

void TQuerySourceController::SetModel(TDataConvertModel *model)
{
    TTypedArea::SetModel(model);
    // The area's SetModel runs first so that m_options is set before its QueryOptions are handed
    // to the sub-controller.
    m_query->SetOptions(*m_options->QueryOptions);
}
