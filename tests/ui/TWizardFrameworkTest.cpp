/*
 * Exercises the wizard framework without a server: packages binding to page widgets, controllers
 * refusing packages and models of the wrong class, loading, saving and validating through
 * sub-controllers, the sample grid's column widths, and the environment's queue of worker requests
 * and held edits. TOfflineWizard builds an environment from a UI test context, its session manager
 * and the program's session factory. TRowsForm shows the row-choice summary page and finds its
 * controls by object name. TScriptedController lets each test decide what loading, saving and
 * validating do. Failures are compared by message text through failureOf, so any change to a cast
 * or session error message shows up here.
 */
#include "UConvertMiscOptions.h"
#include "UConvertRowsSelectController.h"
#include "UConvertRowsSelectOptions.h"
#include "UDBToMongoSessionObjectFactory.h"
#include "UDataConvertController.h"
#include "UFieldsMapper.h"
#include "ULog.h"
#include "UMongoWire.h"
#include "UQuerySourceOptions.h"
#include "USessionManager.h"
#include "UShowDataSourceController.h"
#include "UUIPackage.h"
#include "UWizardEnvironment.h"
#include "UWizardPages.h"
#include "UiTestSupport.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace {

// What a wizard part needs without a server: the window's context, a session manager and the
// program's session factory.
struct TOfflineWizard
{
    TUiTestContext Ui;
    TSessionManager Sessions;
    TDBToMongoSessionObjectFactory Factory;
    // Declared last because it is initialized from references to the members above. Members are
    // built in declaration order, so moving it higher would bind it to objects not yet
    // constructed.
    TWizardEnvironment Environment{Ui.Dialogs,
                                   Ui.Context->SourceWorker,
                                   Ui.Context->TargetWorker,
                                   Sessions,
                                   Factory,
                                   Ui.Source,
                                   Ui.Target,
                                   Ui.WindowState};
};

// The summary page with the controls of the row choice.
struct TRowsForm
{
    // Shown at construction so the isVisible checks on its controls mean something, since a child
    // of a hidden window always reports itself invisible.
    TRowsForm() { Form.show(); }

    TSimpleSummaryDlg Form;
    // Looked up by object name once Form exists, because members initialize in declaration order.
    // A page whose control carries another name leaves the pointer null.
    QComboBox *Rows = Form.findChild<QComboBox *>("cbbConvertRows");
    QSpinBox *Count = Form.findChild<QSpinBox *>("edtConvertRows");
    QSpinBox *Skip = Form.findChild<QSpinBox *>("edtSkipRows");
    QLabel *SkipLabel = Form.findChild<QLabel *>("lblSkipRows");
};

// Returns the what() text of a std::exception thrown by the action, or "no failure" when none is
// thrown, so EXPECT_EQ prints the actual failure on a mismatch. Exceptions not derived from
// std::exception pass through.
std::string failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    return "no failure";
}

// The rows options counting how often the model is refreshed.
class TCountingRowsOptions : public TConvertRowsSelectOptions
{
public:
    // Only counts calls, so a test can see exactly when the controller refreshes the model.
    void Prepare() override { ++Prepared; }
    int Prepared = 0;
};

// A controller whose steps the test decides.
class TScriptedController : public TDataConvertController
{
public:
    // Each hook is optional. An empty hook makes its step do nothing, and validation then passes,
    // so a test sets only the steps it scripts.
    std::function<void()> Load;
    std::function<void()> Save;
    std::function<bool()> Valid;
    void LoadOptions() override
    {
        if (Load)
            Load();
    }
    void SaveOptions() override
    {
        if (Save)
            Save();
    }
    bool ValidateOptions() override { return Valid ? Valid() : true; }
    // Passes the sub's address, so every test declares its subs in the same scope as the parent.
    void Adopt(TDataConvertController &sub) { AddSubController(&sub); }
};

} // namespace

