#include <gtest/gtest.h>

#include <vector>

#include "RelayBook.h"

namespace {

constexpr qint64 kAnswerWait = 5000;

// One event at Dot's relay with the host, and what the book made of it:
//   ask    the player's request: passed, waits or dropped
//   leave  the player's leave or its going: "told" when the host is to hear of it
//   cut    the lobby ends the relay (a hold ran out): "told" likewise
//   word   the host's Disconnect: ended, answered (+passed when a request that waited goes now) or stray
//   line   any other line of the host's: carried or dropped
//   play   any other line of the player's: carried or dropped
//   soon   the clock just short of the last deadline: "passed" when a request goes now
//   late   the clock at the last deadline
//   clear  the host withdrew
struct Book
{
    RelayBook book;
    qint64 now = 1000;
    qint64 deadline = 0;

    std::string Do(const std::string& event)
    {
        const QString dot = QStringLiteral("dot");
        if (event == "ask") {
            switch (book.Request(dot)) {
            case RelayBook::Asked::Passed:
                return "passed";
            case RelayBook::Asked::Waits:
                return "waits";
            case RelayBook::Asked::Dropped:
                return "dropped";
            }
        }
        if (event == "leave" || event == "cut") {
            if (!(event == "leave" ? book.Leave(dot, now + kAnswerWait) : book.Cut(dot, now + kAnswerWait)))
                return "-";
            deadline = now + kAnswerWait;
            return "told";
        }
        if (event == "word") {
            bool passed = false;
            switch (book.Disconnect(dot, &passed)) {
            case RelayBook::HostWord::Ended:
                return "ended";
            case RelayBook::HostWord::Answered:
                return passed ? "answered+passed" : "answered";
            case RelayBook::HostWord::Stray:
                return "stray";
            }
        }
        if (event == "line")
            return book.HostLine(dot) ? "carried" : "dropped";
        if (event == "play")
            return book.PlayerLine(dot) ? "carried" : "dropped";
        if (event == "soon" || event == "late") {
            now = std::max(now, deadline - (event == "soon" ? 1 : 0));
            const QStringList passed = book.Expire(now);
            return passed.isEmpty() ? "-" : passed == QStringList{dot} ? "passed" : "?";
        }
        if (event == "clear") {
            book.Clear();
            return "-";
        }
        return "?";
    }
    std::string State() const
    {
        const QString dot = QStringLiteral("dot");
        return book.Open(dot) ? "open" : book.Closing(dot) ? "closing" : book.Size() == 0 ? "none" : "?";
    }
};

// Every order of the two ends' lines, the player's going and the deadline, as a table: each
// step is an event and what the book made of it, then the relay's state at the end.
TEST(RelayBookTest, EveryOrderOfEventsEndsEachRelayOnceAndPassesEveryRequestOnceTheLastHasEnded)
{
    const struct
    {
        const char* sequence;
        std::vector<std::pair<std::string, std::string>> steps;
        const char* state;
    } cases[] = {
        {"asks", {{"ask", "passed"}, {"line", "carried"}, {"play", "carried"}}, "open"},
        {"asks twice", {{"ask", "passed"}, {"ask", "dropped"}}, "open"},
        {"is refused, asks again", {{"ask", "passed"}, {"line", "carried"}, {"word", "ended"}, {"play", "dropped"}, {"ask", "passed"}}, "open"},
        {"sits, leaves, is answered, asks again",
         {{"ask", "passed"}, {"line", "carried"}, {"leave", "told"}, {"line", "dropped"}, {"word", "answered"}, {"ask", "passed"}},
         "open"},
        {"leaves and asks again before the answer",
         {{"ask", "passed"}, {"leave", "told"}, {"ask", "waits"}, {"play", "dropped"}, {"word", "answered+passed"}, {"line", "carried"}},
         "open"},
        {"cancels, asks, cancels again before the answer: nothing waits",
         {{"ask", "passed"}, {"leave", "told"}, {"ask", "waits"}, {"leave", "-"}, {"word", "answered"}}, "none"},
        {"goes while seated, and the host answers after",
         {{"ask", "passed"}, {"line", "carried"}, {"leave", "told"}, {"word", "answered"}, {"ask", "passed"}}, "open"},
        {"leaves, then goes at once", {{"ask", "passed"}, {"leave", "told"}, {"leave", "-"}, {"word", "answered"}}, "none"},
        {"the lobby cuts an open relay: the host's word ends it",
         {{"ask", "passed"}, {"line", "carried"}, {"cut", "told"}, {"line", "dropped"}, {"play", "dropped"}, {"cut", "-"},
          {"word", "answered"}, {"ask", "passed"}},
         "open"},
        {"leaves and asks again, and the lobby's hold runs out before the answer: the request still waits",
         {{"ask", "passed"}, {"leave", "told"}, {"ask", "waits"}, {"cut", "-"}, {"word", "answered+passed"}, {"line", "carried"}},
         "open"},
        {"leaves and asks again, the hold runs out, the host never answers",
         {{"ask", "passed"}, {"leave", "told"}, {"ask", "waits"}, {"cut", "-"}, {"late", "passed"}}, "open"},
        {"the host never answers: the request waits until the deadline",
         {{"ask", "passed"}, {"leave", "told"}, {"ask", "waits"}, {"soon", "-"}, {"late", "passed"}, {"line", "carried"}}, "open"},
        {"the host answers past the deadline: its word is the last relay's",
         {{"ask", "passed"}, {"leave", "told"}, {"ask", "waits"}, {"late", "passed"}, {"word", "answered"}, {"line", "carried"},
          {"word", "ended"}},
         "none"},
        {"a line of the new relay comes first: no old word is waited for after it",
         {{"ask", "passed"}, {"leave", "told"}, {"ask", "waits"}, {"late", "passed"}, {"line", "carried"}, {"word", "ended"}}, "none"},
        {"leaves again before the old word: both words are waited for",
         {{"ask", "passed"}, {"leave", "told"}, {"ask", "waits"}, {"late", "passed"}, {"leave", "told"}, {"ask", "waits"},
          {"word", "answered"}, {"word", "answered+passed"}, {"line", "carried"}},
         "open"},
        {"nothing waits at the deadline: the relay is forgotten", {{"ask", "passed"}, {"leave", "told"}, {"late", "-"}, {"word", "stray"}},
         "none"},
        {"asks after the deadline, and the host's word comes later still: it ends the new relay",
         {{"ask", "passed"}, {"leave", "told"}, {"late", "-"}, {"ask", "passed"}, {"word", "ended"}}, "none"},
        {"is spoken to unasked", {{"line", "dropped"}, {"word", "stray"}, {"leave", "-"}, {"cut", "-"}}, "none"},
        {"is answered twice", {{"ask", "passed"}, {"word", "ended"}, {"word", "stray"}}, "none"},
        {"the host withdraws while a request waits, and hosts again",
         {{"ask", "passed"}, {"leave", "told"}, {"ask", "waits"}, {"clear", "-"}, {"word", "stray"}, {"ask", "passed"}}, "open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        Book b;
        for (const auto& [event, made] : c.steps)
            EXPECT_EQ(b.Do(event), made) << event;
        EXPECT_EQ(b.State(), c.state);
    }
}

// A closing relay is watched until its word or its deadline, whichever comes first, and then no
// longer: nothing is kept for a player who went and a host that never answers.
TEST(RelayBookTest, AClosingRelayIsWatchedUntilItsWordOrItsDeadlineAndThenForgotten)
{
    RelayBook book;
    for (const char* name : {"ann", "bob", "cy"})
        ASSERT_EQ(book.Request(QLatin1String(name)), RelayBook::Asked::Passed);
    EXPECT_FALSE(book.NextDeadline());
    EXPECT_TRUE(book.Leave(QStringLiteral("bob"), 7000));
    EXPECT_TRUE(book.Cut(QStringLiteral("ann"), 6000));
    EXPECT_EQ(book.NextDeadline(), 6000);
    EXPECT_EQ(book.Disconnect(QStringLiteral("ann")), RelayBook::HostWord::Answered);
    EXPECT_EQ(book.NextDeadline(), 7000);
    EXPECT_TRUE(book.Expire(6999).isEmpty());
    EXPECT_TRUE(book.Closing(QStringLiteral("bob")));
    EXPECT_TRUE(book.Expire(7000).isEmpty());
    EXPECT_FALSE(book.NextDeadline());
    EXPECT_EQ(book.Size(), 1);
    EXPECT_TRUE(book.Open(QStringLiteral("cy")));
}

} // namespace
