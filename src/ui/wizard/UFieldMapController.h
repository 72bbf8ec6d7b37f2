#pragma once

#include "UDataConvertController.h"
#include "UDataConvertView.h"

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class TDestOptions;
class TFieldMapDelegate;
class TFieldMapModel;
class TFieldMapUIPackage;
class TSourceOptions;

// The field map grid: which source columns are converted, into which fields, with which
// format; Select All and Select None tick or untick every row.
class TFieldMapView : public TDataConvertView
{
public:
    TFieldMapView(TWizardEnvironment &environment, TFieldMapUIPackage &package,
                  const QStringList &headers);
    ~TFieldMapView() override;

    TFieldMapUIPackage &Package;
    TFieldMapModel &Model() const { return *m_model; }

    // A row's include box was changed by the user; a field was chosen in a row.
    std::function<void(int row)> OnIncludeChanged;
    std::function<void(int row)> OnDestFieldChosen;

    bool Validate() override;
    // Hook after the format choices are set.
    virtual void FormatsAssigned() {}
    virtual QString GetDestField(int row) const = 0;
    virtual void SetDestField(int row, const QString &name) = 0;
    virtual bool GetFlag(int) const { return false; }
    virtual void SetFlag(int, bool) {}

    int RowCount() const;
    int SelectedRow() const;
    void SelectRow(int row);
    bool Included(int row) const;
    QString SourceColumn(int row) const;
    QString Format(int row) const;
    void SetFormat(int row, const QString &format);
    QString NullIf(int row) const;
    void SelectAll();
    void SelectNone();
    // No choices: the format column is hidden and the other two take its room.
    void SetFormats(const QStringList &formats);
    void ClearRow(int row);
    void MapRow(int row, const QString &name);

private:
    void setIncludedAll(bool included);
    // Dotted fields are paths: each must make one place in one document.
    bool validatePaths(const std::vector<int> &included);

    TFieldMapModel *m_model;
    TFieldMapDelegate *m_delegate;
};

// Maps the columns of the source options onto the fields of the destination options.
class TFieldMapController : public TDataConvertController
{
public:
    void SetSourceOptions(TSourceOptions *options) { m_sourceOptions = options; }
    TSourceOptions *SourceOptions() const { return m_sourceOptions; }
    virtual void SetDestOptions(TDestOptions *options);
    TDestOptions *DestOptions() const { return m_destOptions; }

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

protected:
    TFieldMapView &FieldMapView() const;
    // The format choices the destination offers.
    QStringList Formats() const;

private:
    TSourceOptions *m_sourceOptions = nullptr;
    TDestOptions *m_destOptions = nullptr;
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
