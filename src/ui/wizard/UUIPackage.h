#pragma once

#include "UExceptions.h"
#include "UObject.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class TFileNameEdit;
class TMapFieldsDlg;
class TOutputDlg;
class TSetMongoCollectionDlg;
class TSimpleSummaryDlg;
class TWizardEnvironment;

namespace Ui {
class TOutputDlg;
class TSimpleSummaryDlg;
} // namespace Ui

// "Cast Error: <declared> to <wanted>, Real type: <actual>": a package, page or model of
// another class than an area needs (see TTypedArea).
std::string CastErrorText(const std::string &declared, const std::string &wanted,
                          const std::string &actual);

// The form as the page class whose typed controls an area takes; a form of another class fails
// with the cast error.
template <typename TPage> TPage &PageAs(QWidget &form)
{
    if (auto *page = qobject_cast<TPage *>(&form))
        return *page;
    throw Exception(CastErrorText("TWizardDlg", TPage::staticMetaObject.className(),
                                  form.metaObject()->className()));
}

// The controls one area of a page needs, taken from the typed controls of the page that shows
// the area: a control renamed in a form breaks the build, not the wizard. Bind(QWidget &) is
// how the wizard binds an area whose package and page the factory chose; each package takes
// the classes of the pages it is shown on, and fails on any other.
class TUIPackage : public TObject
{
public:
    virtual void Bind(QWidget &form) { m_form = &form; }
    // The form the package was bound to; null before.
    QWidget *Form() const { return m_form; }
    virtual void SetEnvironment(TWizardEnvironment &environment) { m_environment = &environment; }
    TWizardEnvironment &Environment() const;
    bool HasEnvironment() const { return m_environment != nullptr; }

private:
    QWidget *m_form = nullptr;
    TWizardEnvironment *m_environment = nullptr;
};

// The empty package of an area a kind does not show, and the declared class of every area's
// package.
class TPartUIPackage : public TUIPackage
{
};

// The package of an area whose controls are all its page's own: it keeps the page, and the
// controller reads the page's typed Ui:: members through Controls(), so nothing copies a
// control and a control renamed in the form breaks the controller's build.
template <typename TPage> class TPageUIPackage : public TPartUIPackage
{
public:
    void Bind(QWidget &form) override { Bind(PageAs<TPage>(form)); }
    void Bind(TPage &page)
    {
        TPartUIPackage::Bind(page);
        m_page = &page;
    }
    // The bound page; the package must be bound.
    TPage &Page() const
    {
        if (!m_page)
            throw EInvalidOperation(ClassName() + " is not bound to its page");
        return *m_page;
    }
    decltype(auto) Controls() const { return Page().Controls(); }

private:
    TPage *m_page = nullptr;
};

class TNullItemMapUIPackage : public TPartUIPackage
{
};

// The source area of a single-source page; SetType is how the source is used in a set.
class TSourceUIPackage : public TPartUIPackage
{
public:
    std::string SetType = "SetType1To1";
};

// An area of the summary page: it keeps the page, and its controller reads the page's own
// typed controls, so that nothing between the form and the controller copies a control.
class TSummaryAreaUIPackage : public TPartUIPackage
{
public:
    void Bind(QWidget &form) override;
    void Bind(TSimpleSummaryDlg &page);
    // The bound page's controls; the package must be bound.
    const Ui::TSimpleSummaryDlg &Controls() const;

private:
    TSimpleSummaryDlg *m_page = nullptr;
};

// The rows to convert: all, or a part after rows to skip, and the incremental column.
class TConvertRowsSelectUIPackage : public TSummaryAreaUIPackage
{
};

// The run's settings: the errors to allow.
class TConvertMiscUIPackage : public TSummaryAreaUIPackage
{
};

// The convert page: one item's progress, the output and the row's View button, read from the
// page's own typed controls.
class TConvertExecuteUIPackage : public TPartUIPackage
{
public:
    void Bind(QWidget &form) override;
    void Bind(TOutputDlg &page);
    // The bound page's controls; the package must be bound.
    const Ui::TOutputDlg &Controls() const;
    // Given to btnView when bound; empty keeps the form's caption.
    QString ViewCaption;

private:
    TOutputDlg *m_page = nullptr;
};

// The field map of the target page, and of the "Map Fields" dialog of the item map page.
class TFieldMapUIPackage : public TPartUIPackage
{
public:
    void Bind(QWidget &form) override;
    void Bind(TSetMongoCollectionDlg &page);
    void Bind(TMapFieldsDlg &dialog);
    // Optional; neither form has one, and without it every column is mapped.
    QCheckBox *cbMapColumns = nullptr;
    QTableView *grdFields = nullptr;
    QPushButton *btnSelectAll = nullptr;
    QPushButton *btnSelectNone = nullptr;
    // Only the target page has it: maps the source table's primary key to _id.
    QPushButton *btnKeyToId = nullptr;
    // Only the target page has them: the tables embedded into each document.
    QLabel *lblEmbed = nullptr;
    QTableView *grdEmbed = nullptr;
    QPushButton *btnEmbedFields = nullptr;
    QPushButton *btnEmbedJoinByHand = nullptr;

private:
    template <typename TControls> void bindControls(QWidget &form, const TControls &controls);
};

// The packages of one convert kind: the source area, destination area, item map, field map,
// preview and execute packages its kind made (UWizardObjectFactory.cpp), and the rows select
// and misc packages every kind shows.
class TConvertUIPackage : public TUIPackage
{
public:
    TConvertUIPackage();
    ~TConvertUIPackage() override;
    void SetAreas(std::unique_ptr<TPartUIPackage> sourceArea,
                  std::unique_ptr<TPartUIPackage> destArea,
                  std::unique_ptr<TPartUIPackage> itemMap,
                  std::unique_ptr<TPartUIPackage> fieldMap,
                  std::unique_ptr<TPartUIPackage> preview,
                  std::unique_ptr<TConvertExecuteUIPackage> execute);
    void SetEnvironment(TWizardEnvironment &environment) override;

    TPartUIPackage &SourceArea() const { return *m_sourceArea; }
    TPartUIPackage &DestArea() const { return *m_destArea; }
    TPartUIPackage &ItemMap() const { return *m_itemMap; }
    TPartUIPackage &FieldMap() const { return *m_fieldMap; }
    TPartUIPackage &Preview() const { return *m_preview; }
    TConvertRowsSelectUIPackage &RowsSelect() const { return *m_rowsSelect; }
    TConvertExecuteUIPackage &Execute() const { return *m_execute; }
    TConvertMiscUIPackage &Misc() const { return *m_misc; }

private:
    std::array<TUIPackage *, 8> members() const;

    std::unique_ptr<TPartUIPackage> m_sourceArea;
    std::unique_ptr<TPartUIPackage> m_destArea;
    std::unique_ptr<TPartUIPackage> m_itemMap;
    std::unique_ptr<TPartUIPackage> m_fieldMap;
    std::unique_ptr<TPartUIPackage> m_preview;
    std::unique_ptr<TConvertRowsSelectUIPackage> m_rowsSelect;
    std::unique_ptr<TConvertExecuteUIPackage> m_execute;
    std::unique_ptr<TConvertMiscUIPackage> m_misc;
};
