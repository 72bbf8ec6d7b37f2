/*
 * Tests the GUI's background server worker, its window-state store and its screenshot helper
 * against a running Qt event loop. Each TServerWorker test posts jobs with a receiver object and a
 * Done callback, then spins the event loop with qWait or qWaitFor, because the Done callbacks run
 * on the GUI thread. These tests check run order and tokens, how exceptions come back, what
 * happens when a receiver is gone, how Stop behaves and how connection state is read. The store
 * test saves widget geometry under a form name and restores it into fresh widgets. The screenshot
 * test changes an environment variable and puts it back at the end.
 */
#include "ScreenshotSupport.h"
#include "TestSupport.h"
#include "UExceptions.h"
#include "UMongoWire.h"
#include "UServerWorker.h"
#include "UUniConnection.h"
#include "UWindowState.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

TEST(TServerWorker, RunsJobsInOrderOffTheGuiThreadAndAnswersByToken)
{
    TServerWorker worker("test");
    QObject receiver;
    std::vector<int> order;
    std::atomic<bool> offGuiThread{true};
    QThread *guiThread = QThread::currentThread();
    std::vector<TServerJobResult> results;
    QSignalSpy finished(&worker, &TServerWorker::JobFinished);
    // Captures number and fail by value so each job keeps its own; the job records its order and
    // clears offGuiThread if it ever runs on the GUI thread, and the Done checks the opposite;
    // Post's return value is the job's token.
    const auto post = [&](int number, bool fail) {
        return worker.Post(
            &receiver,
            [&, number, fail] {
                if (QThread::currentThread() == guiThread)
                    offGuiThread = false;
                order.push_back(number);
                if (fail)
                    throw Exception("job " + std::to_string(number) + " failed");
            },
            [&](const TServerJobResult &result) {
                EXPECT_EQ(QThread::currentThread(), guiThread);
                results.push_back(result);
            });
    };
    const quint64 first = post(1, false);
    const quint64 second = post(2, true);
    const quint64 third = post(3, false);
    // Busy right after posting, before the event loop has delivered any Done.
    EXPECT_TRUE(worker.IsBusy());
    // qWaitFor processes events for up to 5000 ms; the Done callbacks fill results only through
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 3; }, 5000));
    EXPECT_FALSE(worker.IsBusy());
    EXPECT_TRUE(offGuiThread);
    // Job 2 throws, yet job 3 still runs after it: a failure does not stop the queue.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(results[0].Token, first);
    EXPECT_FALSE(results[0].Failed);
    EXPECT_EQ(results[1].Token, second);
    EXPECT_TRUE(results[1].Failed);
    // The exception's message travels in Error while Failed marks the job.
    EXPECT_EQ(results[1].Error, "job 2 failed");
    EXPECT_EQ(results[2].Token, third);
    // JobFinished is emitted once per job, the failed one included.
    EXPECT_EQ(finished.count(), 3);
}

