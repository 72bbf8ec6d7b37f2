#include "UConvertRowsSelectController.h"

#include "UConvertRowsSelectOptions.h"
#include "UStringUtils.h"
#include "UTableSourceOptions.h"
#include "UUIPackage.h"
#include "UWizardEnvironment.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSpinBox>

TConvertRowsSelectView::TConvertRowsSelectView(TWizardEnvironment &environment,
                                               TConvertRowsSelectUIPackage &package)
    : TDataConvertView(environment), Package(package)
{
    RegisterEventControl(Package.cbbConvertRows);
    RegisterEventControl(Package.edtConvertRows);
    QObject::connect(Package.cbbConvertRows, &QComboBox::currentIndexChanged,
                     Package.cbbConvertRows, [this](int index) {
                         ShowPartControls(index != 0);
                         DoChange(Package.cbbConvertRows);
                     });
    QObject::connect(Package.edtConvertRows, &QSpinBox::valueChanged, Package.edtConvertRows,
                     [this] { DoChange(Package.edtConvertRows); });
    QObject::connect(Package.edtSkipRows, &QSpinBox::valueChanged, Package.edtSkipRows,
                     [this] { DoChange(Package.edtSkipRows); });
    RegisterEventControl(Package.cbbIncrementalColumn);
    QObject::connect(Package.cbbIncrementalColumn, &QComboBox::currentIndexChanged,
                     Package.cbbIncrementalColumn,
                     [this] { DoChange(Package.cbbIncrementalColumn); });
    TFillingView filling(*this);
    SetIncrementalColumns({}, {});
    Package.cbbConvertRows->setCurrentIndex(0);
    Package.lblRowOrder->setText(QCoreApplication::translate(
        "TConvertRowsSelectView",
        "This table has no primary key or unique key to order its rows by: the rows to skip "
        "and to convert are counted in the order the server gives them, which another run "
        "need not repeat."));
    ShowPartControls(false);
}

void TConvertRowsSelectView::ShowPartControls(bool visible)
{
    Package.edtConvertRows->setVisible(visible);
    Package.edtSkipRows->setVisible(visible);
    Package.lblSkipRows->setVisible(visible);
    m_partShown = visible;
    showRowOrder();
}

void TConvertRowsSelectView::SetRowOrderIsServers(bool serversOrder)
{
    m_serversOrder = serversOrder;
    showRowOrder();
}

void TConvertRowsSelectView::SetIncrementalColumns(const TStringList &choices,
                                                   const std::string &chosen)
{
    TFillingView filling(*this);
    QComboBox &combo = *Package.cbbIncrementalColumn;
    combo.clear();
    combo.addItem(QCoreApplication::translate("TConvertRowsSelectView", "(none)"), QString());
    for (const std::string &column : choices)
        combo.addItem(QString::fromStdString(column), QString::fromStdString(column));
    if (chosen.empty())
        return;
    const QString name = QString::fromStdString(chosen);
    int index = combo.findData(name, Qt::UserRole, Qt::MatchFixedString);
    // A saved column the table no longer offers stays chosen, so that saving keeps it.
    if (index < 0) {
        combo.addItem(name, name);
        index = combo.count() - 1;
    }
    combo.setCurrentIndex(index);
}

std::string TConvertRowsSelectView::IncrementalColumn() const
{
    return Package.cbbIncrementalColumn->currentData().toString().toStdString();
}

void TConvertRowsSelectView::showRowOrder()
{
    Package.lblRowOrder->setVisible(m_serversOrder && m_partShown);
}

void TConvertRowsSelectController::InitUI()
{
    auto &package = CastOrFail<TConvertRowsSelectUIPackage>(UIPackage(), "TPartUIPackage",
                                                            "TConvertRowsSelectUIPackage");
    SetView(std::make_unique<TConvertRowsSelectView>(Environment(), package));
}

TConvertRowsSelectView &TConvertRowsSelectController::view() const
{
    return static_cast<TConvertRowsSelectView &>(*View());
}

void TConvertRowsSelectController::SaveOptions()
{
    const TConvertRowsSelectUIPackage &package = view().Package;
    m_options->LoadRowsType = package.cbbConvertRows->currentText().toStdString();
    m_options->LoadRows = m_options->LoadRowsType != "All" ? package.edtConvertRows->value() : 0;
    // Kept also while hidden: the skip applies whatever the row choice says.
    m_options->SkipRows = package.edtSkipRows->value();
    if (auto *table = dynamic_cast<TTableSourceOptions *>(m_sourceOptions))
        table->IncrementalColumn = view().IncrementalColumn();
}

void TConvertRowsSelectController::LoadOptions()
{
    TConvertRowsSelectView &rows = view();
    TFillingView filling(rows);
    const QString type = QString::fromStdString(m_options->LoadRowsType);
    const int index = rows.Package.cbbConvertRows->findText(type, Qt::MatchFixedString);
    if (!type.isEmpty() && index >= 0) {
        rows.Package.cbbConvertRows->setCurrentIndex(index);
        if (LowerCase(m_options->LoadRowsType) == "part")
            rows.ShowPartControls(true);
    }
    rows.Package.edtConvertRows->setValue(m_options->LoadRows);
    rows.Package.edtSkipRows->setValue(m_options->SkipRows);
    SourceChanged();
}

void TConvertRowsSelectController::SourceChanged()
{
    auto *table = dynamic_cast<TTableSourceOptions *>(m_sourceOptions);
    view().Package.cbbIncrementalColumn->setEnabled(table != nullptr);
    if (!table || table->GetTableName().empty()) {
        view().SetRowOrderIsServers(false);
        view().SetIncrementalColumns({}, {});
        return;
    }
    // The key and the columns are the catalogue's to tell, which the source's worker asks.
    struct TAnswer
    {
        bool Keyless = false;
        TStringList Incremental;
    };
    auto answer = std::make_shared<TAnswer>();
    const std::string chosen = table->IncrementalColumn;
    // Until the answer comes the saved column alone is offered, so that a save keeps it.
    view().SetIncrementalColumns({}, chosen);
    Environment().Ask(
        view().Package.Form(), Environment().SourceWorker,
        [table, answer] {
            answer->Keyless = table->ReadingKey().IsEmpty();
            answer->Incremental = table->IncrementalColumnChoices();
        },
        [this, answer, chosen] {
            view().SetRowOrderIsServers(answer->Keyless);
            view().SetIncrementalColumns(answer->Incremental, chosen);
        });
}

void TConvertRowsSelectController::SetModel(TDataConvertModel *model)
{
    m_options = &CastOrFail<TConvertRowsSelectOptions>(model, "TDataConvertModel",
                                                       "TConvertRowsSelectOptions");
    TDataConvertController::SetModel(model);
}
