/*
 * Drives the field map grid, where each row maps a source column to a destination field and holds
 * a tick, a date format and a null-if text. BindGrid must run first: it makes the model and
 * delegate and stores the package that the other methods read. LoadOptions fills the rows from the
 * source and destination options, ValidateControls checks the ticked rows, and SaveOptions writes
 * them back in row order. MapToText and MapFromText pass the same options through
 * TFieldsMapStringTranslator, saving before the text is written and loading after it is read.
 */
#include "UFieldMapController.h"

#include "UDateFormatMatcher.h"
#include "UDestFieldPaths.h"
#include "UDestOptions.h"
#include "UFieldMapModel.h"
#include "UFieldsMapStringTranslator.h"
#include "USourceOptions.h"
#include "UUIPackage.h"
#include "UWizardEnvironment.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

void TFieldMapController::BindGrid(TFieldMapUIPackage &package, const QStringList &headers)
{
    m_package = &package;
    QTableView &grid = *package.grdFields;
    // The model and delegate are made with the grid as their parent, so the grid owns them.
    m_model = new TFieldMapModel(&grid);
    m_delegate = new TFieldMapDelegate(&grid);
    m_model->SetHeaders(headers);
    grid.setModel(m_model);
    grid.setItemDelegate(m_delegate);
    // The format and null-if columns start hidden; SetFormats shows the format column once there
    // are formats.
    grid.setColumnHidden(TFieldMapModel::FormatColumn, true);
    grid.setColumnHidden(TFieldMapModel::NullIfColumn, true);
    grid.horizontalHeader()->setStretchLastSection(true);
    grid.setColumnWidth(TFieldMapModel::IncludeColumn, 70);
    grid.setColumnWidth(TFieldMapModel::SourceColumn, 220);
    grid.setColumnWidth(TFieldMapModel::DestColumn, 220);
    // Some packages have no map-columns check box, so it is registered only when present.
    if (m_package->cbMapColumns)
        RegisterEventControl(m_package->cbMapColumns);
    // The grid shows an edit at once; the map takes it once the wizard is not waiting.
    QObject::connect(m_model, &TFieldMapModel::IncludeEdited, m_model, [this](int row) {
        // Edits made while events are disabled are ignored; the others are applied later through
        // UserEdit.
        if (!EventsDisabled())
            UserEdit([this, row] { IncludeChanged(row); });
    });
    QObject::connect(m_model, &TFieldMapModel::DestFieldEdited, m_model, [this](int row) {
        if (!EventsDisabled())
            UserEdit([this, row] {
                // The deferred edit may run after the rows have changed, so the row is checked
                // against RowCount first.
                if (row < RowCount())
                    DestFieldChosen(row);
            });
    });
    QObject::connect(m_package->btnSelectAll, &QPushButton::clicked, m_package->btnSelectAll,
                     [this] { SelectAll(); });
    QObject::connect(m_package->btnSelectNone, &QPushButton::clicked, m_package->btnSelectNone,
                     [this] { SelectNone(); });
}

bool TFieldMapController::ValidateControls()
{
    // A kind that maps no fields binds no grid.
    if (!m_package)
        return true;
    // With the map-columns box unticked nothing is mapped, so there is nothing to check.
    if (m_package->cbMapColumns && !m_package->cbMapColumns->isChecked())
        return true;
    std::vector<int> included;
    for (int row = 0; row < RowCount(); ++row)
        if (Included(row))
            included.push_back(row);
    // The checks run in order: at least one ticked row, a name for each ticked row, no name used
    // twice, then the path rules.
    if (included.empty())
        return Reject(m_package->grdFields,
                      QCoreApplication::translate("TFieldMapView", "please select table fields."));
    for (int row : included)
        if (DestField(row).isEmpty()) {
            SelectRow(row);
            return Reject(m_package->grdFields,
                          QCoreApplication::translate("TFieldMapView", "please config field #%1")
                              .arg(row + 1));
        }
    // Each pair of ticked rows is compared once and the later row is selected: rows at indices 1
    // and 4 both named "name" give "field #5 should not same as field #2".
    for (size_t later = 1; later < included.size(); ++later)
        for (size_t earlier = 0; earlier < later; ++earlier)
            if (DestField(included[later]) == DestField(included[earlier])) {
                SelectRow(included[later]);
                return Reject(m_package->grdFields,
                              QCoreApplication::translate(
                                  "TFieldMapView",
                                  "field #%1 should not same as field #%2 please change it.")
                                  .arg(included[later] + 1)
                                  .arg(included[earlier] + 1));
            }
    return validatePaths(included);
}

