/*
 * Drives the table designer dialog and the source tree's pop-up through real Qt mouse and key
 * events, the way a user works them. TDesignerDialog hosts the designer alone with the MySQL
 * creator and no server, for validation, grid editing and the SQL view. TSourceTree needs a
 * MariaDB test server. It builds its own schema over a second connection, lays out a window with
 * the tree, label, schema box and pop-up, and drops the schema again in its destructor. Tests
 * start a step, wait on signals or polled conditions, and then read the texts recorded by
 * Context.Dialogs instead of real message boxes.
 */
#include "MysqlTestSupport.h"
#include "ScreenshotSupport.h"
#include "TestSupport.h"
#include "UCodeEditor.h"
#include "UCreateTableDlg.h"
#include "UDBObjectView.h"
#include "UMysqlDBDictionary.h"
#include "UMysqlTableCreator.h"
#include "USqlMessageForm.h"
#include "UTableDesignModels.h"
#include "UUniConnection.h"
#include "UUniQuery.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Upper bound for waits on server-backed work: tree refreshes, a dialog appearing, the designer
// leaving its busy state. qWaitFor and QSignalSpy::wait return as soon as the condition holds, so
// the full wait is only spent when a test fails.
constexpr int WaitMilliseconds = 30000;

using TColumn = TColumnsModel::TColumn;

// Puts the same string in DataType and DetectedType. A primary key is also marked not null, which
// matches the grid's rule that a key column stays not null.
TColumnDesign column(std::string name, std::string type, bool primaryKey = false)
{
    TColumnDesign design;
    design.Name = std::move(name);
    design.DataType = design.DetectedType = std::move(type);
    design.PrimaryKey = design.NotNull = primaryKey;
    return design;
}

// Makes the cell current, opens its editor, types the text and presses Return, as a user does.
void typeIntoCell(QTableView *grid, int row, int column, const QString &text)
{
    // ASSERT in a helper returns only from this helper, not from the calling test. The test goes
    // on and fails later on its own checks.
    ASSERT_NE(grid, nullptr);
    const QModelIndex cell = grid->model()->index(row, column);
    grid->setCurrentIndex(cell);
    // indexWidget returns the cell's open editor, so edit() is called only when none is open. This
    // keeps an editor that is already showing from being reopened.
    if (!grid->indexWidget(cell))
        grid->edit(cell);
    QWidget *editor = grid->indexWidget(cell);
    ASSERT_NE(editor, nullptr) << "no editor in row " << row << ", column " << column;
    // Keys go to the editor itself unless it is an editable combo box. In that case they go to its
    // line edit, so the typed text becomes the edit text.
    QWidget *keys = editor;
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        if (combo->isEditable())
            keys = combo->lineEdit();
    }
    // Selecting the old text first makes the typed text replace the value rather than being
    // appended to it.
    if (auto *line = qobject_cast<QLineEdit *>(keys))
        line->selectAll();
    QTest::keyClicks(keys, text);
    QTest::keyClick(keys, Qt::Key_Return);
    // The delegate commits and closes after the key has been handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !grid->indexWidget(cell); }, 2000))
        << "the editor is still open";
}

