/*
 * Wraps an origin source controller (a table's or a query's) and shows the origin's sample rows in
 * a grid. The package binds the origin's package to the same form and takes the grid from
 * whichever of the two pages the form is. The controller adds the origin as a sub-controller and
 * makes the grid its waiting part. It refills the grid through TSourceDataGridMapper whenever the
 * origin reports a change or options are loaded. Each Fill clears the mapper's model and builds it
 * again, preferring a database source's sample texts over its raw values.
 */
#include "UShowDataSourceController.h"

#include "ui_UOpenQueryDlg.h"
#include "ui_UOpenTableDlg.h"

#include "UDBSourceOptions.h"
#include "UModelKind.h"
#include "USourceOptions.h"
#include "UWizardPages.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace {

// The grid shows a value as the source writes it where the source keeps that text.
const std::vector<TStringList> *sourceTexts(const TSourceOptions &options)
{
    // Texts are used only when a database source has exactly one text row per sample row;
    // otherwise Fill uses the raw rows alone.
    const auto *database = ModelKindOf<const TDBSourceOptions>(&options);
    if (database && database->SampleTexts.size() == options.SampleRows.size())
        return &database->SampleTexts;
    return nullptr;
}

} // namespace

void TShowDataSourceUIPackage::SetOrigin(std::unique_ptr<TPartUIPackage> origin)
{
    m_origin = std::move(origin);
}

void TShowDataSourceUIPackage::Bind(QWidget &form)
{
    TSourceUIPackage::Bind(form);
    // The origin package binds to the same form, so SetOrigin must come before Bind.
    m_origin->Bind(form);
    if (auto *query = qobject_cast<TOpenQueryDlg *>(&form))
        grdData = query->Controls().grdData;
    else
        grdData = PageAs<TOpenTableDlg>(form).Controls().grdData;
}

void TShowDataSourceUIPackage::SetEnvironment(TWizardEnvironment &environment)
{
    TSourceUIPackage::SetEnvironment(environment);
    m_origin->SetEnvironment(environment);
}

TSourceDataGridMapper::TSourceDataGridMapper() = default;

TSourceDataGridMapper::~TSourceDataGridMapper() = default;

void TSourceDataGridMapper::SetGrid(QTableView *grid)
{
    m_grid = grid;
    // The model is parented to the grid and freed with it; a null grid leaves no model, and Fill
    // and ShowLoading then return early.
    m_model = grid ? new QStandardItemModel(grid) : nullptr;
    if (grid)
        grid->setModel(m_model);
}

void TSourceDataGridMapper::Fill()
{
    if (!m_grid || !m_options)
        return;
    const TStringList &names = m_options->OriginColumnNames;
    const std::vector<TStringList> &rows = m_options->SampleRows;
    const std::vector<TStringList> *texts = sourceTexts(*m_options);
    const int columnCount = names.Count();
    const int rowCount = static_cast<int>(rows.size());
    m_model->clear();
    // An empty result still gets one row and one column; the blank headers set below fill them.
    m_model->setColumnCount(std::max(columnCount, 1));
    m_model->setRowCount(std::max(rowCount, 1));
    QFont font = m_grid->font();
    // Point size is -1 for a font set in pixels, so the pixel size is taken instead. Widths are
    // this size times the characters: 9 points and a 6-letter name give 54 pixels.
    const int fontSize = font.pointSize() > 0 ? font.pointSize() : font.pixelSize();
    const int defaultWidth = m_grid->horizontalHeader()->defaultSectionSize();
    // Every column is reset to the default width first, so widths from an earlier fill do not
    // carry over.
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_grid->setColumnWidth(column, defaultWidth);
    for (int column = 0; column < columnCount; ++column) {
        const QString name = QString::fromStdString(names[column]);
        m_model->setHorizontalHeaderItem(column, new QStandardItem(name));
        if (!name.isEmpty())
            m_grid->setColumnWidth(column, fontSize * int(name.size()));
    }
    if (columnCount == 0)
        m_model->setHorizontalHeaderItem(0, new QStandardItem(QString()));
    for (int row = 0; row < rowCount; ++row) {
        m_model->setVerticalHeaderItem(row, new QStandardItem(QString::number(row + 1)));
        for (int column = 0; column < columnCount; ++column) {
            QString value;
            // A non-empty source text is used for a cell when there is one; otherwise the raw
            // value is used, and a row shorter than the header leaves the cell empty.
            if (texts && column < (*texts)[row].Count() && !(*texts)[row][column].empty())
                value = QString::fromStdString((*texts)[row][column]);
            else if (column < rows[row].Count())
                value = QString::fromStdString(rows[row][column]);
            auto *item = new QStandardItem(value);
            item->setEditable(false);
            // A NULL or empty value shows nothing; a screen reader says so.
            if (value.isEmpty())
                item->setData(QCoreApplication::translate("TSourceDataGridMapper", "empty"),
                              Qt::AccessibleTextRole);
            m_model->setItem(row, column, item);
            // widen only ever grows the column, towards the widest value seen, up to
            // MaxColumnWidth.
            widen(column, value, fontSize);
        }
    }
    if (rowCount == 0)
        m_model->setVerticalHeaderItem(0, new QStandardItem(QString()));
}