TEST(TServerWorker, TheWindowLivesWhileAJobWaitsAndAGoneReceiverGetsNothing)
{
    TServerWorker worker("test");
    auto receiver = std::make_unique<QObject>();
    std::atomic<bool> release{false};
    bool called = false;
    worker.Post(
        receiver.get(),
        [&release] {
            // Holds the worker busy until the GUI thread sets release, so the test controls when
            // the job ends.
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [&called](const TServerJobResult &) { called = true; });
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    QTest::qWait(200);
    // With a 10 ms timer over a 200 ms wait, at least 5 ticks show the event loop kept running
    // while the job blocked the worker.
    EXPECT_GE(ticks, 5) << "the GUI thread went on while the job ran";
    // The receiver is destroyed while its job still runs; JobFinished must still come, but the
    // Done must never be called.
    receiver.reset();
    release = true;
    QSignalSpy finished(&worker, &TServerWorker::JobFinished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(called);
}

TEST(TServerWorker, StopWaitsForTheRunningJobAndRefusesLaterOnes)
{
    TServerWorker worker("test");
    QObject receiver;
    std::atomic<bool> ran{false};
    worker.Post(
        &receiver,
        [&ran] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ran = true;
        },
        [](const TServerJobResult &) {});
    // The 20 ms wait lets the 100 ms job start, so Stop has a running job to wait for; ran being
    // true straight after Stop shows it blocked until the job ended.
    QTest::qWait(20);
    worker.Stop();
    EXPECT_TRUE(ran);
    TServerJobResult late;
    // A job posted after Stop does not run, but its Done still arrives with a nonzero token and
    // Failed set.
    worker.Post(
        &receiver, [] {}, [&late](const TServerJobResult &result) { late = result; });
    ASSERT_TRUE(QTest::qWaitFor([&late] { return late.Token != 0; }, 2000));
    EXPECT_TRUE(late.Failed);
}

// A job's exception comes back to the GUI thread as itself: handlers catch it by class and read
// its code as they would on the worker.
TEST(TServerWorker, AJobsExceptionIsRethrownOnTheGuiThreadWithItsClassAndCode)
{
    enum TKind
    {
        MongoCommand,
        MysqlServer,
        Abort
    };
    // One case per exception class: the Mongo command error with its code and server message, the
    // MySQL-style error with its number 1146, and the abort, each with the Error text expected.
    const struct
    {
        TKind Kind;
        std::function<void()> Throw;
        QString Error;
    } cases[] = {
        {MongoCommand,
         [] { throw EMongoCommandError("E11000 duplicate key", DuplicateKeyCode, "dup key"); },
         "E11000 duplicate key"},
        {MysqlServer, [] { throw EUniError("Table 'shop.gone' doesn't exist", 1146); },
         "Table 'shop.gone' doesn't exist"},
        {Abort, [] { throw EAbort(); }, "Operation aborted"},
    };
    TServerWorker worker("test");
    QObject receiver;
    QThread *guiThread = QThread::currentThread();
    for (const auto &testCase : cases) {
        std::optional<TServerJobResult> result;
        worker.Post(&receiver, testCase.Throw,
                    [&result](const TServerJobResult &finished) { result = finished; });
        ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 5000));
        ASSERT_EQ(QThread::currentThread(), guiThread);
        EXPECT_TRUE(result->Failed);
        EXPECT_EQ(result->Error, testCase.Error);
        // Aborted() is expected true only for the EAbort case.
        EXPECT_EQ(result->Aborted(), testCase.Kind == Abort);
        // RethrowError throws the original class again; each catch checks that the case's kind
        // matches, and ADD_FAILURE catches the case where nothing is thrown.
        try {
            result->RethrowError();
            ADD_FAILURE() << "nothing was rethrown";
        } catch (const EMongoCommandError &error) {
            EXPECT_EQ(testCase.Kind, MongoCommand);
            EXPECT_EQ(error.Code, DuplicateKeyCode);
            EXPECT_EQ(error.ServerMessage, "dup key");
        } catch (const EUniError &error) {
            EXPECT_EQ(testCase.Kind, MysqlServer);
            EXPECT_EQ(error.ErrorCode(), 1146u);
        } catch (const EAbort &) {
            EXPECT_EQ(testCase.Kind, Abort);
        }
    }
    std::optional<TServerJobResult> success;
    worker.Post(
        &receiver, [] {}, [&success](const TServerJobResult &finished) { success = finished; });
    ASSERT_TRUE(QTest::qWaitFor([&success] { return success.has_value(); }, 5000));
    EXPECT_FALSE(success->Failed);
    // A job that succeeded has nothing to rethrow.
    EXPECT_NO_THROW(success->RethrowError());
}

// The window learns a connection's state from its worker, which reads it after every job: the
// state is current when the job's Done runs, and a change is signalled once.
TEST(TServerWorker, PublishesItsConnectionsStateBeforeTheJobsDone)
{
    TServerWorker worker("test");
    QObject receiver;
    QThread *guiThread = QThread::currentThread();
    // Touched by the worker's thread alone, as a connection is.
    bool connected = false;
    std::atomic<bool> probedOffGuiThread{true};
    // The probe runs on the worker's thread after each job and builds the state from connected; a
    // check of its thread proves it never runs on the GUI thread.
    worker.SetStateProbe([&] {
        if (QThread::currentThread() == guiThread)
            probedOffGuiThread = false;
        return TConnectionState{connected, connected ? "root@db:3306:shop" : "", "shop"};
    });
    QSignalSpy changed(&worker, &TServerWorker::ConnectionStateChanged);
    const struct
    {
        bool Connect;
        int Signals;
    } steps[] = {{true, 1}, {true, 1}, {false, 2}};
    for (const auto &step : steps) {
        std::optional<TConnectionState> seen;
        worker.Post(
            &receiver, [&connected, connect = step.Connect] { connected = connect; },
            [&worker, &seen](const TServerJobResult &) { seen = worker.ConnectionState(); });
        ASSERT_TRUE(QTest::qWaitFor([&seen] { return seen.has_value(); }, 5000));
        EXPECT_EQ(seen->Connected, step.Connect);
        EXPECT_EQ(worker.IsConnected(), step.Connect);
        EXPECT_EQ(seen->Name, step.Connect ? "root@db:3306:shop" : "");
        EXPECT_EQ(changed.count(), step.Signals);
    }
    EXPECT_TRUE(probedOffGuiThread);
    // The last signal's argument carries the disconnected state.
    EXPECT_FALSE(changed.last().first().value<TConnectionState>().Connected);
}

