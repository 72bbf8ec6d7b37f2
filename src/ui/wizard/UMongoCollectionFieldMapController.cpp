/*
 * Controls the column map of a collection target, whose rows hold a source column, an include
 * tick, a destination field, a format and a NULLIF text. FillSourceColumns rebuilds the rows from
 * the source's origin columns, FillDestFields offers the collection's fields without "_id", and
 * AutoMap matches them by name or position. SourceChanged and DestChanged run these steps in order
 * and then ViewChanged. The key button and the Embed grid exist only when the package has them, so
 * every use checks for them. ValidateControls checks the embeddings first, then the base map, then
 * that an Upsert has a column going to _id.
 */
#include "UMongoCollectionFieldMapController.h"

#include "UEmbedGridController.h"
#include "UFieldMapModel.h"
#include "UMongoCollectionDestOptions.h"
#include "USourceOptions.h"
#include "UStringUtils.h"
#include "UTableSourceOptions.h"
#include "UUIPackage.h"
#include "UWizardEnvironment.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTableView>

#include <map>

TMongoCollectionFieldMapController::TMongoCollectionFieldMapController() = default;

TMongoCollectionFieldMapController::~TMongoCollectionFieldMapController() = default;

// The texts keep the translation context of the class that first showed them.
void TMongoCollectionFieldMapController::InitUI()
{
    TFieldMapUIPackage &package = *m_package;
    BindGrid(package,
             {QCoreApplication::translate("TMongoCollectionFieldMapView", "Include"),
              QCoreApplication::translate("TMongoCollectionFieldMapView", "File Column"),
              QCoreApplication::translate("TMongoCollectionFieldMapView", "Collection Field"),
              QCoreApplication::translate("TMongoCollectionFieldMapView", "Date/Number Format"),
              QCoreApplication::translate("TMongoCollectionFieldMapView", "NULLIF")});
    SetFormats(Formats());
    // The button starts hidden, and showKeyButton reveals it. A click runs MapKeyToId and
    // ViewChanged inside UserEdit.
    if (QPushButton *button = package.btnKeyToId) {
        button->hide();
        QObject::connect(button, &QPushButton::clicked, button, [this] {
            UserEdit([this] {
                MapKeyToId();
                ViewChanged(nullptr);
            });
        });
    }
    // Without grdEmbed, m_embeds stays null.
    if (package.grdEmbed) {
        m_embeds = std::make_unique<TEmbedGridController>(
            Environment(),
            TEmbedGridController::TControls{package.lblEmbed, package.grdEmbed,
                                            package.btnEmbedFields, package.btnEmbedJoinByHand});
        // The grid has no source until OfferEmbeddings gives it one.
        m_embeds->SetSource(nullptr);
        m_embeds->OnChanged = [this] { embeddingsChanged(); };
    }
}

void TMongoCollectionFieldMapController::OfferEmbeddings(bool offered)
{
    // SourceAs yields null for a source that is not a table, so such a source offers nothing even
    // when offered is true.
    if (m_embeds)
        m_embeds->SetSource(offered ? SourceAs<TTableSourceOptions>() : nullptr);
}

void TMongoCollectionFieldMapController::LoadOptions()
{
    TFieldMapController::LoadOptions();
    if (m_embeds)
        m_embeds->Refresh();
}

void TMongoCollectionFieldMapController::SaveOptions()
{
    // The embeddings are saved before the base map's options.
    if (m_embeds)
        m_embeds->Save();
    TFieldMapController::SaveOptions();
}

void TMongoCollectionFieldMapController::embeddingsChanged()
{
    // Keyed by source column text. When two rows share a name, the later row wins.
    std::map<QString, TFieldMapRow> earlier;
    for (const TFieldMapRow &row : MapModel().Rows())
        earlier[row.SourceColumn] = row;
    TSourceOptions *source = SourceOptions();
    // The source worker re-runs Prepare to produce the new column list. The completion rebuilds
    // the rows, restores each surviving column's earlier row, and maps each new column to its own
    // trimmed name.
    Environment().Ask(
        Package().grdFields->window(), Environment().SourceWorker, [source] { source->Prepare(); },
        [this, earlier] {
            TFillingControls filling(*this);
            FillSourceColumns();
            for (int row = 0; row < RowCount(); ++row) {
                const auto found = earlier.find(SourceColumn(row));
                if (found != earlier.end())
                    MapModel().SetRow(row, found->second);
                else
                    MapRow(row, SourceColumn(row).trimmed());
            }
        });
    Environment().Then([this] { ViewChanged(nullptr); });
}

void TMongoCollectionFieldMapController::IncludeChanged(int)
{
    ViewChanged(nullptr);
}

void TMongoCollectionFieldMapController::DestFieldChosen(int row)
{
    SetDetectedFormat(SourceColumn(row), row);
    ViewChanged(nullptr);
}

void TMongoCollectionFieldMapController::SetFieldList(const QStringList &fields)
{
    QStringList choices = fields;
    // Removes every exact "_id" entry.
    choices.removeAll("_id");
    MapModel().DestChoices = choices;
}

QString TMongoCollectionFieldMapController::upsertTarget() const
{
    const auto *dest = DestAs<const TMongoCollectionDestOptions>();
    // The comparison ignores case, so "UPSERT" counts. A missing destination or any other load
    // type gives a null text.
    if (!dest || LowerCase(dest->LoadType) != "upsert")
        return QString();
    return QString::fromStdString(dest->Collection);
}

