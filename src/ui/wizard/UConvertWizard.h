#pragma once

#include "UStringList.h"

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QWidget;
class TConvertDlg;
class TConvertWizardWindow;
class TConvertSession;
class TConvertSessionControllers;
class TConvertTypeOptions;
class TConvertUIPackage;
class TSummaryDlg;
class TWizardDlg;
class TWizardEnvironment;
class TWizardObjectFactory;

// The interactive way to build and run a convert session: one window whose pages (source,
// target, summary, convert) are shown one at a time; Next checks the page it leaves. The
// wizard owns the window and its pages, the session, the packages and the session's
// controllers. Server work is asked of the workers (see TWizardEnvironment): the window
// takes no input until it has been answered.
class TConvertWizard
{
public:
    TConvertWizard(TWizardEnvironment &environment,
                   std::unique_ptr<TConvertTypeOptions> convertType, QWidget *parent);
    virtual ~TConvertWizard();
    TConvertWizard(const TConvertWizard &) = delete;
    TConvertWizard &operator=(const TConvertWizard &) = delete;

    // Makes the pages and the packages, and asks the workers for the session and what the
    // pages list (the source's schemas and tables, the target's collections); the window is
    // busy until they have answered.
    void Build();

    // Shows the first page as a modal window and returns once the wizard is closed.
    void ShowFirstPage();
    // Loads the session file into every page and shows the summary page, modally; returns once
    // the wizard is closed. Fails with "Can not load session" when a page cannot take the file
    // (the window then closes by itself).
    void LoadSessionFile(const std::string &fileName);
    // The same two without waiting: the window is shown and the call returns. A session file
    // that cannot be loaded is shown as an error and closes the wizard.
    void OpenFirstPage();
    void OpenSessionFile(const std::string &fileName);
    bool IsOpen() const;
    // Server work of the wizard is asked and not answered yet.
    bool IsBusy() const;
    TConvertWizardWindow &Window() const { return *m_window; }

    TConvertTypeOptions &ConvertType() const { return *m_convertType; }
    TConvertSession &Session() const { return *m_session; }
    TConvertUIPackage &UIPackage() const { return *m_package; }
    TConvertSessionControllers &Controllers() const { return *m_controllers; }
    const TStringList &Steps() const { return m_steps; }
    const std::vector<std::unique_ptr<TWizardDlg>> &Dialogs() const { return m_dialogs; }
    TWizardDlg *DestDialog() const { return m_destDialog; }
    TSummaryDlg *SummaryDialog() const { return m_summaryDialog; }
    TConvertDlg *ConvertDialog() const { return m_convertDialog; }
    // The page shown now, or null.
    TWizardDlg *CurrentPage() const;

protected:
    virtual void CreateSourceDialogs() = 0;
    virtual void CreateMiddleDialogs() = 0;
    virtual void FillSteps() = 0;
    virtual void BindUIPackages() = 0;
    virtual void AdjustSession() {}
    virtual void AdjustUIPackage() {}
    virtual void DestNext(TWizardDlg &page) = 0;
    virtual void ShowLoadedSession();

    TWizardDlg &AddDialog(std::unique_ptr<TWizardDlg> page);
    // The source set page of the set kinds (no Back: it is the first page).
    TWizardDlg &AddSourceSetDialog();
    // The destination page's Next: its checks, then the field map reaches the session.
    bool AcceptDest();
    void ShowSummaryPage(TWizardDlg &from);
    // Shows the page in the wizard's window in place of the one left.
    void ShowPage(TWizardDlg &page, TWizardDlg *from);
    TWizardEnvironment &Environment() const { return m_environment; }
    TWizardObjectFactory &ObjectFactory() const { return *m_objectFactory; }
    // The steps as names and comments (marked for translators in the context
    // "TConvertWizard"), kept as name=comment lines.
    void SetSteps(std::initializer_list<std::pair<const char *, const char *>> steps);
    // The source area to the first page, the destination area and the field map to the target
    // page, the rows, misc and preview packages to the summary, the execute package to the
    // convert page.
    void BindPagePackages(TWizardDlg &sourcePage);

private:
    void openSessionFile(const std::string &fileName,
                         std::function<void(std::exception_ptr error)> failed);
    void sourceSetNext(TWizardDlg &page);
    // Saves the pages' choices into the session; false, with the error shown, where a page
    // holds one the session cannot take.
    bool saveFromPages(TWizardDlg &page);
    void startConvert(TWizardDlg &page);
    // resume: continue after the last row the server answered for in the last run.
    void runConvert(bool resume = false);
    void goBack(TWizardDlg &page);
    void closeAllPages(TWizardDlg &page);
    bool canClose(TWizardDlg &page);

