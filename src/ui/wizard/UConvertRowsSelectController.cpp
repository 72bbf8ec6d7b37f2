/*
 * Drives the page's row choice: the mode combo, the counts to convert and skip, and the
 * incremental column combo, plus a note shown when the rows have no key to be ordered by. The
 * counts show only for a mode other than the first; the note shows only when the counts do and the
 * table is keyless. SourceChanged asks the source's worker for the table's catalogue and fills the
 * column combo from the answer, offering only the saved column until the answer comes. SaveOptions
 * and LoadOptions move the choices to and from the options, and the incremental column to and from
 * the table's source options.
 */
#include "UConvertRowsSelectController.h"

#include "ui_USimpleSummaryDlg.h"

#include "UAccessibleNames.h"
#include "UConvertRowsSelectOptions.h"
#include "UModelKind.h"
#include "UStringUtils.h"
#include "UTableSourceOptions.h"
#include "UUIPackage.h"
#include "UWizardEnvironment.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSpinBox>

// The texts keep the translation context of the class that first showed them.
void TConvertRowsSelectController::InitUI()
{
    const Ui::TSimpleSummaryDlg &package = m_package->Controls();
    RegisterEventControl(package.cbbConvertRows);
    RegisterEventControl(package.edtConvertRows);
    QObject::connect(package.cbbConvertRows, &QComboBox::currentIndexChanged,
                     package.cbbConvertRows, [this](int index) {
                         // Any entry but the first shows the counts to convert and to skip.
                         showPartControls(index != 0);
                         ControlChanged(m_package->Controls().cbbConvertRows);
                     });
    QObject::connect(package.edtConvertRows, &QSpinBox::valueChanged, package.edtConvertRows,
                     [this] { ControlChanged(m_package->Controls().edtConvertRows); });
    QObject::connect(package.edtSkipRows, &QSpinBox::valueChanged, package.edtSkipRows,
                     [this] { ControlChanged(m_package->Controls().edtSkipRows); });
    RegisterEventControl(package.cbbIncrementalColumn);
    QObject::connect(package.cbbIncrementalColumn, &QComboBox::currentIndexChanged,
                     package.cbbIncrementalColumn,
                     [this] { ControlChanged(m_package->Controls().cbbIncrementalColumn); });
    TFillingControls filling(*this);
    // The column combo starts with only "(none)".
    setIncrementalColumns({}, {});
    package.cbbConvertRows->setCurrentIndex(0);
    SetValueText(*package.lblRowOrder,
                 QCoreApplication::translate(
                     "TConvertRowsSelectView",
                     "This table has no primary key or unique key to order its rows by: the "
                     "rows to skip and to convert are counted in the order the server gives "
                     "them, which another run need not repeat."));
    // The counts and the note stay hidden until a mode other than the first is chosen.
    showPartControls(false);
}

void TConvertRowsSelectController::showPartControls(bool visible)
{
    m_package->Controls().edtConvertRows->setVisible(visible);
    m_package->Controls().edtSkipRows->setVisible(visible);
    m_package->Controls().lblSkipRows->setVisible(visible);
    m_partShown = visible;
    showRowOrder();
}

void TConvertRowsSelectController::setRowOrderIsServers(bool serversOrder)
{
    m_serversOrder = serversOrder;
    showRowOrder();
}

void TConvertRowsSelectController::setIncrementalColumns(const TStringList &choices,
                                                         const std::string &chosen)
{
    TFillingControls filling(*this);
    QComboBox &combo = *m_package->Controls().cbbIncrementalColumn;
    combo.clear();
    // "(none)" carries empty data, which incrementalColumn answers as an empty name.
    combo.addItem(QCoreApplication::translate("TConvertRowsSelectView", "(none)"), QString());
    for (const std::string &column : choices)
        combo.addItem(QString::fromStdString(column), QString::fromStdString(column));
    if (chosen.empty())
        return;
    const QString name = QString::fromStdString(chosen);
    // The data is compared without regard to case, so a saved "ID" picks an offered "id".
    int index = combo.findData(name, Qt::UserRole, Qt::MatchFixedString);
    // A saved column the table no longer offers stays chosen, so that saving keeps it.
    if (index < 0) {
        combo.addItem(name, name);
        // The added entry comes last: with columns a and b after "(none)", it is index 3.
        index = combo.count() - 1;
    }
    combo.setCurrentIndex(index);
}

