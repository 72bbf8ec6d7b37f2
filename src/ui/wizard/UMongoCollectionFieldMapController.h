#pragma once

#include "UFieldMapController.h"
#include "UTypedArea.h"
#include "UUIPackage.h"

#include <memory>

class TEmbedGridController;

// The columns map of the one-collection target page (and of the "Map Fields" dialog). The
// field column is typed freely (every "/" becomes "_") or chosen from the collection's fields.
class TMongoCollectionFieldMapController
    : public TTypedArea<TFieldMapController, TFieldMapUIPackage>
{
public:
    TMongoCollectionFieldMapController();
    ~TMongoCollectionFieldMapController() override;

    void InitUI() override;
    void LoadOptions() override;
    void SaveOptions() override;
    // The Embed grid is shown for a kind whose source is one table (the others keep their
    // embeddings per table); hidden otherwise.
    void OfferEmbeddings(bool offered) override;
    // The Embed grid of the target page; null in the Map Fields dialog.
    TEmbedGridController *Embeds() const { return m_embeds.get(); }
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
    // The collection's field names but "_id".
    void SetFieldList(const QStringList &fields);

protected:
    // Upsert finds the document a row replaces by its _id: while the target is filled so, the
    // map is refused unless a converted column goes to _id. The ticked embeddings must be
    // readable, each under a field of its own.
    bool ValidateControls() override;
    void IncludeChanged(int row) override;
    void DestFieldChosen(int row) override;

private:
    // Offers the key button where the source is a table with a primary key, naming its columns.
    void showKeyButton();
    QStringList collectionFields() const;
    // The collection an Upsert fills, a null text for any other load type.
    QString upsertTarget() const;
    // A tick, kind, field or field map of the Embed grid changed the source's columns: the
    // source worker reads them again, and the map keeps what it held for the columns that
    // stay; a new embedded field goes to the field of its name.
    void embeddingsChanged();

    std::unique_ptr<TEmbedGridController> m_embeds;
};