// visualRect is in viewport coordinates, so the click goes to the viewport at the cell's centre. A
// cell scrolled out of view would not be hit.
void clickCell(QTableView *grid, int row, int column)
{
    const QModelIndex cell = grid->model()->index(row, column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

// A partially checked or unset check state counts as not ticked.
bool ticked(QTableView *grid, int row, int column)
{
    return grid->model()->index(row, column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

QString cellText(QTableView *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// The designer by itself, as "Create Table" opens it, with the MySQL creator; no server.
class TDesignerDialog
{
public:
    // Members are initialised in declaration order. Context comes before Creator and Dialog, so it
    // is ready when the Dialog initialiser reads its worker, dialogs and window state.
    TDesignerDialog()
        : Creator(std::make_shared<TMysqlTableCreator>()),
          Dialog({Context.Context->SourceWorker, Context.Dialogs, Context.WindowState})
    {
        Dialog.SetCreator(Creator);
        // "sales" is the selected schema. The View SQL test expects it in the statement, as
        // `sales`.`empty`.
        TSchemaChoice schemas;
        schemas.Schemas = {"sales", "archive"};
        schemas.Selected = "sales";
        Dialog.SetSchemas(schemas);
        // Starts from an empty design. The insert and delete tests rely on the grids having no
        // rows at first.
        Dialog.LoadTableDesign(TTableDesign());
        Dialog.resize(860, 500);
        Dialog.show();
        // Key clicks and mouse clicks only reach the dialog once its window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    }

    // Finds the dialog's child by object name through Child<T>.
    template <typename T> T *Control(const char *name) { return Child<T>(&Dialog, name); }
    QTableView *Columns() { return Control<QTableView>("grdColumns"); }
    QTableView *Indexes() { return Control<QTableView>("grdIndexes"); }
    // Returns only the texts recorded under "message". Tests clear Context.Dialogs.Shown before a
    // step so that they see only what that step showed.
    QStringList Messages() const { return Context.Dialogs.Texts("message"); }

    // Declared first so that it outlives Dialog, which is built from its members.
    TUiTestContext Context;
    std::shared_ptr<TTableCreator> Creator;
    TCreateTableDlg Dialog;
};

// A design with one problem, the message it gives and where the focus goes: the control, and
// for a grid the cell's row and column.
struct TValidationCase
{
    std::string TableName;
    std::vector<TColumnDesign> Columns;
    std::vector<TIndexDesign> Indexes;
    std::string Message;
    std::string Focus;
    int Row = -1;
    int Column = -1;
};

std::vector<TValidationCase> validationCases()
{
    // An index with no name. In the "No Field" case it shows that a missing column is reported
    // before any problem with the indexes.
    const TIndexDesign noName{"", "id", "NON_UNIQUE"};
    const std::vector<TColumnDesign> id{column("id", "int")};
    // Each case has exactly one fault, in the order the dialog checks them. For example, in the
    // duplicate column case "ID" clashes with "id" at message rows 1 and 3, and the focus is
    // expected at 0-based row 2, the field name column. Sixty-five 'n' characters exceed the 64
    // limit by one.
    return {
        {"  ", {}, {}, "Please input Table Name", "edtTableName"},
        {"Order Items (2024)",
         {},
         {},
         "Table Name can not contain char \" ( )    \".",
         "edtTableName"},
        {std::string(65, 'n'), {}, {}, "Table Name length can not > 64.", "edtTableName"},
        {"t", {}, {noName}, "No Field, Please add", "grdColumns"},
        {"t",
         {column("id", "int"), column(" ", "int")},
         {},
         "Please input Field Name, Row: 2",
         "grdColumns",
         1,
         TColumnsModel::clmFieldName},
        {"t",
         {column("bad-name", "int")},
         {},
         "Field Name can not contain char \" -  \". Row: 1",
         "grdColumns",
         0,
         TColumnsModel::clmFieldName},
        {"t",
         {column("id", "int"), column("note", "")},
         {},
         "Please select Data Type, Row: 2",
         "grdColumns",
         1,
         TColumnsModel::clmDataType},
        {"t",
         {column("id", "int"), column("body", "TEXT", true)},
         {},
         "can not set primary key to data type TEXT",
         "grdColumns",
         1,
         TColumnsModel::clmPK},
        {"t",
         {column("id", "int"), column("code", "int"), column("ID", "int")},
         {},
         "Duplicate column name \"ID\" at row 1 and row 3",
         "grdColumns",
         2,
         TColumnsModel::clmFieldName},
        {"t",
         id,
         {{"ix_id", "id", "UNIQUE"}, noName},
         "Please input Index Name, Row: 2",
         "grdIndexes",
         1,
         TIndexesModel::clmIndexName},
        {"t",
         id,
         {{"ix id", "id", "UNIQUE"}},
         "Index Name can not contain char \"    \". Row: 1",
         "grdIndexes",
         0,
         TIndexesModel::clmIndexName},
        {"t",
         id,
         {{"ix_id", " ", "UNIQUE"}},
         "Please input Columns, Row: 1",
         "grdIndexes",
         0,
         TIndexesModel::clmColumns},
        {"t",
         id,
         {{"ix_id", "id", "UNIQUE"}, {"IX_ID", "id", "NON_UNIQUE"}},
         "Duplicate index name \"IX_ID\" at row 1 and row 2",
         "grdIndexes",
         1,
         TIndexesModel::clmIndexName},
    };
}

} // namespace

// Each problem of a design is reported alone, in the order the dialog checks, and the focus
// lands where the user has to mend it.
TEST(TCreateTableDlg, ValidationMessagesMoveTheFocusToTheOffendingControl)
{
    // One dialog serves every case. Each case reloads the design and retypes the name, so no state
    // from the previous case is carried over.
    TDesignerDialog designer;
    auto *pages = designer.Control<QTabWidget>("pcTable");
    for (const TValidationCase &testCase : validationCases()) {
        SCOPED_TRACE(testCase.Message);
        // Cleared per case, so exactly one message from this case is expected.
        designer.Context.Dialogs.Shown.clear();
        // The name is left empty in the loaded design and typed afterwards, so validation sees the
        // text from the edit box.
        designer.Dialog.LoadTableDesign({"sales", "", testCase.Columns, testCase.Indexes});
        TypeInto(designer.Control<QLineEdit>("edtTableName"),
                 QString::fromStdString(testCase.TableName));
        // The problem may sit on the other page, or behind the statements.
        pages->setCurrentIndex(testCase.Focus == "grdColumns" ? 1 : 0);
        // The SQL view hides the design panel. The check on pnlDesign below shows that a failed OK
        // brings the form back.
        designer.Dialog.ViewSql();
        QTest::mouseClick(designer.Control<QPushButton>("OKBtn"), Qt::LeftButton);

        EXPECT_EQ(designer.Messages(), QStringList{QString::fromStdString(testCase.Message)});
        EXPECT_TRUE(designer.Dialog.isVisible());
        EXPECT_TRUE(designer.Control<QWidget>("pnlDesign")->isVisible());
        QWidget *focus = designer.Dialog.focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName().toStdString(), testCase.Focus);
        // A grid fault must also make that grid's page current and place the current index on the
        // faulty cell.
        if (testCase.Row >= 0) {
            auto *grid = qobject_cast<QTableView *>(focus);
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(pages->currentWidget(), grid->parentWidget());
            EXPECT_EQ(grid->currentIndex().row(), testCase.Row);
            EXPECT_EQ(grid->currentIndex().column(), testCase.Column);
        } else if (testCase.Focus == "grdColumns") {
            EXPECT_EQ(pages->currentWidget()->objectName(), "tsColumns");
        }
    }
    // Every case fails validation, so no table counts as created.
    EXPECT_FALSE(designer.Dialog.Created());
}

// Rows come and go where the user is, a key column stays not null, and "Field Type " sets or
// restores every row's type.
TEST(TCreateTableDlg, GridsInsertDeleteTickAndRetypeAsTheUserWorks)
{
    TDesignerDialog designer;
    QTableView *columns = designer.Columns();
    QAbstractItemModel *model = columns->model();
    // Deleting with no rows shows a message instead of removing anything.
    QTest::mouseClick(designer.Control<QToolButton>("btnDeleteColumn"), Qt::LeftButton);
    EXPECT_EQ(designer.Messages(), QStringList{"Please select the COLUMN you want to delete."});

    // An empty grid gets its first row; later rows come after the current one.
    for (const char *name : {"id", "total"}) {
        QTest::mouseClick(designer.Control<QToolButton>("btnInsertColumn"), Qt::LeftButton);
        typeIntoCell(columns, columns->currentIndex().row(), TColumnsModel::clmFieldName, name);
    }
    // Row 0 is made current while the grid holds id and total. The insert then puts the new row at
    // 1, which pushes "total" down to row 2.
    columns->setCurrentIndex(model->index(0, TColumnsModel::clmDefaultValue));
    QTest::mouseClick(designer.Control<QToolButton>("btnInsertColumn"), Qt::LeftButton);
    EXPECT_EQ(columns->currentIndex().row(), 1);
    typeIntoCell(columns, 1, TColumnsModel::clmFieldName, "email");
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(cellText(columns, 1, TColumnsModel::clmFieldName), "email");
    EXPECT_EQ(cellText(columns, 2, TColumnsModel::clmFieldName), "total");
    typeIntoCell(columns, 0, TColumnsModel::clmDataType, "int");
    typeIntoCell(columns, 1, TColumnsModel::clmDataType, "varchar(120)");
    typeIntoCell(columns, 2, TColumnsModel::clmDataType, "decimal(18, 2)");
    // The single quote is kept as typed in the cell. How it is quoted is left to the SQL creator.
    typeIntoCell(columns, 2, TColumnsModel::clmDefaultValue, "O'Brien");
    EXPECT_EQ(cellText(columns, 1, TColumnsModel::clmDataType), "varchar(120)");
    EXPECT_EQ(cellText(columns, 2, TColumnsModel::clmDefaultValue), "O'Brien");

    // Unticking "Not Null" unticks the key and the increment; ticking them leaves it alone.
    for (const int check :
         {TColumnsModel::clmNotNull, TColumnsModel::clmPK, TColumnsModel::clmAutoInc})
        clickCell(columns, 0, check);
    EXPECT_TRUE(ticked(columns, 0, TColumnsModel::clmPK));
    EXPECT_TRUE(ticked(columns, 0, TColumnsModel::clmAutoInc));
    clickCell(columns, 0, TColumnsModel::clmNotNull);
    EXPECT_FALSE(ticked(columns, 0, TColumnsModel::clmNotNull));
    EXPECT_FALSE(ticked(columns, 0, TColumnsModel::clmPK));
    EXPECT_FALSE(ticked(columns, 0, TColumnsModel::clmAutoInc));
    // Space on the current cell toggles the tick through the keyboard path instead of a mouse
    // click.
    columns->setCurrentIndex(model->index(0, TColumnsModel::clmPK));
    QTest::keyClick(columns, Qt::Key_Space);
    EXPECT_TRUE(ticked(columns, 0, TColumnsModel::clmPK));
    EXPECT_FALSE(ticked(columns, 0, TColumnsModel::clmNotNull));

    auto *fieldType = designer.Control<QComboBox>("cbbFieldTypeMode");
    EXPECT_EQ(fieldType->currentText(), "Auto Detect");
    // Choosing a concrete type writes it into all three rows. Going back to "Auto Detect" brings
    // back the types typed earlier in rows 0 and 1.
    fieldType->setCurrentText("text");
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(cellText(columns, row, TColumnsModel::clmDataType), "text");
    fieldType->setCurrentText("Auto Detect");
    EXPECT_EQ(cellText(columns, 0, TColumnsModel::clmDataType), "int");
    EXPECT_EQ(cellText(columns, 1, TColumnsModel::clmDataType), "varchar(120)");

    // Return in the grid opens the cell; it does not press the default button "OK".
    designer.Context.Dialogs.Shown.clear();
    columns->setCurrentIndex(model->index(1, TColumnsModel::clmFieldName));
    columns->setFocus();
    QTest::keyClick(columns, Qt::Key_Return);
    EXPECT_NE(columns->indexWidget(columns->currentIndex()), nullptr);
    EXPECT_TRUE(designer.Context.Dialogs.Shown.empty());
    // Escape closes the editor without committing, so row 1 still holds "email". The delete then
    // removes that current row, and "total" moves up to row 1.
    QTest::keyClick(columns->indexWidget(columns->currentIndex()), Qt::Key_Escape);
    QTest::mouseClick(designer.Control<QToolButton>("btnDeleteColumn"), Qt::LeftButton);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(cellText(columns, 1, TColumnsModel::clmFieldName), "total");

    designer.Context.Dialogs.Shown.clear();
    // Page 1 of the tab widget holds the indexes grid.
    designer.Control<QTabWidget>("pcTable")->setCurrentIndex(1);
    QTest::mouseClick(designer.Control<QToolButton>("btnDeleteIndex"), Qt::LeftButton);
    EXPECT_EQ(designer.Messages(), QStringList{"Please select the INDEX you want to delete."});
    QTest::mouseClick(designer.Control<QToolButton>("btnInsertIndex"), Qt::LeftButton);
    typeIntoCell(designer.Indexes(), 0, TIndexesModel::clmIndexName, "uk_total");
    // Typing "U" into the type cell gives "UNIQUE", as the next check shows.
    typeIntoCell(designer.Indexes(), 0, TIndexesModel::clmIndexType, "U");
    EXPECT_EQ(cellText(designer.Indexes(), 0, TIndexesModel::clmIndexType), "UNIQUE");
    // Design() is read from the grids, so the index typed above is already part of it.
    EXPECT_EQ(designer.Dialog.Design().Indexes.size(), 1u);
}

// "View SQL" shows what "OK" would run, from the grids as they are, and "View Form" returns.
TEST(TCreateTableDlg, ViewSqlShowsTheStatementsOfTheDesign)
{
    TDesignerDialog designer;
    auto *changeView = designer.Control<QPushButton>("btnChangeView");
    // The button's caption names the view currently shown. It reads "View Form" while the form is
    // showing and "View SQL" after switching.
    EXPECT_EQ(changeView->text(), "View Form");
    const QList<QAction *> views = changeView->menu()->actions();
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(views[0]->objectName(), "pmiViewSQL");
    EXPECT_EQ(views[1]->objectName(), "pmiViewForm");

    TypeInto(designer.Control<QLineEdit>("edtTableName"), "empty");
    views[0]->trigger();
    auto *sql = designer.Control<TCodeEditor>("synSql");
    EXPECT_TRUE(sql->isVisible());
    EXPECT_TRUE(sql->isReadOnly());
    EXPECT_EQ(sql->language(), TCodeLanguage::Sql);
    EXPECT_FALSE(designer.Control<QWidget>("pnlDesign")->isVisible());
    EXPECT_EQ(changeView->text(), "View SQL");
    // With no columns the statement has an empty column list. It is followed by the creator's own
    // table options, and lines end in "\r\n".
    EXPECT_EQ(sql->text(), "create table `sales`.`empty` (\r\n)" +
                               QString::fromStdString(designer.Creator->GetTableOptions()) +
                               "\r\n");

    views[1]->trigger();
    EXPECT_TRUE(designer.Control<QWidget>("pnlDesign")->isVisible());
    EXPECT_FALSE(designer.Control<QWidget>("pnlSql")->isVisible());
    EXPECT_EQ(changeView->text(), "View Form");
}

namespace {

// A window with the source tree over a schema of its own, logged on: "orders" has a key and two
// indexes, "old orders" needs its name quoted, "open_orders" is a view.
class TSourceTree
{
public:
    // The checker connection sets up the schema. The drop comes first, so leftovers from an
    // interrupted run are removed. "use" makes database() in later queries refer to this schema.
    // The source connection is opened on the schema only after it exists, and the window is built
    // last.
    explicit TSourceTree(const TTestServer &mysql)
    {
        ConfigureTestConnection(m_checker, mysql);
        m_checker.Connect();
        for (const std::string &sql : {
                 "drop database if exists " + Schema,
                 "create database " + Schema + " character set utf8mb4",
                 "use " + Schema,
                 std::string("create table orders (id int auto_increment primary key, "
                             "customer_id int not null, email varchar(120) not null, total "
                             "decimal(10,2) default 0.00, placed datetime default "
                             "current_timestamp, note text, unique key uk_email (email), key "
                             "ix_customer (customer_id, placed))"),
                 std::string("create table `old orders` (id int primary key)"),
                 std::string("create view open_orders as select id, total from orders"),
             })
            m_checker.ExecSQL(sql);
        ConfigureTestConnection(Context.Source.GetConnection(), mysql, Schema);
        Context.Source.GetConnection().Connect();
        buildWindow();
    }
    // Destructors are noexcept, so an exception thrown from here would end the process. It is
    // caught and reported as a test failure instead.
    ~TSourceTree()
    {
        try {
            m_checker.ExecSQL("drop database if exists " + Schema);
        } catch (const Exception &error) {
            ADD_FAILURE() << error.Message();
        }
    }

    // Sorts after the test servers' own database, which logon tests expect to come first.
    const std::string Schema = "tarvelox_ui_designer";
    // Another client of the same server.
    TUniConnection &Checker() { return m_checker; }
    QString SchemaName() const { return QString::fromStdString(Schema); }
    // The second column of SHOW CREATE TABLE holds the statement text; the first holds the table
    // name.
    std::string ShowCreateTable(const std::string &table)
    {
        TUniQuery query(&Checker());
        query.SQL = "show create table " + Qualified(table);
        query.Open();
        return std::string(query.Value(1));
    }
    // The table in backticks with its schema, as the statements name it.
    std::string Qualified(const std::string &table) const
    {
        return QuoteMysqlIdentifier(Schema) + "." + QuoteMysqlIdentifier(table);
    }
    // Finds a pop-up action by object name. If none matches, it adds a failure and returns null.
    QAction *Item(const QString &name) const;
    // Lists the entries under the first child of the first top-level node, which the tests use as
    // the Tables folder. Returns an empty list when the tree has no nodes.
    QStringList Tables() const;
    // Selects the first node whose text matches exactly at any depth. If none matches, it fails
    // the calling test and leaves the selection as it was.
    void Select(const QString &text);
    // Runs the step and waits until the tree was read again.
    bool Refreshes(const std::function<void()> &step);
    template <typename T> T *Shown(const char *name);
    // No designer is shown, or none after a while.
    bool DesignerCloses();

    TUiTestContext Context;
    QWidget Window;
    QMenu Popup;
    // Owned by Window through its parent, so it is never deleted here.
    QTreeWidget *Tree = nullptr;
    // Declared after Window, Popup and Context, so it is destroyed before them while the widgets
    // it holds by reference still exist.
    std::unique_ptr<TDBObjectView> View;

private:
    void buildWindow();

    // A second client of the same server. It sets up and checks data without going through the
    // view's own connection.
    TUniConnection m_checker;
};

void TSourceTree::buildWindow()
{
    // The layout, label, combo box and tree are parented to Window, which deletes them.
    auto *layout = new QVBoxLayout(&Window);
    auto *label = new QLabel("Schema", &Window);
    auto *schemas = new QComboBox(&Window);
    Tree = new QTreeWidget(&Window);
    Tree->setObjectName("tvSourceDB");
    Tree->setHeaderHidden(true);
    for (QWidget *widget : {static_cast<QWidget *>(label), static_cast<QWidget *>(schemas),
                            static_cast<QWidget *>(Tree)})
        layout->addWidget(widget);
    // Added before the view is created. The pop-up test expects "Convert" to come last in the
    // captions, after the view's own items.
    Popup.addAction("Convert");
    View = std::make_unique<TDBObjectView>(*Tree, *label, *schemas, Popup,
                                           Context.Context->SourceWorker, Context.Dialogs,
                                           Context.WindowState, [] {});
    Window.resize(900, 600);
    Window.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
    // Setting the factory fills the tree. Waiting for the refresh means every test starts with the
    // schema's nodes loaded.
    EXPECT_TRUE(Refreshes([this] { View->SetFactory(Context.Source); }));
}

QAction *TSourceTree::Item(const QString &name) const
{
    for (QAction *action : Popup.actions())
        if (action->objectName() == name)
            return action;
    ADD_FAILURE() << "no " << name.toStdString() << " in the pop-up";
    return nullptr;
}

QStringList TSourceTree::Tables() const
{
    QStringList names;
    const QTreeWidgetItem *root = Tree->topLevelItem(0);
    const QTreeWidgetItem *tables = root ? root->child(0) : nullptr;
    for (int index = 0; tables && index < tables->childCount(); ++index)
        names.append(tables->child(index)->text(0));
    return names;
}

void TSourceTree::Select(const QString &text)
{
    const QList<QTreeWidgetItem *> found =
        Tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    Tree->setCurrentItem(found.first());
}

bool TSourceTree::Refreshes(const std::function<void()> &step)
{
    // The spy is attached before the step runs. A Refreshed signal emitted during the step is
    // therefore counted, and in that case no wait is needed.
    QSignalSpy refreshed(View.get(), &TObjectTreeView::Refreshed);
    step();
    return refreshed.count() > 0 || refreshed.wait(WaitMilliseconds);
}

template <typename T> T *TSourceTree::Shown(const char *name)
{
    T *shown = nullptr;
    // Looks the widget up again on each poll, because it may be created after the step that asked
    // for it.
    const bool visible = QTest::qWaitFor(
        [&] {
            shown = Window.findChild<T *>(name);
            return shown && shown->isVisible();
        },
        WaitMilliseconds);
    EXPECT_TRUE(visible) << name << " is not shown";
    // Null after a timeout, with the failure already recorded.
    return visible ? shown : nullptr;
}

bool TSourceTree::DesignerCloses()
{
    // Also true at once when no designer was ever created. The wait is shorter than
    // WaitMilliseconds.
    return QTest::qWaitFor(
        [this] {
            for (const TCreateTableDlg *dialog : Window.findChildren<TCreateTableDlg *>())
                if (dialog->isVisible())
                    return false;
            return true;
        },
        5000);
}

// Clicks the given check columns of one row, in the order given.
void tick(QTableView *grid, int row, std::initializer_list<int> checks)
{
    for (const int check : checks)
        clickCell(grid, row, check);
}

// invoices: a key with its increment, a number unique on its own, a date with a typed default
// and an index over two columns.
void designInvoices(TCreateTableDlg *dialog)
{
    // Each insert places the new row after the current one and makes it current. The loop
    // therefore reads the current row to find where to type. On the empty grid, the first insert
    // gives row 0.
    dialog->resize(880, 540);
    TypeInto(Child<QLineEdit>(dialog, "edtTableName"), "invoices");
    QTableView *columns = Child<QTableView>(dialog, "grdColumns");
    const struct
    {
        const char *Name;
        const char *Type;
        const char *Default;
    } rows[] = {{"id", "int", ""},
                {"number", "varchar(20)", ""},
                {"customer_id", "int", ""},
                {"total", "decimal(18, 2)", "0.00"},
                {"issued", "date", "2024-01-01"}};
    for (const auto &row : rows) {
        QTest::mouseClick(Child<QToolButton>(dialog, "btnInsertColumn"), Qt::LeftButton);
        const int at = columns->currentIndex().row();
        typeIntoCell(columns, at, TColumnsModel::clmFieldName, row.Name);
        typeIntoCell(columns, at, TColumnsModel::clmDataType, row.Type);
        // Tests the first character, so an empty default leaves the cell untouched.
        if (*row.Default)
            typeIntoCell(columns, at, TColumnsModel::clmDefaultValue, row.Default);
    }
    // Not Null is ticked first, as in the grid test, and the key and its increment follow.
    tick(columns, 0, {TColumnsModel::clmNotNull, TColumnsModel::clmPK, TColumnsModel::clmAutoInc});
    tick(columns, 1, {TColumnsModel::clmNotNull});
    SaveScreenshot(dialog, "CreateTableDlg_Columns");

    Child<QTabWidget>(dialog, "pcTable")->setCurrentIndex(1);
    QTableView *indexes = Child<QTableView>(dialog, "grdIndexes");
    // "U" and "N" are typed into the index type cell. The created table later shows a unique key
    // and a plain key for them.
    const char *const indexRows[][3] = {{"uk_number", "number", "U"},
                                        {"ix_customer", "customer_id,issued", "N"}};
    for (const auto &row : indexRows) {
        QTest::mouseClick(Child<QToolButton>(dialog, "btnInsertIndex"), Qt::LeftButton);
        const int at = indexes->currentIndex().row();
        typeIntoCell(indexes, at, TIndexesModel::clmIndexName, row[0]);
        typeIntoCell(indexes, at, TIndexesModel::clmColumns, row[1]);
        typeIntoCell(indexes, at, TIndexesModel::clmIndexType, row[2]);
    }
    SaveScreenshot(dialog, "CreateTableDlg_Indexes");
}

} // namespace

// The pop-up's table items in their order, enabled for what is selected.
TEST(TDBObjectView, TableItemsFollowTheSelection)
{
    // Runs only against a MariaDB test server from the support macro.
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TSourceTree source(mysql);
    QStringList captions;
    for (const QAction *action : source.Popup.actions())
        if (!action->isSeparator())
            captions.append(action->text());
    // The captions exclude separators and keep the pop-up's order.
    EXPECT_EQ(captions, (QStringList{"Refresh", "Create Table", "Drop Table", "View Table Struct",
                                     "View Table Data", "Convert"}));
    // Sorted by name, so "old orders" comes before "orders". The view open_orders is not listed
    // under Tables.
    EXPECT_EQ(source.Tables(), (QStringList{"old orders", "orders"}));
    const struct
    {
        QString Node;
        bool TableItems;
    } cases[] = {{source.SchemaName(), false},
                 {"Tables", false},
                 {"orders", true},
                 {"open_orders", false},
                 {"old orders", true}};
    // Create Table stays enabled on every node. Drop and View Struct are enabled only on real
    // tables, not on the schema, the folder or a view.
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.Node.toStdString());
        source.Select(testCase.Node);
        EXPECT_TRUE(source.Item("mnuCreateTable")->isEnabled());
        EXPECT_EQ(source.Item("mnuDropTable")->isEnabled(), testCase.TableItems);
        EXPECT_EQ(source.Item("mnuViewTableStruct")->isEnabled(), testCase.TableItems);
        if (testCase.TableItems)
            continue;
        source.Context.Dialogs.Shown.clear();
        // Called directly, bypassing the disabled menu items. Each call gives its own message, so
        // two identical texts are expected.
        source.View->DropTable();
        source.View->ViewTableStruct();
        EXPECT_EQ(source.Context.Dialogs.Texts("message"),
                  (QStringList{"Please select a table.", "Please select a table."}));
    }
    // After Clear, even Create Table is disabled.
    source.View->Clear();
    for (const char *item : {"mnuCreateTable", "mnuDropTable", "mnuViewTableStruct"})
        EXPECT_FALSE(source.Item(item)->isEnabled()) << item;
}

// A table designed in the dialog from the pop-up is created as designed, reported with its
// statements, and shows in the tree.
TEST(TDBObjectView, CreateTableFromThePopupCreatesTheDesignedTable)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TSourceTree source(mysql);
    source.Select("Tables");
    source.Item("mnuCreateTable")->trigger();
    auto *dialog = source.Shown<TCreateTableDlg>("CreateTableDlg");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Create Table");
    // The schema box starts on the tree's schema.
    EXPECT_EQ(Child<QComboBox>(dialog, "cbbSchema")->currentText(), source.SchemaName());
    designInvoices(dialog);

    // The first action of the change-view menu is View SQL.
    Child<QMenu>(dialog, "pmChangeView")->actions()[0]->trigger();
    const QString statements = Child<TCodeEditor>(dialog, "synSql")->text();
    const std::string invoices = source.Qualified("invoices");
    // The statements include the key as a named constraint and one create index statement per
    // index row. The typed default is kept in quotes.
    for (const std::string &part :
         {"create table " + invoices + " (", std::string("`issued` date DEFAULT '2024-01-01' "),
          std::string("CONSTRAINT `pk_invoices` PRIMARY KEY(`id`)"),
          "create unique index `uk_number` on " + invoices + " (`number`)",
          "create index `ix_customer` on " + invoices + " (`customer_id`,`issued`)"})
        EXPECT_TRUE(statements.contains(QString::fromStdString(part)))
            << part << " in " << statements.toStdString();
    SaveScreenshot(dialog, "CreateTableDlg_Sql");

    // OK runs the statements and then shows a report with the same SQL text.
    QTest::mouseClick(Child<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
    auto *report = source.Shown<TSqlMessageForm>("SqlMessageForm");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->windowTitle(), "Sql Message");
    EXPECT_EQ(report->Message(), "Table created.");
    EXPECT_EQ(report->SqlText(), statements);
    report->resize(780, 380);
    SaveScreenshot(report, "SqlMessageForm");
    // Closing the report makes the tree read again, and then the designer closes.
    EXPECT_TRUE(source.Refreshes(
        [report] { QTest::mouseClick(Child<QPushButton>(report, "btnClose"), Qt::LeftButton); }));
    EXPECT_TRUE(source.DesignerCloses());
    EXPECT_TRUE(source.Tables().contains("invoices"));

    // The server reports the column as int(11), and the decimal without the typed space:
    // "decimal(18, 2)" is read back as "decimal(18,2)". The table takes the schema's utf8mb4
    // character set.
    const std::string created = source.ShowCreateTable("invoices");
    for (const char *part : {"`id` int(11) NOT NULL AUTO_INCREMENT",
                             "`number` varchar(20) NOT NULL", "`issued` date DEFAULT '2024-01-01'",
                             "PRIMARY KEY (`id`)", "UNIQUE KEY `uk_number` (`number`)",
                             "KEY `ix_customer` (`customer_id`,`issued`)", "CHARSET=utf8mb4"})
        EXPECT_NE(created.find(part), std::string::npos) << part << " in " << created;
    TMysqlDBDictionary dictionary;
    dictionary.SetConnection(&source.Checker());
    // Reads the design back through the dictionary with the checker connection. Columns and
    // indexes come in the order they were designed.
    const TTableDesign read =
        ReadTableDesign(dictionary, source.Schema, "invoices", TMysqlTableCreator());
    ASSERT_EQ(read.Columns.size(), 5u);
    EXPECT_TRUE(read.Columns[0].PrimaryKey);
    EXPECT_EQ(read.Columns[3].DataType, "decimal(18,2)");
    ASSERT_EQ(read.Indexes.size(), 2u);
    EXPECT_EQ(read.Indexes[0].Name, "uk_number");
    EXPECT_EQ(read.Indexes[0].Kind, "UNIQUE");
    EXPECT_EQ(read.Indexes[1].Columns, "customer_id,issued");
}

// The server's refusal reaches the user with its own words; the design stays for mending.
TEST(TDBObjectView, ARefusedTableKeepsTheDesignerOpenWithTheServersMessage)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TSourceTree source(mysql);
    // Opens the designer directly instead of through the pop-up.
    source.View->CreateTable();
    auto *dialog = source.Shown<TCreateTableDlg>("CreateTableDlg");
    ASSERT_NE(dialog, nullptr);
    TypeInto(Child<QLineEdit>(dialog, "edtTableName"), "orders");
    QTest::mouseClick(Child<QToolButton>(dialog, "btnInsertColumn"), Qt::LeftButton);
    QTableView *columns = Child<QTableView>(dialog, "grdColumns");
    typeIntoCell(columns, 0, TColumnsModel::clmFieldName, "id");
    typeIntoCell(columns, 0, TColumnsModel::clmDataType, "int");
    QTest::mouseClick(Child<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
    // The statements run in the background. Right after the click the dialog is busy, and the wait
    // below ends when that work is done.
    EXPECT_TRUE(dialog->IsBusy());
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return !dialog->IsBusy(); }, WaitMilliseconds));
    // The server refuses because "orders" already exists. Its own words reach exactly one error
    // text.
    const QStringList errors = source.Context.Dialogs.Texts("error");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("Table 'orders' already exists")) << errors[0].toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->Created());
    // After the refusal, OK is enabled again and the one column row remains, so the user can fix
    // the design and retry.
    EXPECT_TRUE(Child<QPushButton>(dialog, "OKBtn")->isEnabled());
    EXPECT_EQ(Child<QTableView>(dialog, "grdColumns")->model()->rowCount(), 1);
    // Cancel also makes the tree read again.
    EXPECT_TRUE(source.Refreshes(
        [dialog] { QTest::mouseClick(Child<QPushButton>(dialog, "CancelBtn"), Qt::LeftButton); }));
}

