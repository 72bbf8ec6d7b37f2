#include "UUIPackage.h"

#include "UFileNameEdit.h"
#include "UWizardObjectFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

std::string CastErrorText(const std::string &declared, const std::string &wanted,
                          const std::string &actual)
{
    return "Cast Error: " + declared + " to " + wanted + ", Real type: " + actual;
}

TWizardEnvironment &TUIPackage::Environment() const
{
    if (!m_environment)
        throw EInvalidOperation(ClassName() + " has no wizard environment");
    return *m_environment;
}

void TConvertRowsSelectUIPackage::Bind(QWidget &form)
{
    TPartUIPackage::Bind(form);
    cbbConvertRows = find<QComboBox>("cbbConvertRows");
    edtConvertRows = find<QSpinBox>("edtConvertRows");
    edtSkipRows = find<QSpinBox>("edtSkipRows");
    lblSkipRows = find<QLabel>("lblSkipRows");
}

void TConvertMiscUIPackage::Bind(QWidget &form)
{
    TPartUIPackage::Bind(form);
    edtErrorsToAllow = find<QSpinBox>("edtErrorsToAllow");
    edtLogFile = find<TFileNameEdit>("edtLogFile");
}

void TOutputUIPackage::Bind(QWidget &form)
{
    TPartUIPackage::Bind(form);
    pbConvert = find<QProgressBar>("pbConvert");
    lblMessage = find<QLabel>("lblMessage");
    lblNotify = find<QLabel>("lblNotify");
    lblPercent = find<QLabel>("lblPercent");
    memOutput = find<QPlainTextEdit>("memOutput");
}

void TConvertExecuteUIPackage::Bind(QWidget &form)
{
    TPartUIPackage::Bind(form);
    m_output.Bind(form);
    btnView = find<QPushButton>("btnView");
    if (!ViewCaption.isEmpty())
        btnView->setText(ViewCaption);
}

void TConvertExecuteUIPackage::SetEnvironment(TWizardEnvironment &environment)
{
    TPartUIPackage::SetEnvironment(environment);
    m_output.SetEnvironment(environment);
}

void TFieldMapUIPackage::Bind(QWidget &form)
{
    TPartUIPackage::Bind(form);
    cbMapColumns = find<QCheckBox>("cbMapColumns", false);
    grdFields = find<QTableView>("grdFields");
    btnSelectAll = find<QPushButton>("btnSelectAll");
    btnSelectNone = find<QPushButton>("btnSelectNone");
}

void TConvertUIPackage::Setup(TWizardObjectFactory &factory,
                              const TConvertTypeOptions &convertType)
{
    m_sourceArea = factory.NewSourceAreaUIPackage(convertType);
    m_destArea = factory.NewDestAreaUIPackage(convertType);
    m_itemMap = factory.NewItemMapUIPackage(convertType);
    m_fieldMap = factory.NewFieldMapUIPackage(convertType);
    m_preview = factory.NewPreviewUIPackage(convertType);
    m_rowsSelect = std::make_unique<TConvertRowsSelectUIPackage>();
    m_execute = factory.NewExecuteUIPackage(convertType);
    m_misc = std::make_unique<TConvertMiscUIPackage>();
}

std::array<TUIPackage *, 8> TConvertUIPackage::members() const
{
    return {m_sourceArea.get(), m_destArea.get(),   m_itemMap.get(), m_fieldMap.get(),
            m_preview.get(),    m_rowsSelect.get(), m_execute.get(), m_misc.get()};
}

void TConvertUIPackage::Bind(QWidget &form)
{
    TUIPackage::Bind(form);
    for (TUIPackage *member : members())
        member->Bind(form);
}

void TConvertUIPackage::SetEnvironment(TWizardEnvironment &environment)
{
    TUIPackage::SetEnvironment(environment);
    for (TUIPackage *member : members())
        member->SetEnvironment(environment);
}
