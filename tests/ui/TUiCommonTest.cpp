#include "ScreenshotSupport.h"
#include "TestSupport.h"
#include "UExceptions.h"
#include "UServerWorker.h"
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
    EXPECT_TRUE(worker.IsBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 3; }, 5000));
    EXPECT_FALSE(worker.IsBusy());
    EXPECT_TRUE(offGuiThread);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(results[0].Token, first);
    EXPECT_FALSE(results[0].Failed);
    EXPECT_EQ(results[1].Token, second);
    EXPECT_TRUE(results[1].Failed);
    EXPECT_EQ(results[1].Error, "job 2 failed");
    EXPECT_EQ(results[2].Token, third);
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
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [&called](const TServerJobResult &) { called = true; });
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    QTest::qWait(200);
    EXPECT_GE(ticks, 5) << "the GUI thread went on while the job ran";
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
    QTest::qWait(20);
    worker.Stop();
    EXPECT_TRUE(ran);
    TServerJobResult late;
    worker.Post(
        &receiver, [] {}, [&late](const TServerJobResult &result) { late = result; });
    ASSERT_TRUE(QTest::qWaitFor([&late] { return late.Token != 0; }, 2000));
    EXPECT_TRUE(late.Failed);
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
    splitter.setSizes({120, 280});
    store.SaveSplitter("TestForm", splitter);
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
    grid.horizontalHeader()->resizeSection(1, 9000);
    grid.horizontalHeader()->resizeSection(2, 90);
    store.SaveColumns("TestForm", "grdTest", *grid.horizontalHeader());
    QTableWidget other(1, 4);
    other.horizontalHeader()->resizeSection(1, 70);
    other.horizontalHeader()->resizeSection(3, 60);
    store.RestoreColumns("TestForm", "grdTest", *other.horizontalHeader());
    EXPECT_EQ(other.horizontalHeader()->sectionSize(0), 150);
    EXPECT_EQ(other.horizontalHeader()->sectionSize(1), 70)
        << "9000 pixels is no width to restore";
    EXPECT_EQ(other.horizontalHeader()->sectionSize(2), 90);
    EXPECT_EQ(other.horizontalHeader()->sectionSize(3), 60) << "a column the list lacks";
}

TEST(TScreenshotSupport, WritesANonBlankPictureOnlyWhenAFolderIsNamed)
{
    const QByteArray saved = qgetenv("TARVELOX_SCREENSHOT_DIR");
    const QString folder = QString::fromStdString(MakeTempFolder("screenshots"));
    QLabel label("Tarvelox draws its windows with real data.");
    label.resize(420, 80);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));

    qunsetenv("TARVELOX_SCREENSHOT_DIR");
    SaveScreenshot(&label, "Label");
    EXPECT_FALSE(QFile::exists(folder + "/Label.png"));

    qputenv("TARVELOX_SCREENSHOT_DIR", folder.toLocal8Bit());
    SaveScreenshot(&label, "Label");
    const QImage image(folder + "/Label.png");
    EXPECT_EQ(image.size(), QSize(420, 80));
    EXPECT_EQ(CheckScreenshot(folder + "/Label.png"), "");

    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    blank.save(folder + "/Blank.png");
    EXPECT_EQ(CheckScreenshot(folder + "/Blank.png"), "blank: 1 colours");
    EXPECT_EQ(CheckScreenshot(folder + "/Missing.png"), "missing");
    if (saved.isEmpty())
        qunsetenv("TARVELOX_SCREENSHOT_DIR");
    else
        qputenv("TARVELOX_SCREENSHOT_DIR", saved);
}
