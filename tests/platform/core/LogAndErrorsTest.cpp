/*
 * Checks how exceptions held in an exception_ptr are named, worded and matched, how log lines find
 * their logger, and how a hand-driven clock counts. The static Log calls reach whichever Logger
 * the innermost live Logger::Scope has installed, and a LogCapture keeps the lines for the
 * assertions. The tests share no objects, so their order is free.
 */
#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

namespace hs {
namespace {

TEST(Exceptions, TypeNamesSurviveRethrowThroughBase) {
    struct Case {
        std::exception_ptr error;
        const char* type;
        const char* message;
    };
    // A type from outside the platform hierarchy, such as std::runtime_error, is reported under
    // the plain name std::exception, but its message is kept.
    const Case cases[] = {
        {std::make_exception_ptr(TimeoutException("Join timed out after 5000 ms.")), "TimeoutException",
         "Join timed out after 5000 ms."},
        {std::make_exception_ptr(ObjectDisposedException("gone")), "ObjectDisposedException", "gone"},
        {std::make_exception_ptr(ArgumentNullException("token")), "ArgumentNullException",
         "Value cannot be null. (Parameter 'token')"},
        {std::make_exception_ptr(std::runtime_error("boom")), "std::exception", "boom"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExceptionTypeName(c.error), c.type);
        EXPECT_EQ(ExceptionMessage(c.error), c.message);
    }
    try {
        throw ObjectDisposedException("x");
    } catch (const InvalidOperationException& e) {
        // The handler sees only the base type, so the name has to come from the thrown object
        // itself.
        EXPECT_EQ(e.TypeName(), "ObjectDisposedException");
    }
}

TEST(Exceptions, ExceptionIsMatchesTheTypeAndItsSubclasses) {
    const auto canceled = std::make_exception_ptr(TaskCanceledException("c"));
    EXPECT_TRUE(ExceptionIs<OperationCanceledException>(canceled));
    EXPECT_TRUE(ExceptionIs<TaskCanceledException>(canceled));
    EXPECT_FALSE(ExceptionIs<TimeoutException>(canceled));
    // Matching runs one way: a base object does not count as its subclass.
    EXPECT_FALSE(ExceptionIs<TaskCanceledException>(std::make_exception_ptr(OperationCanceledException("o"))));
    EXPECT_FALSE(ExceptionIs<Exception>(std::make_exception_ptr(std::runtime_error("foreign"))));
    EXPECT_FALSE(ExceptionIs<Exception>(nullptr));
}

TEST(Logging, SwitchSilencesOrdinaryLinesButNotForcedOnes) {
    Logger logger("[host]");
    Logger::Scope scope(logger);
    LogCapture capture;
    Log::Info("one");
    logger.enabled = false;
    Log::Error("two");
    Log::Forced(LogLevel::Info, "three");
    // The switch drops even the Error line, so "one" and "three" remain.
    ASSERT_EQ(capture.Entries().size(), 2u);
    EXPECT_EQ(capture.Entries()[0].message, "one");
    EXPECT_EQ(capture.Entries()[1].message, "three");
}

TEST(Logging, EachLoggerHasItsOwnSinks) {
    Logger a, b;
    LogCapture capA(a);
    {
        Logger::Scope scope(b);
        // Must not show up in capA, which listens to a alone.
        Log::Warning("to b");
    }
    {
        Logger::Scope scope(a);
        Log::Exception(std::make_exception_ptr(TimeoutException("late")), "Start");
    }
    EXPECT_EQ(capA.Entries().size(), 1u);
    EXPECT_EQ(capA.Count(LogLevel::Exception, "Start: TimeoutException: late"), 1);
}

TEST(ManualClock, UtcMovesWithMonotonicTime) {
    ManualClock clock(1'000'000);
    // 2.5 s adds 2,500 ms to the starting 1,000,000 ms, and whole seconds drop the remaining 500
    // ms.
    clock.AdvanceSeconds(2.5);
    EXPECT_EQ(clock.NowMicroseconds(), 2'500'000);
    EXPECT_EQ(clock.UtcUnixMilliseconds(), 1'002'500);
    EXPECT_EQ(clock.UtcUnixSeconds(), 1002);
    EXPECT_THROW(clock.AdvanceSeconds(-1), ArgumentOutOfRangeException);
}

}  // namespace
}  // namespace hs
