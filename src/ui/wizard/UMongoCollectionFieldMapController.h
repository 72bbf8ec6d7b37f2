#pragma once

#include "UFieldMapController.h"

// The field column of a collection's field map: typed freely (every "/" becomes "_") or chosen
// from the collection's fields.
class TMongoCollectionFieldMapView : public TFieldMapView
{
public:
    TMongoCollectionFieldMapView(TWizardEnvironment &environment, TFieldMapUIPackage &package);

    QString GetDestField(int row) const override;
    void SetDestField(int row, const QString &name) override;
    // The collection's field names but "_id".
    void SetFieldList(const QStringList &fields);
    // Upsert finds the document a row replaces by its _id: while the target is filled so
    // (UpsertTarget names the collection then, and is a null text otherwise), the map is
    // refused unless a converted column goes to _id.
    bool Validate() override;
    std::function<QString()> UpsertTarget;
};

// The columns map of the one-collection target page.
class TMongoCollectionFieldMapController : public TFieldMapController
{
public:
    void InitUI() override;
    void FillSourceColumns() override;
    void FillDestFields() override;
    void SourceChanged() override;
    void DestChanged() override;
    // Maps each column to the field of its own name, or, for a column whose name is only
    // blanks, to the collection's field at its position when the counts agree.
    void AutoMap();
    // Maps the columns of the source table's primary key to "_id" (one column) or to the
    // fields of an "_id" document named after them (several), and a column mapped to "_id"
    // before to its own name.
    void MapKeyToId();

private:
    // Offers the key button where the source is a table with a primary key, naming its columns.
    void showKeyButton();
    QStringList collectionFields() const;
    TMongoCollectionFieldMapView &view() const;
};