bool TMongoCollectionFieldMapController::ValidateControls()
{
    // An embedded field is a row of the map too: its own message comes before the map's.
    if (m_embeds) {
        // The preview lists the embedded fields after the table's own columns.
        const auto *table = SourceAs<const TTableSourceOptions>();
        TStringList own;
        if (table) {
            // The embedded fields come last, e.g. 7 origin columns with 2 embeddings leaves the
            // first 5 as the table's own.
            const int count = table->OriginColumnNames.Count() - table->Embeddings.Count();
            for (int column = 0; column < count; ++column)
                own.Add(table->OriginColumnNames[column]);
        }
        const QString problem = m_embeds->Problem(own);
        if (!problem.isEmpty())
            return Reject(&m_embeds->Grid(), problem);
    }
    if (!TFieldMapController::ValidateControls())
        return false;
    const QString collection = upsertTarget();
    if (collection.isNull())
        return true;
    // Without a map the columns keep their names.
    const bool mapped = !Package().cbMapColumns || Package().cbMapColumns->isChecked();
    for (int row = 0; row < RowCount(); ++row) {
        // When mapped, an excluded row contributes no field. When unmapped, the source column name
        // is used.
        QString field = mapped ? (Included(row) ? DestField(row) : QString()) : SourceColumn(row);
        // Trimmed and with "/" turned to "_", so " _id " and "/id" both count as _id. The first
        // hit accepts the map.
        if (field.trimmed().replace('/', '_') == "_id")
            return true;
    }
    return Reject(Package().grdFields,
                  QCoreApplication::translate(
                      "TMongoCollectionFieldMapView",
                      "Load Type Upsert replaces each document by its _id, but no column of the "
                      "collection %1 goes to the field _id. Map a column to _id, or choose "
                      "another Load Type.")
                      .arg(collection));
}

void TMongoCollectionFieldMapController::showKeyButton()
{
    QPushButton *button = Package().btnKeyToId;
    if (!button)
        return;
    const TStringList &keys = SourceOptions()->KeyColumnNames;
    const bool table = SourceAs<const TTableSourceOptions>() != nullptr;
    // Shown only for a table source that has key columns.
    button->setVisible(table && !keys.IsEmpty());
    if (!table || keys.IsEmpty())
        return;
    QStringList names;
    for (const std::string &key : keys)
        names.append(QString::fromStdString(key));
    button->setText(
        QCoreApplication::translate("TMongoCollectionFieldMapController", "Key: %1 → _id")
            .arg(names.join(", ")));
}

void TMongoCollectionFieldMapController::MapKeyToId()
{
    // Nothing changes when the source has no key.
    const TStringList &keys = SourceOptions()->KeyColumnNames;
    if (keys.IsEmpty())
        return;
    for (int row = 0; row < RowCount(); ++row) {
        const QString column = SourceColumn(row);
        // Looks up the untrimmed column text.
        const int key = keys.IndexOf(column.toStdString());
        QString field;
        if (key >= 0)
            field = keys.Count() == 1 ? QStringLiteral("_id") : "_id." + column;
        else if (DestField(row) == "_id" || DestField(row).startsWith("_id."))
            field = column.trimmed();
        else
            continue;
        TFieldMapRow value = MapModel().Row(row);
        // Each row that is remapped is also ticked.
        value.Include = true;
        MapModel().SetRow(row, value);
        MapRow(row, field);
    }
}

QStringList TMongoCollectionFieldMapController::collectionFields() const
{
    QStringList fields;
    // Gives an empty list when there is no collection destination.
    if (const auto *dest = DestAs<const TMongoCollectionDestOptions>())
        for (const std::string &field : dest->FieldNames)
            if (field != "_id")
                fields.append(QString::fromStdString(field));
    return fields;
}

void TMongoCollectionFieldMapController::FillSourceColumns()
{
    showKeyButton();
    std::vector<TFieldMapRow> rows;
    for (const std::string &column : SourceOptions()->OriginColumnNames) {
        TFieldMapRow row;
        row.SourceColumn = QString::fromStdString(column);
        // Every new row starts with "NULL" as its NULLIF text.
        row.NullIf = "NULL";
        rows.push_back(row);
    }
    MapModel().SetRows(std::move(rows));
}

void TMongoCollectionFieldMapController::FillDestFields()
{
    SetFieldList(collectionFields());
}

void TMongoCollectionFieldMapController::AutoMap()
{
    const int rows = RowCount();
    // Gives up when there are no rows or the source has fewer origin columns than rows.
    if (rows == 0 || SourceOptions()->OriginColumnCount() < rows)
        return;
    const QStringList fields = collectionFields();
    for (int row = 0; row < rows; ++row) {
        ClearRow(row);
        MapRow(row, SourceColumn(row).trimmed());
        // With 3 rows and fields {a, b, c}, a row 1 left unmapped by name takes "b". The
        // positional fallback applies only when the counts are equal.
        if (DestField(row).isEmpty() && fields.size() == rows)
            SetDestField(row, fields[row]);
        // A format is detected only for rows that got a field.
        if (!DestField(row).isEmpty())
            SetDetectedFormat(SourceColumn(row), row);
    }
}

void TMongoCollectionFieldMapController::SourceChanged()
{
    FillSourceColumns();
    AutoMap();
    ViewChanged(nullptr);
    // The grid refresh comes after the map is rebuilt and the view updated.
    if (m_embeds)
        m_embeds->Refresh();
}

void TMongoCollectionFieldMapController::DestChanged()
{
    FillSourceColumns();
    // The collection's fields are refreshed between rebuilding the rows and AutoMap, so AutoMap
    // reads the new field list.
    FillDestFields();
    AutoMap();
    ViewChanged(nullptr);
}