TEST(TWindowStateStore, RestoresSplittersAndOnlySensibleColumnWidths)
{
    TWindowStateStore store("Tarvelox/Tests");
    QSplitter splitter;
    splitter.setObjectName("splTest");
    splitter.addWidget(new QLabel("left"));
    splitter.addWidget(new QLabel("right"));
    splitter.resize(400, 100);
    splitter.show();
    // Sizes are set after show and resize, so the splitter has room for 120 plus 280.
    splitter.setSizes({120, 280});
    store.SaveSplitter("TestForm", splitter);
    // The restored splitter has the same object name and size as the saved one.
    QSplitter restored;
    restored.setObjectName("splTest");
    restored.addWidget(new QLabel("left"));
    restored.addWidget(new QLabel("right"));
    restored.resize(400, 100);
    restored.show();
    store.RestoreSplitter("TestForm", restored);
    EXPECT_EQ(restored.sizes(), splitter.sizes());

    QTableWidget grid(1, 3);
    grid.horizontalHeader()->resizeSection(0, 150);
    // A width of 9000 is saved on purpose, so the restore can show it is rejected.
    grid.horizontalHeader()->resizeSection(1, 9000);
    grid.horizontalHeader()->resizeSection(2, 90);
    store.SaveColumns("TestForm", "grdTest", *grid.horizontalHeader());
    QTableWidget other(1, 4);
    other.horizontalHeader()->resizeSection(1, 70);
    other.horizontalHeader()->resizeSection(3, 60);
    // Restored into four columns: 0 and 2 take the saved 150 and 90, 1 keeps its own 70 because
    // 9000 is refused, and 3 keeps 60 because the saved list has only three widths.
    store.RestoreColumns("TestForm", "grdTest", *other.horizontalHeader());
    EXPECT_EQ(other.horizontalHeader()->sectionSize(0), 150);
    EXPECT_EQ(other.horizontalHeader()->sectionSize(1), 70)
        << "9000 pixels is no width to restore";
    EXPECT_EQ(other.horizontalHeader()->sectionSize(2), 90);
    EXPECT_EQ(other.horizontalHeader()->sectionSize(3), 60) << "a column the list lacks";
}

TEST(TScreenshotSupport, WritesANonBlankPictureOnlyWhenAFolderIsNamed)
{
    // Kept so the variable can be put back as it was when the test ends.
    const QByteArray saved = qgetenv("TARVELOX_SCREENSHOT_DIR");
    const QString folder = QString::fromStdString(MakeTempFolder("screenshots"));
    QLabel label("Tarvelox draws its windows with real data.");
    label.resize(420, 80);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));

    // With the variable unset, SaveScreenshot writes nothing.
    qunsetenv("TARVELOX_SCREENSHOT_DIR");
    SaveScreenshot(&label, "Label");
    EXPECT_FALSE(QFile::exists(folder + "/Label.png"));

    qputenv("TARVELOX_SCREENSHOT_DIR", folder.toLocal8Bit());
    SaveScreenshot(&label, "Label");
    const QImage image(folder + "/Label.png");
    EXPECT_EQ(image.size(), QSize(420, 80));
    // CheckScreenshot returns an empty string for a good picture, "blank: 1 colours" for a
    // single-colour image and "missing" when there is no file.
    EXPECT_EQ(CheckScreenshot(folder + "/Label.png"), "");

    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    blank.save(folder + "/Blank.png");
    EXPECT_EQ(CheckScreenshot(folder + "/Blank.png"), "blank: 1 colours");
    EXPECT_EQ(CheckScreenshot(folder + "/Missing.png"), "missing");
    // An empty saved value is put back as unset.
    if (saved.isEmpty())
        qunsetenv("TARVELOX_SCREENSHOT_DIR");
    else
        qputenv("TARVELOX_SCREENSHOT_DIR", saved);
}