// An existing table's structure, keys and indexes shown read-only; OK only closes.
TEST(TDBObjectView, ViewTableStructShowsTheTableReadOnly)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TSourceTree source(mysql);
    // Taken before opening, to show afterwards that viewing changed nothing on the server.
    const std::string before = source.ShowCreateTable("orders");
    source.Select("orders");
    source.Item("mnuViewTableStruct")->trigger();
    auto *dialog = source.Shown<TCreateTableDlg>("CreateTableDlg");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "View Table Struct");
    EXPECT_TRUE(dialog->IsReadOnly());
    EXPECT_EQ(Child<QLineEdit>(dialog, "edtTableName")->text(), "orders");
    EXPECT_TRUE(Child<QLineEdit>(dialog, "edtTableName")->isReadOnly());
    EXPECT_EQ(Child<QComboBox>(dialog, "cbbSchema")->currentText(), source.SchemaName());
    for (const char *button :
         {"btnInsertColumn", "btnDeleteColumn", "btnInsertIndex", "btnDeleteIndex"})
        EXPECT_TRUE(Child<QWidget>(dialog, button)->isHidden()) << button;

    QTableView *columns = Child<QTableView>(dialog, "grdColumns");
    // The orders table has six columns. Its decimal column reads back as "decimal(10,2)" with the
    // default "0.00".
    ASSERT_EQ(columns->model()->rowCount(), 6);
    EXPECT_EQ(cellText(columns, 0, TColumnsModel::clmFieldName), "id");
    EXPECT_TRUE(ticked(columns, 0, TColumnsModel::clmPK));
    EXPECT_TRUE(ticked(columns, 0, TColumnsModel::clmAutoInc));
    EXPECT_EQ(cellText(columns, 3, TColumnsModel::clmDataType), "decimal(10,2)");
    EXPECT_EQ(cellText(columns, 3, TColumnsModel::clmDefaultValue), "0.00");
    dialog->resize(880, 460);
    SaveScreenshot(dialog, "CreateTableDlg_ViewTableStruct");
    const QModelIndex name = columns->model()->index(1, TColumnsModel::clmFieldName);
    EXPECT_FALSE(name.flags() & Qt::ItemIsEditable);
    // Clicking a tick in read-only mode leaves it as it was.
    clickCell(columns, 1, TColumnsModel::clmNotNull);
    EXPECT_TRUE(ticked(columns, 1, TColumnsModel::clmNotNull)) << "a read-only tick changed";

    Child<QTabWidget>(dialog, "pcTable")->setCurrentIndex(1);
    QTableView *indexes = Child<QTableView>(dialog, "grdIndexes");
    // Two indexes are shown. The key on id is a primary key and is shown on the columns grid
    // instead.
    ASSERT_EQ(indexes->model()->rowCount(), 2);
    EXPECT_EQ(cellText(indexes, 0, TIndexesModel::clmIndexName), "uk_email");
    EXPECT_EQ(cellText(indexes, 0, TIndexesModel::clmIndexType), "UNIQUE");
    EXPECT_EQ(cellText(indexes, 1, TIndexesModel::clmColumns), "customer_id,placed");
    EXPECT_EQ(cellText(indexes, 1, TIndexesModel::clmIndexType), "NON_UNIQUE");
    SaveScreenshot(dialog, "CreateTableDlg_ViewTableStructIndexes");

    // In read-only mode OK closes without showing anything and without running any statement.
    QTest::mouseClick(Child<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
    EXPECT_TRUE(source.DesignerCloses());
    EXPECT_TRUE(source.Context.Dialogs.Shown.empty());
    EXPECT_EQ(source.ShowCreateTable("orders"), before);
}