bool TFieldMapController::validatePaths(const std::vector<int> &included)
{
    std::vector<std::string> fields;
    for (int row : included)
        fields.push_back(DestField(row).toStdString());
    const TDestFieldProblem problem = FindDestFieldProblem(fields);
    if (!problem)
        return true;
    // The row to select starts as the first ticked row; the loop then takes the last ticked row
    // whose field, taken through DestFieldOfName, equals the problem's field.
    int row = included.front();
    for (size_t index = 0; index < fields.size(); ++index)
        if (DestFieldOfName(fields[index]) == problem.Field)
            row = included[index];
    const QString field = QString::fromStdString(problem.Field);
    const QString other = QString::fromStdString(problem.Other);
    QString text;
    switch (problem.Kind) {
    case TDestFieldProblem::TKind::None:
        return true;
    case TDestFieldProblem::TKind::Twice:
        text = QCoreApplication::translate("TFieldMapView",
                                           "Field #%1 names \"%2\" twice (\"/\" becomes \"_\"): "
                                           "one of its values would be lost.")
                   .arg(row + 1)
                   .arg(field);
        break;
    case TDestFieldProblem::TKind::ValueAndParent:
        text = QCoreApplication::translate("TFieldMapView",
                                           "Field #%1 \"%2\" holds a value, but \"%3\" needs "
                                           "it as its document: please change one of them.")
                   .arg(row + 1)
                   .arg(field, other);
        break;
    case TDestFieldProblem::TKind::EmptyPart:
        text = QCoreApplication::translate("TFieldMapView",
                                           "Field #%1 \"%2\" has an empty part: a dot at its "
                                           "start or end, or two side by side.")
                   .arg(row + 1)
                   .arg(field);
        break;
    case TDestFieldProblem::TKind::DollarPart:
        text = QCoreApplication::translate("TFieldMapView",
                                           "Field #%1 \"%2\" has the part \"%3\", which starts "
                                           "with \"$\".")
                   .arg(row + 1)
                   .arg(field, other);
        break;
    }
    SelectRow(row);
    return Reject(m_package->grdFields, text);
}

int TFieldMapController::RowCount() const
{
    return m_model->rowCount();
}

int TFieldMapController::SelectedRow() const
{
    return m_package->grdFields->currentIndex().row();
}

void TFieldMapController::SelectRow(int row)
{
    // The current cell is the destination cell of the row, so the user lands on the name to
    // change, and the whole row is selected.
    m_package->grdFields->setCurrentIndex(m_model->index(row, TFieldMapModel::DestColumn));
    m_package->grdFields->selectRow(row);
}

bool TFieldMapController::Included(int row) const
{
    return m_model->Row(row).Include;
}

QString TFieldMapController::SourceColumn(int row) const
{
    return m_model->Row(row).SourceColumn;
}

QString TFieldMapController::Format(int row) const
{
    return m_model->Row(row).Format;
}

void TFieldMapController::SetFormat(int row, const QString &format)
{
    // Row setters copy the row, change one member and write it back through SetRow.
    TFieldMapRow value = m_model->Row(row);
    value.Format = format;
    m_model->SetRow(row, value);
}

QString TFieldMapController::NullIf(int row) const
{
    return m_model->Row(row).NullIf;
}

void TFieldMapController::SelectAll()
{
    setIncludedAll(true);
}

void TFieldMapController::SelectNone()
{
    setIncludedAll(false);
}

void TFieldMapController::setIncludedAll(bool included)
{
    m_model->SetAllIncluded(included);
    // ControlChanged is given the button that matches the choice, Select All or Select None.
    ControlChanged(included ? m_package->btnSelectAll : m_package->btnSelectNone);
}

void TFieldMapController::SetFormats(const QStringList &formats)
{
    QTableView &grid = *m_package->grdFields;
    m_model->FormatChoices = formats;
    // Without formats the format column is hidden and the source and destination columns widen
    // from 220 to 280 to take its room.
    grid.setColumnHidden(TFieldMapModel::FormatColumn, formats.isEmpty());
    if (formats.isEmpty()) {
        grid.setColumnWidth(TFieldMapModel::SourceColumn, 280);
        grid.setColumnWidth(TFieldMapModel::DestColumn, 280);
    }
}

QString TFieldMapController::DestField(int row) const
{
    return m_model->Row(row).DestField;
}

void TFieldMapController::SetDestField(int row, const QString &name)
{
    TFieldMapRow value = m_model->Row(row);
    value.DestField = name;
    m_model->SetRow(row, value);
}

void TFieldMapController::ClearRow(int row)
{
    TFieldMapRow value = m_model->Row(row);
    value.DestField.clear();
    value.Format.clear();
    value.NullIf.clear();
    m_model->SetRow(row, value);
}

void TFieldMapController::MapRow(int row, const QString &name)
{
    SetDestField(row, name);
    TFieldMapRow value = m_model->Row(row);
    // Unlike SetDestField, MapRow also sets the null-if text to "NULL".
    value.NullIf = "NULL";
    m_model->SetRow(row, value);
}

void TFieldMapController::SetDestOptions(TDestOptions *options)
{
    m_destOptions = options;
    // Before BindGrid there is no model, so the options are only stored; once the grid exists
    // their formats are shown at once.
    if (m_model && !Formats().isEmpty())
        SetFormats(Formats());
}

QStringList TFieldMapController::Formats() const
{
    QStringList formats;
    if (m_destOptions && m_destOptions->DateFormatMatcher())
        for (const std::string &format : MatcherFormatList(*m_destOptions->DateFormatMatcher()))
            formats.append(QString::fromStdString(format));
    return formats;
}

