#pragma once

#include "UDataConvertController.h"
#include "UModelKind.h"

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class TDestOptions;
class TFieldMapDelegate;
class TFieldMapModel;
class TFieldMapUIPackage;
class TSourceOptions;

// Maps the columns of the source options onto the fields of the destination options in the
// field map grid: which source columns are converted, into which fields, with which format;
// Select All and Select None tick or untick every row.
class TFieldMapController : public TDataConvertController
{
public:
    void SetSourceOptions(TSourceOptions *options) { m_sourceOptions = options; }
    TSourceOptions *SourceOptions() const { return m_sourceOptions; }
    virtual void SetDestOptions(TDestOptions *options);
    TDestOptions *DestOptions() const { return m_destOptions; }
    // The options as the kinds a map works with (a table, a MongoDB collection); null for
    // another kind or none.
    template <typename TSource> TSource *SourceAs() const
    {
        return ModelKindOf<TSource>(m_sourceOptions);
    }
    template <typename TTarget> TTarget *DestAs() const
    {
        return ModelKindOf<TTarget>(m_destOptions);
    }

    // Whether the map offers embedding other tables' rows (a single table's target page);
    // a map without embeddings ignores it.
    virtual void OfferEmbeddings(bool offered) { (void)offered; }
    // The date or number format the column's sample values fit, or empty.
    virtual QString DetectFormat(const QString &columnName, int row);
    virtual void FillSourceColumns() = 0;
    virtual void FillDestFields() = 0;
    virtual void SourceChanged() = 0;
    virtual void DestChanged() = 0;

    void SetDetectedFormat(const QString &columnName, int row);
    void SaveOptions() override;
    void LoadOptions() override;
    // The grid as a field map text, the form a session keeps per table
    // ("include;column;field;format;flag" entries joined by "|"), and back.
    std::string MapToText();
    void MapFromText(const std::string &text);
    // The checks of the grid alone, as Next or a dialog's OK asks them.
    bool ValidateMap() { return ValidateControls(); }

    // The grid's rows; valid once the controls are bound.
    TFieldMapModel &MapModel() const { return *m_model; }
    int RowCount() const;
    int SelectedRow() const;
    void SelectRow(int row);
    bool Included(int row) const;
    QString SourceColumn(int row) const;
    QString DestField(int row) const;
    void SetDestField(int row, const QString &name);
    QString Format(int row) const;
    void SetFormat(int row, const QString &format);
    QString NullIf(int row) const;
    // The flag of a mapped field; no destination here has one.
    bool Flag(int) const { return false; }
    void SelectAll();
    void SelectNone();
    // No choices: the format column is hidden and the other two take its room.
    void SetFormats(const QStringList &formats);
    void ClearRow(int row);
    void MapRow(int row, const QString &name);

protected:
    // Binds the grid of the package, with the column titles given.
    void BindGrid(TFieldMapUIPackage &package, const QStringList &headers);
    TFieldMapUIPackage &Package() const { return *m_package; }
    bool ValidateControls() override;
    // A row's include box was changed by the user; a field was chosen in a row.
    virtual void IncludeChanged(int) {}
    virtual void DestFieldChosen(int) {}
    // The format choices the destination offers.
    QStringList Formats() const;

private:
    void setIncludedAll(bool included);
    // Dotted fields are paths: each must make one place in one document.
    bool validatePaths(const std::vector<int> &included);

    TSourceOptions *m_sourceOptions = nullptr;
    TDestOptions *m_destOptions = nullptr;
    TFieldMapUIPackage *m_package = nullptr;
    TFieldMapModel *m_model = nullptr;
    TFieldMapDelegate *m_delegate = nullptr;
};

// The field map of a kind whose target page maps no fields (the tables-to-collections kind
// maps them per table on the item map page): every operation does nothing.
class TNullFieldMapController : public TFieldMapController
{
public:
    void FillSourceColumns() override {}
    void FillDestFields() override {}
    void SourceChanged() override {}
    void DestChanged() override {}
    void SetDestOptions(TDestOptions *) override {}
    QString DetectFormat(const QString &, int) override { return QString(); }
    void SaveOptions() override {}
    void LoadOptions() override {}
};
