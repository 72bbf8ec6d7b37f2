#include "UMongoCollectionFieldMapController.h"

#include "UFieldMapModel.h"
#include "UMongoCollectionDestOptions.h"
#include "USourceOptions.h"
#include "UStringUtils.h"
#include "UTableSourceOptions.h"
#include "UUIPackage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTableView>

TMongoCollectionFieldMapView::TMongoCollectionFieldMapView(TWizardEnvironment &environment,
                                                           TFieldMapUIPackage &package)
    : TFieldMapView(
          environment, package,
          {QCoreApplication::translate("TMongoCollectionFieldMapView", "Include"),
           QCoreApplication::translate("TMongoCollectionFieldMapView", "File Column"),
           QCoreApplication::translate("TMongoCollectionFieldMapView", "Collection Field"),
           QCoreApplication::translate("TMongoCollectionFieldMapView", "Date/Number Format"),
           QCoreApplication::translate("TMongoCollectionFieldMapView", "NULLIF")})
{}

QString TMongoCollectionFieldMapView::GetDestField(int row) const
{
    return Model().Row(row).DestField;
}

void TMongoCollectionFieldMapView::SetDestField(int row, const QString &name)
{
    TFieldMapRow value = Model().Row(row);
    value.DestField = name;
    Model().SetRow(row, value);
}

void TMongoCollectionFieldMapView::SetFieldList(const QStringList &fields)
{
    QStringList choices = fields;
    choices.removeAll("_id");
    Model().DestChoices = choices;
}

bool TMongoCollectionFieldMapView::Validate()
{
    if (!TFieldMapView::Validate())
        return false;
    const QString collection = UpsertTarget ? UpsertTarget() : QString();
    if (collection.isNull())
        return true;
    // Without a map the columns keep their names.
    const bool mapped = !Package.cbMapColumns || Package.cbMapColumns->isChecked();
    for (int row = 0; row < RowCount(); ++row) {
        QString field =
            mapped ? (Included(row) ? GetDestField(row) : QString()) : SourceColumn(row);
        if (field.trimmed().replace('/', '_') == "_id")
            return true;
    }
    return Reject(Package.grdFields,
                  QCoreApplication::translate(
                      "TMongoCollectionFieldMapView",
                      "Load Type Upsert replaces each document by its _id, but no column of the "
                      "collection %1 goes to the field _id. Map a column to _id, or choose "
                      "another Load Type.")
                      .arg(collection));
}

void TMongoCollectionFieldMapController::InitUI()
{
    auto &package =
        CastOrFail<TFieldMapUIPackage>(UIPackage(), "TPartUIPackage", "TFieldMapUIPackage");
    auto view = std::make_unique<TMongoCollectionFieldMapView>(Environment(), package);
    view->SetFormats(Formats());
    view->OnIncludeChanged = [this](int) { ViewChanged(nullptr); };
    view->UpsertTarget = [this] {
        const auto *dest = dynamic_cast<const TMongoCollectionDestOptions *>(DestOptions());
        if (!dest || LowerCase(dest->LoadType) != "upsert")
            return QString();
        return QString::fromStdString(dest->Collection);
    };
    view->OnDestFieldChosen = [this](int row) {
        SetDetectedFormat(this->view().SourceColumn(row), row);
        ViewChanged(nullptr);
    };
    SetView(std::move(view));
    if (QPushButton *button = package.btnKeyToId) {
        button->hide();
        QObject::connect(button, &QPushButton::clicked, button, [this] {
            MapKeyToId();
            ViewChanged(nullptr);
        });
    }
}

void TMongoCollectionFieldMapController::showKeyButton()
{
    QPushButton *button = view().Package.btnKeyToId;
    if (!button)
        return;
    const TStringList &keys = SourceOptions()->KeyColumnNames;
    const bool table = dynamic_cast<const TTableSourceOptions *>(SourceOptions()) != nullptr;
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
    TMongoCollectionFieldMapView &map = view();
    const TStringList &keys = SourceOptions()->KeyColumnNames;
    if (keys.IsEmpty())
        return;
    for (int row = 0; row < map.RowCount(); ++row) {
        const QString column = map.SourceColumn(row);
        const int key = keys.IndexOf(column.toStdString());
        QString field;
        if (key >= 0)
            field = keys.Count() == 1 ? QStringLiteral("_id") : "_id." + column;
        else if (map.GetDestField(row) == "_id" || map.GetDestField(row).startsWith("_id."))
            field = column.trimmed();
        else
            continue;
        TFieldMapRow value = map.Model().Row(row);
        value.Include = true;
        map.Model().SetRow(row, value);
        map.MapRow(row, field);
    }
}

TMongoCollectionFieldMapView &TMongoCollectionFieldMapController::view() const
{
    return static_cast<TMongoCollectionFieldMapView &>(FieldMapView());
}

QStringList TMongoCollectionFieldMapController::collectionFields() const
{
    QStringList fields;
    if (const auto *dest = dynamic_cast<const TMongoCollectionDestOptions *>(DestOptions()))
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
        row.NullIf = "NULL";
        rows.push_back(row);
    }
    view().Model().SetRows(std::move(rows));
}

void TMongoCollectionFieldMapController::FillDestFields()
{
    view().SetFieldList(collectionFields());
}

void TMongoCollectionFieldMapController::AutoMap()
{
    TMongoCollectionFieldMapView &map = view();
    const int rows = map.RowCount();
    if (rows == 0 || SourceOptions()->OriginColumnCount() < rows)
        return;
    const QStringList fields = collectionFields();
    for (int row = 0; row < rows; ++row) {
        map.ClearRow(row);
        map.MapRow(row, map.SourceColumn(row).trimmed());
        if (map.GetDestField(row).isEmpty() && fields.size() == rows)
            map.SetDestField(row, fields[row]);
        if (!map.GetDestField(row).isEmpty())
            SetDetectedFormat(map.SourceColumn(row), row);
    }
}

void TMongoCollectionFieldMapController::SourceChanged()
{
    FillSourceColumns();
    AutoMap();
    ViewChanged(nullptr);
}

void TMongoCollectionFieldMapController::DestChanged()
{
    FillSourceColumns();
    FillDestFields();
    AutoMap();
    ViewChanged(nullptr);
}
