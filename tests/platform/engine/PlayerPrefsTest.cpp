/*
 * Exercises a store of typed values that is read from its file on construction and written back
 * only when a save is asked for. Most tests write through one PlayerPrefs and then construct
 * another on the same path, so the values compared have been through the disk. Broken files come
 * from raw bytes, from a child process killed while saving, or from a FileWrites subclass that
 * fails after a set number of bytes. Messages are counted with a LogCapture, which has to exist
 * before the call that logs.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/engine/PlayerPrefs.h"

namespace hs::engine {
namespace {

namespace fs = std::filesystem;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep runs going on at the same time out of
        // each other's folders.
        dir_ = fs::temp_directory_path() /
               ("hs-prefs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by a run that never reached TearDown is cleared
        // first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "prefs.json";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Replaces the whole content, and binary mode keeps the damaged bytes exactly as given.
    void WriteRaw(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // A file that can't be opened reads as an empty string, not as an error.
    std::string ReadRaw(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(PlayerPrefsTest, ValuesSurviveAReloadFromDisk) {
    // Mixes multi-byte UTF-8 with quotes, a backslash and a newline, which JSON has to escape.
    const std::string name = "Zoë \xF0\x9F\x98\x80 \"<b>\" \\ \n";  // player-written text
    {
        PlayerPrefs prefs(file_);
        prefs.SetInt("CompletedGamesCount", std::numeric_limits<int>::min());
        prefs.SetInt("Max", std::numeric_limits<int>::max());
        prefs.SetFloat("LookSensitivity", 0.1f);
        // JSON has no number for infinity or NaN, so these two need a form of their own in the
        // file.
        prefs.SetFloat("Inf", -std::numeric_limits<float>::infinity());
        prefs.SetFloat("NaN", std::numeric_limits<float>::quiet_NaN());
        prefs.SetString("UserName", name);
        prefs.SetString("\xD9\x84\xD8\xA7 key", "");
        ASSERT_TRUE(prefs.Save());
    }
    PlayerPrefs again(file_);
    EXPECT_EQ(again.GetInt("CompletedGamesCount"), std::numeric_limits<int>::min());
    EXPECT_EQ(again.GetInt("Max"), std::numeric_limits<int>::max());
    EXPECT_EQ(again.GetFloat("LookSensitivity"), 0.1f);
    EXPECT_EQ(again.GetFloat("Inf"), -std::numeric_limits<float>::infinity());
    // NaN is unequal even to itself, so EXPECT_EQ could not pass here.
    EXPECT_TRUE(std::isnan(again.GetFloat("NaN")));
    EXPECT_EQ(again.GetString("UserName"), name);
    EXPECT_TRUE(again.HasKey("\xD9\x84\xD8\xA7 key"));
    // Loading fills the store without counting as a change.
    EXPECT_FALSE(again.IsDirty());
}

TEST_F(PlayerPrefsTest, OnlySaveWrites) {
    {
        // This store is destroyed while dirty, which shows that the destructor doesn't save.
        PlayerPrefs prefs(file_);
        prefs.SetInt("a", 1);
        EXPECT_TRUE(prefs.IsDirty());
    }
    EXPECT_FALSE(fs::exists(file_));

    PlayerPrefs prefs(file_);
    prefs.SetInt("a", 1);
    EXPECT_TRUE(prefs.SaveIfDirty());
    EXPECT_FALSE(prefs.IsDirty());
    // Only a real difference marks the store dirty: setting the value already held, or deleting a
    // missing key, leaves it as it was.
    prefs.SetInt("a", 1);  // no change
    EXPECT_FALSE(prefs.IsDirty());
    prefs.DeleteKey("missing");
    EXPECT_FALSE(prefs.IsDirty());
    prefs.DeleteKey("a");
    EXPECT_TRUE(prefs.IsDirty());
}

TEST_F(PlayerPrefsTest, AKeyHoldsOneTypeAndOtherTypesReadTheDefault) {
    PlayerPrefs prefs(file_);
    prefs.SetInt("k", 5);
    // The stored 5 isn't converted to 5.0; a read of another type acts as if the key were missing.
    EXPECT_EQ(prefs.GetFloat("k", 2.5f), 2.5f);
    EXPECT_EQ(prefs.GetString("k", "d"), "d");
    // Setting the key with a new type replaces the int, so the next GetInt falls back to -1.
    prefs.SetString("k", "text");
    EXPECT_EQ(prefs.GetInt("k", -1), -1);
    EXPECT_EQ(prefs.GetString("k"), "text");
    EXPECT_EQ(prefs.GetInt("missing", 7), 7);
    EXPECT_EQ(prefs.GetString("missing"), "");
    ASSERT_TRUE(prefs.Save());
    PlayerPrefs again(file_);
    EXPECT_EQ(again.GetInt("k", -1), -1);  // the type survives the file too
    EXPECT_EQ(again.GetString("k"), "text");
}

TEST_F(PlayerPrefsTest, DeleteAllEmptiesTheFileOnSave) {
    {
        PlayerPrefs prefs(file_);
        prefs.SetInt("Terms", 1);
        prefs.SetString("UserName", "x");
        ASSERT_TRUE(prefs.Save());
        // The file still holds both old keys at this point. They go from memory at once, and from
        // disk with the second save.
        prefs.DeleteAll();
        EXPECT_FALSE(prefs.HasKey("Terms"));
        prefs.SetInt("ReloadAgain", 1);
        ASSERT_TRUE(prefs.Save());
    }
    PlayerPrefs again(file_);
    EXPECT_FALSE(again.HasKey("Terms"));
    EXPECT_FALSE(again.HasKey("UserName"));
    EXPECT_EQ(again.GetInt("ReloadAgain"), 1);
}

TEST_F(PlayerPrefsTest, DamagedFilesReadAsEmptyWithAWarning) {
    std::string good;
    {
        PlayerPrefs prefs(file_);
        prefs.SetString("UserName", "someone");
        prefs.SetInt("Sounds", 1);
        ASSERT_TRUE(prefs.Save());
        good = ReadRaw(file_);
    }
    // The cases cover a valid file cut in half, bytes that aren't JSON, and valid JSON whose top
    // level is an array instead of an object.
    const std::string cases[] = {
        good.substr(0, good.size() / 2),  // truncated
        "\xFF\xFE garbage \x01",
        "[1, 2, 3]",
        "",
    };
    for (const auto& bytes : cases) {
        WriteRaw(file_, bytes);
        // Must come before the constructor, since that is where the file is read and the warning
        // logged.
        LogCapture capture;
        PlayerPrefs prefs(file_);
        EXPECT_FALSE(prefs.HasKey("UserName")) << bytes;
        EXPECT_EQ(capture.Count(LogLevel::Warning, "damaged"), 1) << bytes;
        // The next save repairs the file.
        prefs.SetInt("Sounds", 0);
        ASSERT_TRUE(prefs.Save());
        // The default of -1 tells a stored 0 from a missing key.
        EXPECT_EQ(PlayerPrefs(file_).GetInt("Sounds", -1), 0);
    }
}

TEST_F(PlayerPrefsTest, DamagedEntriesAreSkippedAndTheRestKept) {
    // Four entries are bad: 99999999999 is above the largest int, 2147483647, "str" and "f" hold
    // text where numbers belong, and "n" holds a number among the strings.
    WriteRaw(file_, R"({"version":1,"ints":{"ok":3,"big":99999999999,"str":"x"},"floats":{"f":"nope"},)"
                    R"("strings":{"s":"fine","n":5}})");
    LogCapture capture;
    PlayerPrefs prefs(file_);
    EXPECT_EQ(prefs.GetInt("ok"), 3);
    EXPECT_EQ(prefs.GetString("s"), "fine");
    for (const char* key : {"big", "str", "f", "n"}) EXPECT_FALSE(prefs.HasKey(key)) << key;
    // One warning gives the total instead of one for each entry.
    EXPECT_EQ(capture.Count(LogLevel::Warning, "4 damaged entries"), 1);
}

TEST_F(PlayerPrefsTest, AMissingFileIsAFirstRunNotAWarning) {
    LogCapture capture;
    // Neither the file nor its folder exists yet.
    PlayerPrefs prefs(dir_ / "none" / "prefs.json");
    EXPECT_FALSE(prefs.HasKey("x"));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
    prefs.SetInt("x", 1);
    EXPECT_TRUE(prefs.Save());  // creates the folder
    EXPECT_EQ(PlayerPrefs(dir_ / "none" / "prefs.json").GetInt("x"), 1);
}

TEST_F(PlayerPrefsTest, ATempFileLeftByAKilledSaveDoesNotCorruptTheRealOne) {
    {
        PlayerPrefs prefs(file_);
        prefs.SetString("Fusion.ReconnectRecord.v2", "{\"a\":1}");
        ASSERT_TRUE(prefs.Save());
    }
    auto temp = file_;
    temp += ".tmp";
    // Stands for a save that stopped in the middle of a key. Loading must ignore it, and the next
    // save must leave no temp file behind.
    WriteRaw(temp, "{\"version\":1,\"strings\":{\"Fusion.Rec");
    {
        PlayerPrefs prefs(file_);
        EXPECT_EQ(prefs.GetString("Fusion.ReconnectRecord.v2"), "{\"a\":1}");
        prefs.SetInt("n", 2);
        ASSERT_TRUE(prefs.Save());
    }
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(PlayerPrefs(file_).GetInt("n"), 2);
}

TEST_F(PlayerPrefsTest, AProcessKilledWhileSavingLeavesAWholeFile) {
    // A child saves growing values in a loop until it is killed; whatever
    // moment the kill lands on, the file holds one complete save.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this loop, so it can't run the rest of the test or the fixture's
    // clean-up.
    if (child == 0) {
        PlayerPrefs prefs(file_);
        for (int i = 1;; ++i) {
            prefs.SetInt("i", i);
            // The length is tied to i, so 7 goes with 1007 characters. A file mixing two saves
            // would break that match, and the changing size makes saves both grow and shrink.
            prefs.SetString("s", std::string(static_cast<std::size_t>(1000 + i % 5000), 'x'));
            prefs.Save();
        }
    }
    // Waits up to about ten seconds for the first save, then 50 ms more so that the kill falls
    // among later ones.
    for (int waited = 0; !fs::exists(file_) && waited < 10000; ++waited) ::usleep(1000);
    ::usleep(50000);
    ::kill(child, SIGKILL);
    // Once waitpid has returned the child is gone, and nothing can change the file while it is
    // read below.
    int status = 0;
    ::waitpid(child, &status, 0);

    LogCapture capture;
    PlayerPrefs prefs(file_);
    int i = prefs.GetInt("i");
    EXPECT_GT(i, 0);
    // Both values must come from the same pass of the child's loop.
    EXPECT_EQ(prefs.GetString("s").size(), static_cast<std::size_t>(1000 + i % 5000));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
}

// Writes until a chosen byte of the save, then fails every write, as a
// kill or a full disk would cut the save short there.
class WritesCutAt : public FileWrites {
public:
    // The cut counts bytes over all Write calls on this object, not for each call.
    explicit WritesCutAt(std::size_t cut) : cut_(cut) {}
    // With a cut of 10, a write of 8 passes whole, the next is shortened to 2, and later ones fail
    // with EIO. The caller therefore meets a short write before the error.
    long Write(int fd, const void* data, std::size_t size) override {
        std::size_t allowed = cut_ > written_ ? cut_ - written_ : 0;
        if (allowed == 0) {
            errno = EIO;
            return -1;
        }
        long n = FileWrites::Write(fd, data, std::min(size, allowed));
        // Counts what was really written, as the base call may write less than asked or return -1.
        if (n > 0) written_ += static_cast<std::size_t>(n);
        return n;
    }

private:
    std::size_t cut_;
    std::size_t written_ = 0;
};

TEST_F(PlayerPrefsTest, ASaveCutShortAtAnyByteLeavesThePreviousFileWhole) {
    const std::string before = "before";
    const std::string after = "after, and longer than before";
    {
        PlayerPrefs prefs(file_);
        prefs.SetString("UserName", before);
        ASSERT_TRUE(prefs.Save());
    }
    const std::string saved = ReadRaw(file_);
    // Neither name needs escaping, so the file grows by exactly the difference in their lengths:
    // 29 - 6 = 23 bytes.
    const std::size_t full = saved.size() - before.size() + after.size();  // the cut-short save's length
    auto temp = file_;
    temp += ".tmp";
    // From nothing written at all to just the last byte missing; even that save has to count as
    // failed.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, full / 2, full - 1}) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        // Made anew for each cut because its count starts at zero, and declared before prefs so
        // that it outlives it.
        WritesCutAt writes(cut);
        PlayerPrefs prefs(file_, writes);
        prefs.SetString("UserName", after);
        LogCapture capture;
        EXPECT_FALSE(prefs.Save());
        // Staying dirty lets a later SaveIfDirty try again.
        EXPECT_TRUE(prefs.IsDirty());
        EXPECT_EQ(capture.Count(LogLevel::Error, "not saved"), 1);
        EXPECT_EQ(ReadRaw(file_), saved);
        EXPECT_FALSE(fs::exists(temp));
    }
    LogCapture capture;
    EXPECT_EQ(PlayerPrefs(file_).GetString("UserName"), before);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
}

TEST_F(PlayerPrefsTest, InvalidUtf8IsSavedReplacedRatherThanLosingTheFile) {
    PlayerPrefs prefs(file_);
    // The byte FF can't occur in valid UTF-8. It comes back as U+FFFD, the bytes EF BF BD, while
    // the other key is untouched.
    prefs.SetString("UserName", "ab\xFF");
    prefs.SetInt("keep", 4);
    LogCapture capture;
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(capture.Count(LogLevel::Warning, "UTF-8"), 1);
    PlayerPrefs again(file_);
    EXPECT_EQ(again.GetString("UserName"), "ab\xEF\xBF\xBD");
    EXPECT_EQ(again.GetInt("keep"), 4);
}

TEST_F(PlayerPrefsTest, AFailedSaveIsReportedAndStaysDirty) {
    // A file can't take the place of a folder, so this save fails whatever rights the user running
    // the test has.
    fs::create_directories(file_);  // a folder where the file should be
    PlayerPrefs prefs(file_);
    prefs.SetInt("a", 1);
    LogCapture capture;
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(prefs.IsDirty());
    EXPECT_EQ(capture.Count(LogLevel::Error, "not saved"), 1);
}

}  // namespace
}  // namespace hs::engine
