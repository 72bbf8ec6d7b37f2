#pragma once

#include "UWizardDlg.h"

#include <memory>

namespace Ui {
class TOpenTableDlg;
class TOpenQueryDlg;
class TSetMongoCollectionDlg;
class TSimpleSummaryDlg;
class TOutputDlg;
class TSelectSourceDBSchemaDlg;
class TDestMongoCollectionListDlg;
class TItemMapDlg;
class TOutputAllDlg;
} // namespace Ui

// The page forms of the wizards. Each hands its typed controls to the packages that the
// controllers work with, so that a control renamed in a form no longer builds; the forms
// themselves hold no logic beyond their buttons.

// The source page of a table: schema, table and its first rows.
class TOpenTableDlg : public TWizardDlg
{
    Q_OBJECT
public:
    explicit TOpenTableDlg(QWidget *parent = nullptr);
    ~TOpenTableDlg() override;

    const Ui::TOpenTableDlg &Controls() const;

private:
    std::unique_ptr<Ui::TOpenTableDlg> m_ui;
};

// The source page of a query: the query and the first rows it gives.
class TOpenQueryDlg : public TWizardDlg
{
    Q_OBJECT
public:
    explicit TOpenQueryDlg(QWidget *parent = nullptr);
    ~TOpenQueryDlg() override;

    const Ui::TOpenQueryDlg &Controls() const;

private:
    std::unique_ptr<Ui::TOpenQueryDlg> m_ui;
};

// The target page of the one-collection kinds: collection, load type, value kinds and the
// columns map.
class TSetMongoCollectionDlg : public TWizardDlg
{
    Q_OBJECT
public:
    explicit TSetMongoCollectionDlg(QWidget *parent = nullptr);
    ~TSetMongoCollectionDlg() override;

    const Ui::TSetMongoCollectionDlg &Controls() const;

private:
    std::unique_ptr<Ui::TSetMongoCollectionDlg> m_ui;
};

// The summary page: what converts into what, which rows, the error allowance and the log.
class TSimpleSummaryDlg : public TSummaryDlg
{
    Q_OBJECT
public:
    explicit TSimpleSummaryDlg(QWidget *parent = nullptr);
    ~TSimpleSummaryDlg() override;

    const Ui::TSimpleSummaryDlg &Controls() const;

    void ShowSummary(TConvertSession &session) override;

private:
    std::unique_ptr<Ui::TSimpleSummaryDlg> m_ui;
};

// The convert page of the single-source kinds: one item's progress and the run's lines.
class TOutputDlg : public TConvertDlg
{
    Q_OBJECT
public:
    explicit TOutputDlg(QWidget *parent = nullptr);
    ~TOutputDlg() override;

    const Ui::TOutputDlg &Controls() const;

    void BeforeConvert() override;
    void AfterConvert() override;
    void SetViewAvailable(bool available) override;
    void ShowStopped() override;
    void SetResumeAvailable(bool available) override;

protected:
    // Puts the widget above the item's progress.
    void InsertAboveProgress(QWidget *widget);

private:
    void setRunning(bool running);

    std::unique_ptr<Ui::TOutputDlg> m_ui;
    bool m_viewAvailable = true;
};

// The source set page of the table sets: a schema and its tables, each ticked or not.
class TSelectSourceDBSchemaDlg : public TWizardDlg
{
    Q_OBJECT
public:
    explicit TSelectSourceDBSchemaDlg(QWidget *parent = nullptr);
    ~TSelectSourceDBSchemaDlg() override;

    const Ui::TSelectSourceDBSchemaDlg &Controls() const;

private:
    std::unique_ptr<Ui::TSelectSourceDBSchemaDlg> m_ui;
};

// The target set page of the tables-to-collections kind: the existing collections and how
// they are loaded.
class TDestMongoCollectionListDlg : public TWizardDlg
{
    Q_OBJECT
public:
    explicit TDestMongoCollectionListDlg(QWidget *parent = nullptr);
    ~TDestMongoCollectionListDlg() override;

    const Ui::TDestMongoCollectionListDlg &Controls() const;

private:
    std::unique_ptr<Ui::TDestMongoCollectionListDlg> m_ui;
};

// The item map page: the collection of each table and its fields.
class TItemMapDlg : public TWizardDlg
{
    Q_OBJECT
public:
    explicit TItemMapDlg(QWidget *parent = nullptr);
    ~TItemMapDlg() override;

    const Ui::TItemMapDlg &Controls() const;

private:
    std::unique_ptr<Ui::TItemMapDlg> m_ui;
};

// The convert page of the set kinds: the batch's progress line above the current item's.
class TOutputAllDlg : public TOutputDlg
{
    Q_OBJECT
public:
    explicit TOutputAllDlg(QWidget *parent = nullptr);
    ~TOutputAllDlg() override;

    const Ui::TOutputAllDlg &BatchControls() const;

private:
    std::unique_ptr<Ui::TOutputAllDlg> m_batchUi;
};
