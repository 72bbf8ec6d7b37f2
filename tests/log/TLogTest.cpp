/*
 * Tests the logging layer. A logger passes "[level]\tmessage" to each attached appender whose
 * level the message reaches. The registry looks names up without regard to case and falls back to
 * "global". Global also feeds the debug memory log and receives errors from the helpers below the
 * loggers. The memory appender trims to MaxSize behind "......" only when its size check runs, and
 * the file appender stamps lines and appends to an existing file. TRecordingAppender keeps the raw
 * lines so the tests can compare exact text.
 */
#include "TestSupport.h"
#include "UExceptions.h"
#include "ULog.h"
#include "UMyIniFile.h"
#include "URttiUtil.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Records what reaches it, without the timestamp a memory appender adds.
class TRecordingAppender : public TLogAppender
{
public:
    void Append(const std::string &line) override { Lines.push_back(line); }
    std::vector<std::string> Lines;
};

} // namespace

TEST(TLogger, AppenderBelowTheMessageLevelIsSkipped)
{
    TLogger logger("levels");
    TRecordingAppender errors;
    errors.Level = TLogLevel::Error;
    logger.AddAppender(&errors);

    logger.Info("not for you");
    EXPECT_TRUE(errors.Lines.empty());
    logger.Error("broken");
    ASSERT_EQ(errors.Lines.size(), 1u);
    // At the logger level the line carries only the level tag and a tab before the message, with
    // no timestamp.
    EXPECT_EQ(errors.Lines[0], "[error]\tbroken");
    logger.Log(TLogLevel::Fatal, "gone");
    EXPECT_EQ(errors.Lines.back(), "[fatal]\tgone");
}

TEST(TLogger, SharedAppenderReceivesFromEveryLoggerAndEveryAttachment)
{
    TLogger first("first");
    TLogger second("second");
    TRecordingAppender shared;
    first.AddAppender(&shared);
    // Attaching the same appender twice is not merged: it then gets each of that logger's messages
    // twice.
    first.AddAppender(&shared);
    second.AddAppender(&shared);

    first.Debug("a");
    second.Log(TLogLevel::Warn, "b");
    // The Debug from first arrives once per attachment, so twice, and the Warn from second once;
    // the appender's default level lets debug through.
    EXPECT_EQ(shared.Lines, (std::vector<std::string>{"[debug]\ta", "[debug]\ta", "[warn]\tb"}));
}

TEST(TLog, LoggerNamesIgnoreCaseAndDefaultToGlobal)
{
    EXPECT_EQ(&TLog::GetLogger("CMDLINE"), &TLog::GetLogger("cmdline"));
    EXPECT_EQ(&TLog::GetLogger(), &TLog::GetLogger("global"));
    EXPECT_NE(&TLog::GetLogger("cmdline"), &TLog::GetLogger("Global"));
}