QString TFieldMapController::DetectFormat(const QString &columnName, int row)
{
    (void)row;
    // An empty format comes back when either options object or the matcher is missing, or when the
    // column name is unknown to the source.
    if (!m_sourceOptions || !m_destOptions || !m_destOptions->DateFormatMatcher())
        return QString();
    const int column = m_sourceOptions->IndexOfColumn(columnName.toStdString());
    if (column < 0)
        return QString();
    std::vector<std::vector<std::string>> samples;
    // The sample rows are turned into plain string vectors for MatchColumn, with the column's
    // index picking the value.
    for (const TStringList &sample : m_sourceOptions->SampleRows)
        samples.push_back(sample.Lines());
    return QString::fromStdString(MatchColumn(*m_destOptions->DateFormatMatcher(),
                                              columnName.toStdString(), column, samples));
}

void TFieldMapController::SetDetectedFormat(const QString &columnName, int row)
{
    SetFormat(row, DetectFormat(columnName, row));
}

void TFieldMapController::SaveOptions()
{
    QCheckBox *mapColumns = m_package->cbMapColumns;
    // Without the check box the columns are always mapped.
    m_sourceOptions->MapColumns = mapColumns ? mapColumns->isChecked() : true;
    if (!m_sourceOptions->MapColumns)
        return;
    // The selection and fields are cleared first, so each save rebuilds both from the ticked rows
    // alone, in row order, each column added with its row index.
    m_sourceOptions->ClearSelection();
    m_destOptions->ClearFields();
    for (int row = 0; row < RowCount(); ++row) {
        if (!Included(row))
            continue;
        m_sourceOptions->AddSelectedColumn(row, SourceColumn(row).toStdString());
        TDestItemInfo item;
        item.DestName = DestField(row).toStdString();
        item.Format = Format(row).toStdString();
        item.NullIf = NullIf(row).toStdString();
        item.Flag = Flag(row);
        m_destOptions->AddMappedItem(item);
    }
}

std::string TFieldMapController::MapToText()
{
    // The grid is saved into the options first, so the text matches what the grid shows.
    SaveOptions();
    TFieldsMapStringTranslator translator;
    translator.SourceOptions = m_sourceOptions;
    translator.DestOptions = m_destOptions;
    return translator.OptionsToText();
}

void TFieldMapController::MapFromText(const std::string &text)
{
    TFieldsMapStringTranslator translator;
    translator.SourceOptions = m_sourceOptions;
    translator.DestOptions = m_destOptions;
    translator.TextToOptions(text);
    // After reading a text the columns count as mapped, so LoadOptions goes on to fill the grid.
    m_sourceOptions->MapColumns = true;
    LoadOptions();
}

void TFieldMapController::LoadOptions()
{
    // filling lives until LoadOptions returns, so it covers every change made to the rows below.
    TFillingControls filling(*this);
    QCheckBox *mapColumns = m_package->cbMapColumns;
    if (mapColumns)
        mapColumns->setChecked(m_sourceOptions->MapColumns);
    // Without the check box the user always maps the columns.
    if (mapColumns && !m_sourceOptions->MapColumns)
        return;
    FillSourceColumns();
    FillDestFields();
    m_sourceOptions->SyncIndexesFromNames();
    // When the source has a selection, rows outside it are unticked and lose their name.
    const bool hasSelection = m_sourceOptions->SelectedColumnCount() > 0;
    const int entries = m_destOptions->DestFieldNames.Count();
    int included = 0;
    for (int row = 0; row < RowCount(); ++row) {
        TFieldMapRow value = MapModel().Row(row);
        if (hasSelection && !m_sourceOptions->IsColumnSelected(row)) {
            value.Include = false;
            value.DestField.clear();
            MapModel().SetRow(row, value);
            continue;
        }
        value.Include = true;
        MapModel().SetRow(row, value);
        // With fewer destination entries than rows, entries go to ticked rows in turn: 5 rows and
        // 3 entries give entries 0, 1 and 2 to the first three ticked rows. Otherwise a row takes
        // its position in the selection, or its own index when there is no selection.
        const int entry = entries < RowCount()
                              ? included
                              : (hasSelection ? m_sourceOptions->PositionInSelection(row) : row);
        ++included;
        // A row whose entry is out of range keeps its name; if that name is empty, the source
        // column's name is used below.
        if (entry >= 0 && entry < entries) {
            SetDestField(row, QString::fromStdString(m_destOptions->FieldName(entry)));
            SetFormat(row, QString::fromStdString(m_destOptions->FieldFormat(entry)));
            // The row is read again because SetDestField and SetFormat wrote it, so the null-if
            // text is put on top of their changes instead of an older copy.
            value = MapModel().Row(row);
            value.NullIf = QString::fromStdString(m_destOptions->FieldNullIf(entry));
            MapModel().SetRow(row, value);
        }
        // A session that maps nothing converts every column under its own name: so does the
        // grid, instead of fields without a name.
        if (DestField(row).isEmpty())
            MapRow(row, SourceColumn(row).trimmed());
    }
}