// The wizard binds a package to a page it knows only as a widget: the package takes the
// typed controls of the page classes that show its area, and refuses any other.
TEST(TWizardFramework, PackagesTakeTheControlsOfThePagesThatShowThem)
{
    TRowsForm rows;
    // Binding through a QWidget reference, as the wizard does, leaves the package to find the
    // page's real class at run time.
    TConvertRowsSelectUIPackage package;
    package.Bind(static_cast<QWidget &>(rows.Form));
    EXPECT_EQ(package.Form(), &rows.Form);
    // The controller reads the page's own controls through the package.
    EXPECT_EQ(&package.Controls(), &rows.Form.Controls());

    // One area on two forms: the target page's field map and the "Map Fields" dialog's.
    TSetMongoCollectionDlg target;
    TMapFieldsDlg dialog;
    TFieldMapUIPackage fields;
    // Binds target, then dialog, then target again. This shows that each Bind replaces the
    // controls found on the previous form, not only the first binding.
    for (QWidget *form : std::initializer_list<QWidget *>{&target, &dialog, &target}) {
        fields.Bind(*form);
        EXPECT_EQ(fields.Form(), form);
        EXPECT_EQ(fields.grdFields, form->findChild<QTableView *>("grdFields"));
        EXPECT_EQ(fields.btnSelectNone, form->findChild<QPushButton *>("btnSelectNone"));
        // A control the bound form lacks is left null rather than making Bind fail.
        EXPECT_EQ(fields.cbMapColumns, nullptr);
    }

    // A page of another class is refused with a message naming the expected class and the real
    // one. TWizardDlg in the text is the type the cast starts from.
    EXPECT_EQ(failureOf([&] { package.Bind(static_cast<QWidget &>(target)); }),
              "Cast Error: TWizardDlg to TSimpleSummaryDlg, Real type: TSetMongoCollectionDlg");
    QWidget plain;
    // A plain QWidget that is no wizard page at all is refused the same way.
    EXPECT_EQ(failureOf([&] { fields.Bind(plain); }),
              "Cast Error: TWizardDlg to TSetMongoCollectionDlg, Real type: QWidget");
}

TEST(TWizardFramework, ControllersRefuseAPackageOrModelOfAnotherClass)
{
    TOfflineWizard wizard;
    TConvertRowsSelectController controller;
    TConvertMiscOptions misc;
    // SetModel accepts only TConvertRowsSelectOptions, and any other model class throws with both
    // class names.
    EXPECT_EQ(failureOf([&] { controller.SetModel(&misc); }),
              "Cast Error: TDataConvertModel to TConvertRowsSelectOptions, Real type: "
              "TConvertMiscOptions");
    // A base package with an environment but without the typed controls; Init must reject it by
    // class.
    TPartUIPackage empty;
    empty.SetEnvironment(wizard.Environment);
    EXPECT_EQ(failureOf([&] { controller.Init(&empty); }),
              "Cast Error: TPartUIPackage to TConvertRowsSelectUIPackage, Real type: "
              "TPartUIPackage");

    TScriptedController parent;
    TScriptedController sub;
    parent.Adopt(sub);
    // The parent has a sub but does not override the step that initializes subs, so Init fails
    // with a message naming the parent's class.
    EXPECT_EQ(failureOf([&] { parent.Init(&empty); }),
              "Should inherited InitUIForSubControllers for TScriptedController");
}

TEST(TWizardFramework, FillingFromCodeReportsNoChangeAndOnlyAnOwnedChangeRefreshes)
{
    TOfflineWizard wizard;
    TRowsForm rows;
    TConvertRowsSelectUIPackage package;
    package.SetEnvironment(wizard.Environment);
    package.Bind(rows.Form);
    TCountingRowsOptions options;
    TConvertRowsSelectController controller;
    controller.SetModel(&options);
    controller.Init(&package);
    // Init alone leaves the count box hidden.
    EXPECT_FALSE(rows.Count->isVisible());

    // The lower-case "part" is expected to select the item "Part", so the lookup of the row type
    // ignores case.
    options.LoadRowsType = "part";
    options.LoadRows = 7;
    options.SkipRows = 3;
    int changes = 0;
    controller.OnChange = [&changes](QObject *) { ++changes; };
    // Three loads, so the second and third fills, over controls that already hold these values,
    // are also checked to report no change.
    for (int cycle = 0; cycle < 3; ++cycle)
        controller.LoadSessionOptions();
    EXPECT_EQ(changes, 0) << "filling from code is no user's change";
    EXPECT_EQ(rows.Rows->currentText(), "Part");
    EXPECT_TRUE(rows.Count->isVisible());
    EXPECT_TRUE(rows.SkipLabel->isVisible());
    EXPECT_EQ(rows.Skip->value(), 3);

    // setValue emits as a user's edit would. The new count reaches the model at once, while
    // Prepare and the owner's notice run as queued work, hence the wait before they are counted.
    rows.Count->setValue(9);
    // The model is refreshed on the worker; the owner hears of the change after it.
    EXPECT_EQ(options.LoadRows, 9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wizard.Environment.IsBusy(); }, 5000));
    EXPECT_EQ(changes, 1) << "after filling, the user's changes count again";
    EXPECT_EQ(options.Prepared, 1);

    // Without a listener a change is saved, but the model is not refreshed.
    controller.OnChange = nullptr;
    // Index 0 is the "All" choice. Prepared stays at 1 afterwards because, with no listener, the
    // model is not refreshed.
    rows.Rows->setCurrentIndex(0);
    EXPECT_FALSE(rows.Count->isVisible());
    EXPECT_EQ(options.LoadRowsType, "All");
    EXPECT_EQ(options.LoadRows, 0);
    EXPECT_EQ(options.SkipRows, 3);
    EXPECT_EQ(options.Prepared, 1);

    // An unknown row choice leaves the combo as it is.
    options.LoadRowsType = "Some";
    // "Some" matches no item, so the combo keeps "All" from the previous step.
    controller.LoadSessionOptions();
    EXPECT_EQ(rows.Rows->currentText(), "All");
}