    TWizardEnvironment &m_environment;
    QWidget *m_parent;
    std::unique_ptr<TConvertTypeOptions> m_convertType;
    std::unique_ptr<TWizardObjectFactory> m_objectFactory;
    // Before the pages: they are the window's children and leave it first.
    std::unique_ptr<TConvertWizardWindow> m_window;
    std::vector<std::unique_ptr<TWizardDlg>> m_dialogs;
    TWizardDlg *m_destDialog = nullptr;
    TSummaryDlg *m_summaryDialog = nullptr;
    TConvertDlg *m_convertDialog = nullptr;
    std::unique_ptr<TConvertUIPackage> m_package;
    std::unique_ptr<TConvertSession> m_session;
    std::unique_ptr<TConvertSessionControllers> m_controllers;
    TStringList m_steps;
    bool m_open = false;
    // Closes the window without the questions of closing (a session that failed to load).
    bool m_forceClose = false;
};

// The wizard of the single-source kinds: table to collection, query to collection.
class T1To1Wizard : public TConvertWizard
{
public:
    using TConvertWizard::TConvertWizard;
    TWizardDlg *SourceDialog() const { return m_sourceDialog; }

protected:
    void CreateSourceDialogs() override;
    void CreateMiddleDialogs() override {}
    void FillSteps() override;
    void BindUIPackages() override;
    void DestNext(TWizardDlg &page) override;

private:
    void sourceNext(TWizardDlg &page);
    // A query is checked on the server before the next page: a wrong one keeps its page.
    void checkQuery(TWizardDlg &page);

    TWizardDlg *m_sourceDialog = nullptr;
};

// Several similar tables into one collection: the destination is shared by every table.
class TNTo1Wizard : public TConvertWizard
{
public:
    using TConvertWizard::TConvertWizard;
    TWizardDlg *SourceSetDialog() const { return m_sourceSetDialog; }

protected:
    void CreateSourceDialogs() override;
    void CreateMiddleDialogs() override {}
    void FillSteps() override;
    void BindUIPackages() override;
    void AdjustSession() override;
    void DestNext(TWizardDlg &page) override;

private:
    TWizardDlg *m_sourceSetDialog = nullptr;
};

// Several tables into as many collections, paired on the item map page.
class TNToNWizard : public TConvertWizard
{
public:
    using TConvertWizard::TConvertWizard;
    TWizardDlg *SourceSetDialog() const { return m_sourceSetDialog; }
    TWizardDlg *ItemMapDialog() const { return m_itemMapDialog; }

protected:
    void CreateSourceDialogs() override;
    void CreateMiddleDialogs() override;
    void FillSteps() override;
    void BindUIPackages() override;
    void AdjustUIPackage() override;
    void DestNext(TWizardDlg &page) override;

private:
    void itemMapNext(TWizardDlg &page);

    TWizardDlg *m_sourceSetDialog = nullptr;
    TWizardDlg *m_itemMapDialog = nullptr;
};

// The wizard of a convert kind ("TableToMongoCollection", ...), built.
std::unique_ptr<TConvertWizard> CreateConvertWizard(TWizardEnvironment &environment,
                                                    const std::string &convertType,
                                                    QWidget *parent);