TEST(TDebugHelper, GlobalFeedsTheDebugMemoryLog)
{
    TDebugHelper::ClearLog();
    TLog::GetLogger("Global").Debug("traced step");
    const std::string text = TDebugHelper::GetLogText();
    // The memory log line has a timestamp with milliseconds, a tab, the level tag, another tab,
    // the message and CRLF.
    EXPECT_TRUE(std::regex_match(
        text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\t\[debug\]\ttraced step\r\n)")))
        << text;
    TDebugHelper::ClearLog();
    EXPECT_EQ(TDebugHelper::GetLogText(), "");
}

// The helpers below the loggers reach "Global" through the writer the logger registry installs.
TEST(TLog, ErrorsOfTheGroundLayerReachGlobal)
{
    TRecordingAppender appender;
    TLogger &global = TLog::GetLogger("Global");
    global.AddAppender(&appender);
    // The failed class lookup both throws and logs the first error. The ini write into a missing
    // folder logs the second error, which names the path; neither the write nor the destructor at
    // the closing brace may throw here.
    EXPECT_THROW(TRttiUtil::CreateObject("UNowhere.TNowhere"), Exception);
    {
        TMyIniFile ini("/nonexistent-folder/settings.ini");
        ini.WriteString("Section", "Key", "value");
    }
    // The appender is removed before the ASSERT below. An early return would otherwise leave
    // Global holding a pointer to this local object.
    global.RemoveAppender(&appender);
    ASSERT_EQ(appender.Lines.size(), 2u);
    EXPECT_EQ(appender.Lines[0], "[error]\tCan not find class type: UNowhere.TNowhere");
    EXPECT_EQ(appender.Lines[1].rfind("[error]\t", 0), 0u) << appender.Lines[1];
    EXPECT_NE(appender.Lines[1].find("/nonexistent-folder/settings.ini"), std::string::npos)
        << appender.Lines[1];
}

TEST(TMemoryLogAppender, SizeIsCheckedOnceEveryThousandAndOneAppends)
{
    TMemoryLogAppender memory;
    memory.MaxSize = 1024;
    const std::string message(40, 'x');
    // 1000 appends of 40 characters plus CRLF make 42000 bytes, far past 1024, and none of them
    // triggers the size check.
    for (int i = 0; i < 1000; ++i)
        memory.Append(message);
    EXPECT_GT(memory.GetText().size(), 1024u) << "no check before the 1001st append";

    // The 1001st append runs the check and cuts the text to exactly MaxSize: "......" first, and
    // the newest line with its CRLF last.
    memory.Append("last");
    const std::string text = memory.GetText();
    EXPECT_EQ(text.size(), 1024u);
    EXPECT_EQ(text.substr(0, 6), "......");
    EXPECT_EQ(text.substr(text.size() - 6), "last\r\n");
}

// The kept lines are exactly what cutting the whole text to its last bytes behind "......"
// and reading it back into lines gives, line breaks inside lines and cuts inside a line break
// included.
TEST(TMemoryLogAppender, TrimmingKeepsWhatCuttingTheWholeTextKeeps)
{
    // This is the reference model. It joins the lines with CRLF and keeps the last maxSize minus 6
    // bytes behind "......". It then splits at CRLF, lone CR or lone LF, so a cut between CR and
    // LF leaves a leading LF that reads back as an empty line.
    const auto cutAndSplit = [](const std::vector<std::string> &lines, size_t maxSize) {
        std::string text;
        for (const std::string &line : lines)
            text += line + "\r\n";
        if (text.size() <= maxSize)
            return lines;
        // For example, with maxSize 200 the last 194 bytes are kept after the six dots, giving
        // exactly 200.
        const std::string kept = "......" + text.substr(text.size() - (maxSize - 6));
        std::vector<std::string> result;
        size_t start = 0;
        while (start < kept.size()) {
            const size_t end = kept.find_first_of("\r\n", start);
            if (end == std::string::npos) {
                result.push_back(kept.substr(start));
                break;
            }
            result.push_back(kept.substr(start, end - start));
            start = end +
                    (kept[end] == '\r' && end + 1 < kept.size() && kept[end + 1] == '\n' ? 2 : 1);
        }
        return result;
    };
    const std::string shapes[] = {"plain",  "",     "two\r\nlines", "bare\nbreak",
                                  "ends\r", "\r\n", "lone\rreturn"};
    // Each step moves the cut one byte, and the maxSize term in the shape index also changes which
    // shape the run starts with.
    for (int maxSize = 200; maxSize <= 260; ++maxSize) {
        SCOPED_TRACE("MaxSize " + std::to_string(maxSize));
        TMemoryLogAppender memory;
        memory.MaxSize = maxSize;
        for (int i = 0; i < 1000; ++i)
            memory.Append(shapes[(i + maxSize) % std::size(shapes)]);
        // These are the lines after 1000 appends, still untrimmed because no check has run yet;
        // the next append triggers the trim.
        std::vector<std::string> before = memory.Lines();
        memory.Append("last");
        const std::vector<std::string> after = memory.Lines();
        ASSERT_FALSE(after.empty());
        before.push_back(after.back());
        EXPECT_EQ(after, cutAndSplit(before, static_cast<size_t>(maxSize)));
    }
}

TEST(TMemoryLogAppender, NoLimitKeepsEverything)
{
    TMemoryLogAppender memory;
    // 1500 appends go past the 1001st check, yet with no MaxSize set every line stays.
    for (int i = 0; i < 1500; ++i)
        memory.Append("line");
    EXPECT_EQ(memory.Lines().size(), 1500u);
}

TEST(TFileLogAppender, CreatesThenAppendsStampedLines)
{
    const std::string file = MakeTempFolder("log") + "/run.log";
    // The existing content must survive, which shows the appender adds to the file rather than
    // replacing it.
    WriteFile(file, "kept\r\n");
    TLogger logger("file");
    TFileLogAppender appender(file);
    appender.Level = TLogLevel::Info;
    logger.AddAppender(&appender);

    logger.Debug("below the level");
    // The embedded CRLF is written as it stands, with one stamp for the whole message.
    logger.Info("two\r\nlines");
    logger.Error("third");
    const std::string content = ReadFile(file);
    const std::regex expected(R"(kept\r\n)"
                              R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] \[info\]\ttwo\r\nlines\r\n)"
                              R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] \[error\]\tthird\r\n)");
    EXPECT_TRUE(std::regex_match(content, expected)) << content;
}

TEST(TFileLogAppender, EmptyNameWritesNothingAndMissingFolderFails)
{
    TFileLogAppender nowhere("");
    // With an empty name, Append returns without writing and without throwing.
    EXPECT_NO_THROW(nowhere.Append("[info]\tx"));

    TFileLogAppender missing(MakeTempFolder("log") + "/no/such/folder/run.log");
    EXPECT_THROW(missing.Append("[info]\tx"), EInOutError);
    // The lock was released: a good appender still writes.
    const std::string file = MakeTempFolder("log") + "/after.log";
    TFileLogAppender good(file);
    good.Append("[info]\tfine");
    EXPECT_NE(ReadFile(file).find("fine"), std::string::npos);
}