TEST(TWizardFramework, FailuresOfLoadingAndSavingBecomeSessionErrors)
{
    TScriptedController parent;
    TScriptedController failing;
    TScriptedController later;
    // Adopted in this order, so failing runs before later, which lets the test see that loading
    // stops at the first failure.
    parent.Adopt(failing);
    parent.Adopt(later);
    bool laterLoaded = false;
    failing.Load = [] { throw Exception("boom"); };
    later.Load = [&laterLoaded] { laterLoaded = true; };
    TDebugHelper::ClearLog();
    // The caller gets only a generic session error, while the sub's own message goes to the log
    // with the class and method.
    EXPECT_EQ(failureOf([&] { parent.LoadSessionOptions(); }), "Can not load session");
    EXPECT_FALSE(laterLoaded);
    const std::string log = TDebugHelper::GetLogText();
    EXPECT_NE(log.find("Class: TScriptedController.LoadSessionOptions, boom"), std::string::npos)
        << log;

    // With failing's hook cleared loading would succeed, so now saving fails, in the last sub. The
    // log is not cleared, and the search still finds the new line.
    failing.Load = nullptr;
    later.Save = [] { throw Exception("disk full"); };
    EXPECT_EQ(failureOf([&] { parent.SaveSessionOptions(); }), "Can not save session");
    EXPECT_NE(TDebugHelper::GetLogText().find(
                  "Class: TScriptedController.SaveSessionOptions, disk full"),
              std::string::npos);
}

TEST(TWizardFramework, ValidationStopsAtTheFirstFailure)
{
    TScriptedController parent;
    TScriptedController first;
    TScriptedController second;
    parent.Adopt(first);
    parent.Adopt(second);
    int asked = 0;
    first.Valid = [&asked] {
        ++asked;
        return false;
    };
    second.Valid = [&asked] {
        ++asked;
        return true;
    };
    EXPECT_FALSE(parent.IsValid());
    EXPECT_EQ(asked, 1) << "a later area is not validated";
    first.Valid = [] { return true; };
    // parent was never initialized, so its validity comes from its own ValidateOptions, which is
    // true by default, and from its subs.
    EXPECT_TRUE(parent.IsValid()) << "a controller without a view is its options and subs";
}

TEST(TWizardFramework, SampleGridColumnsTakeTheWidthOfTheirTexts)
{
    TOfflineWizard wizard;
    QTableView grid;
    // A fixed font makes the pixel widths below the same on every machine: 9 pixels per character.
    grid.setFont(QFont("DejaVu Sans", 9));
    TQuerySourceOptions options(&wizard.Ui.Source);
    TSourceDataGridMapper mapper;
    mapper.SetGrid(&grid);
    mapper.SetSourceOptions(&options);

    // No column names and no sample rows yet.
    mapper.Fill();
    EXPECT_EQ(grid.model()->columnCount(), 1) << "an empty source leaves one empty cell";
    EXPECT_EQ(grid.model()->rowCount(), 1);

    const std::string longName(40, 'n');
    options.OriginColumnNames = TStringList{longName, "qty", "note"};
    mapper.Fill();
    EXPECT_EQ(grid.columnWidth(0), 360) << "9 points times 40 characters";
    // "qty" has 3 characters: 3 × 9 = 27.
    EXPECT_EQ(grid.columnWidth(1), 27);

    options.SampleRows = {TStringList{"x", "12345", "a"},
                          TStringList{"y", "7", std::string(30, 'b')}};
    mapper.Fill();
    // The 40-character name alone would give 360, but once values are shown the column is capped.
    EXPECT_EQ(grid.columnWidth(0), TSourceDataGridMapper::MaxColumnWidth)
        << "a wide column is narrowed once it shows values";
    // "12345" has 5 characters: 5 × 9 = 45, wider than the 27 of its name.
    EXPECT_EQ(grid.columnWidth(1), 45) << "widened to its longest value";
    // The 30-character value would give 30 × 9 = 270, which the test expects to be capped at
    // MaxColumnWidth.
    EXPECT_EQ(grid.columnWidth(2), TSourceDataGridMapper::MaxColumnWidth);
    // Sample rows are numbered from 1 in the vertical header, so the second row reads "2".
    EXPECT_EQ(grid.model()->headerData(1, Qt::Vertical).toString(), "2");
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), "12345");
}