void TSourceDataGridMapper::ShowLoading()
{
    if (!m_grid)
        return;
    m_model->clear();
    m_model->setColumnCount(1);
    m_model->setRowCount(1);
    m_model->setHorizontalHeaderItem(0, new QStandardItem(QString()));
    m_model->setVerticalHeaderItem(0, new QStandardItem(QString()));
    auto *item =
        new QStandardItem(QCoreApplication::translate("TSourceDataGridMapper", "Loading..."));
    item->setEditable(false);
    m_model->setItem(0, 0, item);
    m_grid->setColumnWidth(0, m_grid->horizontalHeader()->defaultSectionSize() * 2);
}

void TSourceDataGridMapper::widen(int column, const QString &value, int fontSize)
{
    const int width = m_grid->columnWidth(column);
    // A column already past the cap, such as a 30-character name at 9 points (270 pixels), is cut
    // to 200 on its first value, and that value is not measured.
    if (width > MaxColumnWidth) {
        m_grid->setColumnWidth(column, MaxColumnWidth);
        return;
    }
    // Example: at 9 points a 10-character value wants 90 pixels and widens a 54-pixel column; a
    // 40-character value wants 360 and gets 200.
    const int wanted = std::min(fontSize * int(value.size()), MaxColumnWidth);
    if (wanted > width)
        m_grid->setColumnWidth(column, wanted);
}

void TShowDataSourceController::SetOrigin(std::unique_ptr<TSourceController> origin)
{
    m_origin = std::move(origin);
    AddSubController(m_origin.get());
    // The origin's changes go through originChanged, which refills the grid before passing the
    // sender on.
    m_origin->OnChange = [this](QObject *sender) { originChanged(sender); };
}

void TShowDataSourceController::LoadOptions()
{
    // A loaded session's source read its sample rows while it loaded.
    m_mapper.Fill();
}

void TShowDataSourceController::InitUIForSubControllers()
{
    TShowDataSourceUIPackage &package = *m_package;
    // The origin is initialised with its own package, which Bind has bound to the same form.
    m_origin->Init(&package.Origin());
    if (package.grdData) {
        m_mapper.SetGrid(package.grdData);
        // The grid is the part that waits for the rows: the choice above it stays usable.
        m_origin->SetWaitingPart(package.grdData);
        // As soon as the origin starts reading, the grid drops the previous choice's rows.
        m_origin->OnRefreshing = [this] { m_mapper.ShowLoading(); };
    }
}

void TShowDataSourceController::SetModel(TDataConvertModel *model)
{
    TTypedArea::SetModel(model);
    m_origin->SetModel(model);
    // The mapper reads the options that the base SetModel has set, so it must follow that call.
    m_mapper.SetSourceOptions(m_options);
}

void TShowDataSourceController::SetSourceItem(const std::string &name)
{
    m_origin->SetSourceItem(name);
}

void TShowDataSourceController::originChanged(QObject *sender)
{
    // The grid is refilled before DoChange, so the area's own listeners are told only after the
    // new rows are in place.
    m_mapper.Fill();
    DoChange(sender);
}