// The server's refusal reaches the user; a table another client dropped first just goes from
// the tree, as the user wanted.
TEST(TDBObjectView, DropTableShowsRefusalsButNotATableAlreadyGone)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TSourceTree source(mysql);
    // Confirmation prompts are answered yes, so Drop Table proceeds to the server.
    source.Context.Dialogs.ConfirmAnswer = true;
    // The foreign key from order_lines makes the server refuse to drop orders.
    source.Checker().ExecSQL("create table order_lines (id int primary key, order_id int, "
                             "foreign key (order_id) references orders (id))");
    source.Select("orders");
    // The tree reads again even after the refusal, and orders stays listed.
    EXPECT_TRUE(source.Refreshes([&] { source.Item("mnuDropTable")->trigger(); }));
    ASSERT_EQ(source.Context.Dialogs.Texts("error").size(), 1);
    EXPECT_TRUE(source.Context.Dialogs.Texts("error")[0].contains("foreign key"))
        << source.Context.Dialogs.Texts("error")[0].toStdString();
    EXPECT_TRUE(source.Tables().contains("orders"));

    source.Select("old orders");
    // Another client drops the table first. The later drop adds no error, since the count stays at
    // one, and the table simply leaves the tree.
    source.Checker().ExecSQL("drop table " + source.Qualified("old orders"));
    EXPECT_TRUE(source.Refreshes([&] { source.Item("mnuDropTable")->trigger(); }));
    EXPECT_EQ(source.Context.Dialogs.Texts("error").size(), 1);
    EXPECT_FALSE(source.Tables().contains("old orders"));
}