TEST(TWizardFramework, ServerWorkIsAskedAndItsErrorComesToTheWindowsThreadByType)
{
    TOfflineWizard wizard;
    TWizardEnvironment &environment = wizard.Environment;
    std::vector<std::string> steps;
    std::string failure;
    bool failedOnWindowsThread = false;
    // The first function runs on the worker. The answer or failure handler then runs on the
    // window's thread and receives the error as an exception_ptr, so its class survives the thread
    // change.
    environment.Ask(
        nullptr, environment.SourceWorker,
        [] { throw EMongoCommandError("server gone", 26, "ns not found"); },
        [&steps] { steps.push_back("answered"); },
        [&](std::exception_ptr error) {
            failedOnWindowsThread = QThread::currentThread() == qApp->thread();
            try {
                std::rethrow_exception(error);
            } catch (const EMongoCommandError &caught) {
                // EMongoCommandError carries its code, 26 here, beside the message.
                failure = std::string(caught.what()) + " " + std::to_string(caught.Code);
            } catch (const std::exception &caught) {
                failure = std::string("of another class: ") + caught.what();
            }
            // What a continuation asks for comes before the steps queued behind it.
            environment.Ask(
                nullptr, environment.TargetWorker, [] {},
                [&steps] { steps.push_back("asked by the failure"); });
        });
    // Then queues behind everything asked so far. It runs after the failure handler and after what
    // that handler itself asked.
    environment.Then([&steps] { steps.push_back("then"); });
    EXPECT_TRUE(environment.IsBusy()) << "the call returns at once";
    EXPECT_TRUE(steps.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !environment.IsBusy(); }, 5000));
    EXPECT_EQ(failure, "server gone 26");
    EXPECT_TRUE(failedOnWindowsThread);
    // "answered" never appears, because a failed Ask runs its failure handler instead of the
    // answer.
    EXPECT_EQ(steps, (std::vector<std::string>{"asked by the failure", "then"}));
    EXPECT_TRUE(wizard.Ui.Dialogs.Texts("error").isEmpty()) << "the failure was handled";

    // Without a failure handler the message is shown.
    environment.Ask(
        nullptr, environment.SourceWorker, [] { throw Exception("lost"); }, [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !environment.IsBusy(); }, 5000));
    EXPECT_EQ(wizard.Ui.Dialogs.Texts("error"), QStringList{"lost"});
}

// The user types on while the wizard waits for a server: each edit is held until the worker
// has answered, and a newer edit of the same area takes the place of the older one, whose
// answer and later steps are dropped. An edit of another area keeps its turn.
TEST(TWizardFramework, EditsWhileWaitingAreHeldAndANewerEditOfAnAreaDropsTheOlder)
{
    TOfflineWizard wizard;
    TWizardEnvironment &environment = wizard.Environment;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::string> steps;
    // Only the addresses of table and schema matter, because they key the area an edit belongs to.
    const int table = 0;
    const int schema = 0;
    // The environment is not busy yet, so this edit runs at once and starts the gated Ask.
    environment.Edit(&table, nullptr, [&] {
        steps.push_back("departments chosen");
        environment.Ask(
            nullptr, environment.SourceWorker,
            [released] { released.wait_for(std::chrono::seconds(30)); },
            [&steps] { steps.push_back("rows of departments shown"); });
        environment.Then([&steps] { steps.push_back("departments proposed"); });
    });
    EXPECT_EQ(steps, std::vector<std::string>{"departments chosen"}) << "not waiting: at once";
    ASSERT_TRUE(environment.IsBusy());

    // A schema edit belongs to another area, so it is held and keeps its place.
    environment.Edit(&schema, nullptr, [&steps] { steps.push_back("schema chosen"); });
    // Replaced by the next table edit before it runs, so "dept_emp chosen" never appears.
    environment.Edit(&table, nullptr, [&steps] { steps.push_back("dept_emp chosen"); });
    environment.Edit(&table, nullptr, [&] {
        steps.push_back("dept_manager chosen");
        // Inside an edit, what the code changes itself is applied at once.
        environment.Edit(&schema, nullptr, [&steps] { steps.push_back("own change"); });
        environment.Ask(
            nullptr, environment.SourceWorker, [] {},
            [&steps] { steps.push_back("rows of dept_manager shown"); });
    });
    EXPECT_EQ(steps.size(), 1u) << "nothing is applied while the worker is asked";

    // On release, the departments answer and its Then are dropped because a newer table edit took
    // over, and the held edits then run in order.
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !environment.IsBusy(); }, 5000));
    EXPECT_EQ(steps, (std::vector<std::string>{"departments chosen", "schema chosen",
                                               "dept_manager chosen", "own change",
                                               "rows of dept_manager shown"}));
    EXPECT_TRUE(wizard.Ui.Dialogs.Texts("error").isEmpty());
}