std::string TConvertRowsSelectController::incrementalColumn() const
{
    // The name is read from the entry's data rather than its text, so "(none)" gives an empty
    // string.
    return m_package->Controls().cbbIncrementalColumn->currentData().toString().toStdString();
}

void TConvertRowsSelectController::showRowOrder()
{
    // The note needs both conditions: the counts are shown and the table has no key to order by.
    m_package->Controls().lblRowOrder->setVisible(m_serversOrder && m_partShown);
}

void TConvertRowsSelectController::SaveOptions()
{
    const Ui::TSimpleSummaryDlg &package = m_package->Controls();
    // The mode is stored as the entry's shown text. A count is kept only when that text is not
    // "All"; otherwise 0 is stored.
    m_options->LoadRowsType = package.cbbConvertRows->currentText().toStdString();
    m_options->LoadRows = m_options->LoadRowsType != "All" ? package.edtConvertRows->value() : 0;
    // Kept also while hidden: the skip applies whatever the row choice says.
    m_options->SkipRows = package.edtSkipRows->value();
    // Only a table source has an incremental column; any other source keeps its options unchanged.
    if (m_table)
        m_table->IncrementalColumn = incrementalColumn();
}

void TConvertRowsSelectController::LoadOptions()
{
    TFillingControls filling(*this);
    const QString type = QString::fromStdString(m_options->LoadRowsType);
    // The saved text is matched without regard to case. An empty or unknown text leaves the combo
    // on its current entry.
    const int index = m_package->Controls().cbbConvertRows->findText(type, Qt::MatchFixedString);
    if (!type.isEmpty() && index >= 0) {
        m_package->Controls().cbbConvertRows->setCurrentIndex(index);
        // The counts are shown directly as well, because a combo already on "Part" reports no
        // index change.
        if (LowerCase(m_options->LoadRowsType) == "part")
            showPartControls(true);
    }
    m_package->Controls().edtConvertRows->setValue(m_options->LoadRows);
    m_package->Controls().edtSkipRows->setValue(m_options->SkipRows);
    // Loading ends by re-reading the source, which refreshes the note and the column list.
    SourceChanged();
}

void TConvertRowsSelectController::SetSourceOptions(TSourceOptions *options)
{
    // SourceChanged and SaveOptions treat a null m_table as a source without a table.
    m_table = ModelKindOf<TTableSourceOptions>(options);
}

void TConvertRowsSelectController::SourceChanged()
{
    TTableSourceOptions *table = m_table;
    m_package->Controls().cbbIncrementalColumn->setEnabled(table != nullptr);
    // Without a table, or with a table that has no name, there is nothing to ask: the note hides
    // and only "(none)", or nothing at all, is offered.
    if (!table || table->GetTableName().empty()) {
        setRowOrderIsServers(false);
        setIncrementalColumns({}, {});
        return;
    }
    // The key and the columns are the catalogue's to tell, which the source's worker asks.
    struct TAnswer
    {
        bool Keyless = false;
        TStringList Incremental;
    };
    // The answer is shared by the two callables given to Ask, so what the first fills in the
    // second reads.
    auto answer = std::make_shared<TAnswer>();
    // The saved name is copied now, so the reply uses the name as it was when the question was
    // asked.
    const std::string chosen = table->IncrementalColumn;
    // Until the answer comes the saved column alone is offered, so that a save keeps it.
    setIncrementalColumns({}, chosen);
    Environment().Ask(
        m_package->Form(), Environment().SourceWorker,
        [table, answer] {
            const TTableCatalogue catalogue = table->Catalogue();
            // An empty reading key means the rows have no order of their own, which turns the note
            // on.
            answer->Keyless = catalogue.ReadingKey().IsEmpty();
            answer->Incremental = catalogue.IncrementalColumns();
        },
        [this, answer, chosen] {
            // The note and the column list are both set from the same answer.
            setRowOrderIsServers(answer->Keyless);
            setIncrementalColumns(answer->Incremental, chosen);
        });
}