// Drop Table asks first; declined nothing happens, confirmed the table goes and the tree
// follows. The name is quoted: it holds a blank.
TEST(TDBObjectView, DropTableAsksThenDropsAndRefreshes)
{
    TARVELOX_REQUIRE_SERVER(mysql, MysqlTestServer, "MariaDB");
    TSourceTree source(mysql);
    // database() is the schema made current by "use" on the checker connection.
    const std::string count = "select count(*) from information_schema.tables where "
                              "table_schema = database() and table_name = 'old orders'";
    source.Select("old orders");
    source.Context.Dialogs.ConfirmAnswer = false;
    source.Item("mnuDropTable")->trigger();
    // The prompt quotes the name as the tree shows it, with the blank.
    EXPECT_EQ(source.Context.Dialogs.Texts("confirm"), QStringList{"Drop table old orders?"});
    // Gives background work time to run, so a declined drop can be seen to leave the table on the
    // server.
    QTest::qWait(100);
    EXPECT_EQ(source.Checker().QueryValue(count), "1");
    EXPECT_TRUE(source.Tables().contains("old orders"));

    source.Context.Dialogs.ConfirmAnswer = true;
    source.Select("old orders");
    // The Delete key takes the same path as the menu item, so a second confirmation is asked.
    EXPECT_TRUE(source.Refreshes([&] { QTest::keyClick(source.Tree, Qt::Key_Delete); }));
    EXPECT_EQ(source.Context.Dialogs.Texts("confirm").size(), 2);
    EXPECT_TRUE(source.Context.Dialogs.Texts("error").isEmpty());
    EXPECT_EQ(source.Checker().QueryValue(count), "0");
    EXPECT_EQ(source.Tables(), QStringList{"orders"});
    // Only orders remains, and Drop Table is disabled after the refresh.
    EXPECT_FALSE(source.Item("mnuDropTable")->isEnabled());
}
