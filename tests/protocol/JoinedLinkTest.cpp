/*
 * Runs the joining player against a scripted host over real loopback sockets and checks the link
 * from end to end. The fixture's host records every line the player sends and can send encoded,
 * raw or killing lines. The tests press Join, then drive the hello, the identification, the keying
 * of the link and the player's indicator colour. Later tests push bad, flooding and split lines,
 * close the link from either end, and map socket errors onto the chat lines the table shows. Two
 * tests bypass the scripted host to get a refused connect and one that is never answered.
 */
#include <QRegularExpression>
#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/QtPrint.h"
#include "ScriptedHost.h"
#include "protocol/LineCodec.h"
#include "shell/StaticText.h"
#include "protocol/LineSplitter.h"
#include "support/LongestLines.h"
#include "support/SlowLink.h"
#include "widgets/HandCanvas.h"

using namespace scripted;
using namespace znkGlobals;

namespace {

// These are the indicator colours compared with StaticText1. The tests below expect blue after
// leaving and for the letters empty and '@', red for 'A', and green once the link is seeded.
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kGreen(0x00, 0xAA, 0x00);

class JoinedLink : public JoinTest
{
protected:
    // Loopback address with the scripted host's listening port, in the host:port form that
    // PressJoin and JoinIP take.
    QString Address() const { return QStringLiteral("127.0.0.1:") + QString::number(host->Port()); }
    // LogError and disconnect messages append to the end of the chat, so the last line is the
    // newest one.
    QString LastChatLine() const { return Chat().split(u'\n').last(); }
};

TEST_F(JoinedLink, ACurrentHostGetsTheHelloThenTheIdentificationAndTheLinkIsSeeded)
{
    ASSERT_TRUE(PressJoin(QStringLiteral("Dot"), Address()));
    // Before the host says anything, the player sends only the hello, carrying the join name.
    EXPECT_EQ(host->lines, QStringList{QStringLiteral("|Usr2|Dot")});
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Leave"));
    EXPECT_TRUE(login->isHidden());
    EXPECT_FALSE(game->HasPref);
    EXPECT_FALSE(SndFX);

    host->Send(GameLine::Chat(GameLine::Connected()));
    ASSERT_TRUE(host->WaitLines(2));
    // mid(6) drops the six characters of '|Usr3|', so the fields count from the name. There are
    // five in all, and the first three are checked: the name, a ten-digit stamp and the version.
    const LineFields usr3(host->lines[1].mid(6));
    EXPECT_TRUE(host->lines[1].startsWith(QLatin1String("|Usr3|")));
    EXPECT_EQ(usr3.Count(), 5);
    EXPECT_EQ(usr3.Text(1), QStringLiteral("Dot"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{10}$")).match(usr3.Text(2)).hasMatch()) << usr3.Text(2).toStdString();
    EXPECT_EQ(usr3.Text(3), GetVersion());
    EXPECT_EQ(game->StaticText1()->TextColor(), kGreen);
    EXPECT_TRUE(game->Client()->Seeded());

    // The host seeds on the identification: a line it keys from the stamp must read cleanly.
    ASSERT_TRUE(WaitUntil([&] { return host->link->Seeded(); }));
    ASSERT_TRUE(Sync());
    EXPECT_FALSE(Chat().contains(QLatin1String("*Error decoding")));
    EXPECT_TRUE(Chat().contains(QLatin1String("*Connected")));
}

TEST_F(JoinedLink, AnOlderHostSeatsOnTheHelloAloneAndTheLinkStaysUnseeded)
{
    ASSERT_TRUE(PressJoin(QStringLiteral("Dot"), Address()));
    // With the host's letter set to 'A' before its hello, the player treats it as an older host
    // and sends no identification after the hello.
    host->link->SetHashType(QStringLiteral("A"));
    host->Send(GameLine::Lines({GameLine::Chat(GameLine::Connected()), GameLine::Chat(QStringLiteral("Welcome"))}));
    ASSERT_TRUE(WaitUntil([&] { return Chat().contains(QLatin1String("Welcome")); }));
    EXPECT_EQ(game->StaticText1()->TextColor(), kRed);
    EXPECT_FALSE(game->Client()->Seeded());
    host->lines.clear();
    EXPECT_EQ(Sent(), QStringList{});
}

TEST_F(JoinedLink, TheIndicatorFollowsTheFirstByteOfTheLetter)
{
    // A relayed link with no lobby: the identification goes nowhere, the colour is what counts.
    game->Client()->SetPort(0);
    login->JoinName()->setText(QStringLiteral("Dot"));
    const struct
    {
        const char* letter;
        QColor colour;
        bool identifies;
    } cases[] = {
        {"", kBlue, false}, {"@", kBlue, false}, {"A", kRed, false}, {"B", kGreen, true}, {"a", kGreen, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        // The name is reset before each case, so a letter that identifies shows up as the name
        // changing from 'ascii' to the join name.
        game->PlayerName(0)->setText(QStringLiteral("ascii"));
        game->SetHashType(QLatin1String(c.letter));
        EXPECT_EQ(game->StaticText1()->TextColor(), c.colour);
        EXPECT_EQ(game->PlayerName(0)->text(), c.identifies ? QStringLiteral("Dot") : QStringLiteral("ascii"));
    }
}

TEST_F(JoinedLink, AJoinPasswordFromTheLobbyEntryIsSentOnceAndCutToFiveCharacters)
{
    // A lobby entry that starts with '#' carries a password. The identification gains a sixth
    // field holding at most five characters after the mark, and the entry is cleared. Any other
    // entry is left alone and the identification keeps five fields.
    const struct
    {
        const char* entry;
        int fields;
        const char* password;
        const char* entryAfter;
    } cases[] = {
        {"#secret12", 6, "secre", ""},
        {"#", 6, "", ""},
        {"hello", 5, "", "hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // A fresh host per case makes host->lines[1] this join's identification and not one from
        // an earlier case.
        host = std::make_unique<Host>();
        login->PlixSend()->setText(QLatin1String(c.entry));
        ASSERT_TRUE(PressJoin(QStringLiteral("Dot"), Address()));
        host->Send(GameLine::Chat(GameLine::Connected()));
        ASSERT_TRUE(host->WaitLines(2));
        const LineFields usr3(host->lines[1].mid(6));
        EXPECT_EQ(usr3.Count(), c.fields);
        EXPECT_EQ(usr3.Text(6), QLatin1String(c.password));
        EXPECT_EQ(login->PlixSend()->text(), QLatin1String(c.entryAfter));
        // Leaving puts the button back to Join so the next case can press it again.
        login->JoinButton_Action();   // Leave
        ASSERT_EQ(login->JoinButton()->text(), QStringLiteral("Join"));
    }
}

TEST_F(JoinedLink, LeavingClosesTheLinkAndGivesTheFieldsBack)
{
    ASSERT_TRUE(Joined());
    login->JoinButton_Action();
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Join"));
    // The close starts on the player's side, and the host must actually see it, not just the
    // button change.
    EXPECT_TRUE(host->WaitClosed());
    EXPECT_TRUE(login->JoinName()->isEnabled());
    EXPECT_TRUE(login->JoinIP()->isEnabled());
    EXPECT_TRUE(login->HostName()->isEnabled());
    EXPECT_EQ(game->StaticText1()->TextColor(), kBlue);
    EXPECT_EQ(game->PlayerName(0)->text(), QStringLiteral("[ Click to Play ]"));
}

TEST_F(JoinedLink, ARefusalIsShownAndTheLinkEndsWithTheHostsClose)
{
    ASSERT_TRUE(PressJoin(QStringLiteral("Dot"), Address()));
    // Disabled here so the check at the end shows that the refusal gives the name field back.
    login->JoinName()->setEnabled(false);
    host->link->SendKill(GameLine::ErrGameFull());
    ASSERT_TRUE(WaitUntil([&] { return login->JoinButton()->text() == QLatin1String("Join"); }));
    // The refusal's own text comes first, then the line for the host's close.
    EXPECT_TRUE(Chat().contains(QLatin1String("*Game Full\n*Disconnected by host"))) << Chat().toStdString();
    EXPECT_GE(platform.beeps, 1);
    EXPECT_TRUE(login->JoinName()->isEnabled());
}

TEST_F(JoinedLink, HostErrorsBecomeChatLinesAndLeaveTheLinkOpen)
{
    ASSERT_TRUE(Joined());
    // An "Err:" text without the notice mark.
    host->SendRaw("Err:bad news\r");
    ASSERT_TRUE(WaitUntil([&] { return Chat().contains(QLatin1String("*Unknown Error received from Host")); }));
    ASSERT_TRUE(Sync());
    // The unknown error is only reported: the link and the Leave button stay as they were.
    EXPECT_TRUE(game->Client()->IsConnected());
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Leave"));
}

TEST_F(JoinedLink, AnUndecodableLineIsReported)
{
    ASSERT_TRUE(PressJoin(QStringLiteral("Dot"), Address()));
    // An older host's unseeded link: line 1 of the host is keyed by its sequence number.
    host->link->SetHashType(QStringLiteral("A"));
    host->Send(GameLine::Chat(GameLine::Connected()));
    ASSERT_TRUE(WaitUntil([&] { return Chat().contains(QLatin1String("*Connected")); }));
    // n is the next sequence number the host would use. rightJustified pads it and the hex key to
    // two characters each, so n of 3 and a key of 10 give '03' and '0A'.
    const int n = host->link->LastHash() + 1;
    const int key = LineCodec::Key(1, double(n));
    // One character whose code is 0 once unscrambled.
    const QByteArray line = "znk2" + QByteArray::number(n).rightJustified(2, '0') + QByteArray::number(key, 16).rightJustified(2, '0').toUpper() + "\r";
    host->SendRaw(line);
    ASSERT_TRUE(WaitUntil([&] { return Chat().contains(QLatin1String("*Error decoding data from Host")); }));
    EXPECT_TRUE(game->Client()->IsConnected());
}

TEST_F(JoinedLink, AFloodingHostIsReportedAndTheLinkEnds)
{
    ASSERT_TRUE(Joined());
    // Ten bytes past the limit with no return in them: the player ends the link and the button
    // goes back to Join.
    host->SendRaw(QByteArray(LineSplitter::FloodLimit + 10, 'x'));
    ASSERT_TRUE(WaitUntil([&] { return login->JoinButton()->text() == QLatin1String("Join"); }));
    EXPECT_TRUE(Chat().contains(QLatin1String("*Error: Data Flood from Host")));
}

// The network cuts a long line after more than 512 bytes and the player reads that piece and
// waits for the rest: an honest line arrives whole, more than the bound is still a flood.
TEST_F(JoinedLink, ALongLineInTwoPiecesArrivesWholeAndMoreThanTheBoundStillFloods)
{
    const QString deal = GameLine::Deal(longest::EightDecks());
    const struct
    {
        const char* why;
        bool honest;
    } cases[] = {{"every card of eight decks dealt in one line", true},
                 {"more than the bound without a return", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Reset and a new host per case, so the flood case starts from a fresh join and not from a
        // hand of 432 cards.
        Reset();
        host = std::make_unique<Host>();
        ASSERT_TRUE(Joined());
        PlixSocket* client = game->Client();
        const QByteArray bytes =
            c.honest ? host->link->Codec().Roll(deal) + '\r' : QByteArray(LineSplitter::FloodLimit + 1, 'x');
        const qsizetype first = 600;
        host->SendRaw(bytes.first(first));
        // The wait ends once the first 600 bytes sit unread at the player or the link has fallen.
        // Still being connected then shows that a partial line under the limit is held and not
        // flagged.
        ASSERT_TRUE(WaitUntil([&] { return client->BytesAvailable() >= first || !client->IsConnected(); }));
        ASSERT_TRUE(client->IsConnected());
        host->SendRaw(bytes.sliced(first));
        if (c.honest) {
            ASSERT_TRUE(Sync());
            // 432 cards is the whole eight-deck deal, so nothing was lost at the cut.
            EXPECT_EQ(game->Hand()->Cards.size(), 432);
            EXPECT_TRUE(client->IsConnected());
            EXPECT_FALSE(Chat().contains(QLatin1String("Data Flood")));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return login->JoinButton()->text() == QLatin1String("Join"); }));
            EXPECT_TRUE(Chat().contains(QLatin1String("*Error: Data Flood from Host")));
        }
    }
}

// A host behind a slow line that hands its lines over in segments of 536 bytes: its longest
// lines, every card of eight decks dealt in one, reach the player whole, cut wherever they are.
TEST_F(JoinedLink, TheLongestCardLinesCrossASlowLineWhole)
{
    SlowLink line(quint16(host->Port()));
    // The player joins through the relay's own port, so every host line crosses the slow line.
    ASSERT_TRUE(Joined(QStringLiteral("Dot"), line.Port()));
    QStringList deals;
    qsizetype cards = 0;
    for (int k = 0; k < 5; ++k) {
        // Each deal drops seven more cards from its front, so the five lines differ in length and
        // end at different points within the segments.
        const GameLine::Cards dealt = longest::EightDecks().mid(7 * k);
        deals << GameLine::Deal(dealt);
        cards += dealt.size();
    }
    host->Send(GameLine::Lines(deals));
    ASSERT_TRUE(Sync());
    // cards totals all five deals, so the hand must hold every card of every line.
    EXPECT_EQ(game->Hand()->Cards.size(), cards);
    EXPECT_TRUE(game->Client()->IsConnected());
    EXPECT_FALSE(Chat().contains(QLatin1String("Data Flood")));
}

TEST_F(JoinedLink, TheHostClosingEndsTheGameOnThisCopy)
{
    ASSERT_TRUE(Joined());
    // The close comes from the host side, not from Leave, so the disconnect line and the beep come
    // from the player noticing it.
    host->link->Close();
    ASSERT_TRUE(WaitUntil([&] { return login->JoinButton()->text() == QLatin1String("Join"); }));
    EXPECT_EQ(LastChatLine(), QStringLiteral("*Disconnected by host"));
    EXPECT_GE(platform.beeps, 1);
    EXPECT_EQ(game->StaticText1()->TextColor(), kBlue);
    // The player's first seat entry is emptied once the link ends.
    EXPECT_TRUE(PlayerList[0].isEmpty());
}

TEST_F(JoinedLink, EveryErrorNumberHasItsLine)
{
    // Known numbers map to fixed texts, and 22 shares 103's 'Host not found'. Any other number,
    // such as 101 or -1, falls back to '*Error: ' followed by the number.
    const struct
    {
        int code;
        const char* line;
    } cases[] = {
        {100, "*Error: Network driver not found"}, {102, "*Disconnected by host"}, {103, "*Host not found"},
        {22, "*Host not found"}, {105, "*Error: Port in use"}, {106, "*Error: Invalid socket state"},
        {107, "*Error: Invalid port"}, {108, "*Error: Out of memory"}, {101, "*Error: 101"}, {-1, "*Error: -1"},
    };
    for (const auto& c : cases) {
        // Each call appends one line, so the last chat line is the one this code produced.
        game->LogError(c.code);
        EXPECT_EQ(LastChatLine(), QLatin1String(c.line)) << c.code;
    }
}

TEST_F(JoinedLink, QtsSocketErrorsMapOntoTheTablesNumbers)
{
    EXPECT_EQ(PlixSocket::ErrorCode(QAbstractSocket::RemoteHostClosedError), 102);
    EXPECT_EQ(PlixSocket::ErrorCode(QAbstractSocket::HostNotFoundError), 103);
    // Nobody listening, or nobody answering, is no host: only a host that answered can drop us.
    EXPECT_EQ(PlixSocket::ErrorCode(QAbstractSocket::ConnectionRefusedError), 103);
    EXPECT_EQ(PlixSocket::ErrorCode(QAbstractSocket::SocketTimeoutError), 103);
    EXPECT_EQ(PlixSocket::ErrorCode(QAbstractSocket::AddressInUseError), 105);
    EXPECT_EQ(PlixSocket::ErrorCode(QAbstractSocket::SocketResourceError), 108);
    // No route to the host: Qt's general network error, while the connect has not got through.
    EXPECT_EQ(PlixSocket::ErrorCode(QAbstractSocket::NetworkError, true), 103);
    // The same Qt error after the link was up keeps its own number, 207.
    EXPECT_EQ(PlixSocket::ErrorCode(QAbstractSocket::NetworkError, false), 207);

    // The socket tells which: a connect that never got through, or a link that was up.
    PlixSocket connecting;
    connecting.SetAddress(QStringLiteral("127.0.0.1"));
    connecting.SetPort(1);
    connecting.Connect();
    Q_EMIT connecting.Socket()->errorOccurred(QAbstractSocket::NetworkError);
    EXPECT_EQ(connecting.LastErrorCode(), 103);
    game->LogError(connecting.LastErrorCode());
    EXPECT_EQ(LastChatLine(), QStringLiteral("*Host not found"));
    connecting.Close();
}

TEST_F(JoinedLink, ARefusedConnectionEndsTheJoin)
{
    // A port that nobody listens on: the listener is closed first.
    const QString address = Address();
    // Dropping the host closes its listener, so the port kept in address now refuses connections.
    host.reset();
    login->JoinName()->setText(QStringLiteral("Dot"));
    login->JoinIP()->setText(address);
    login->JoinButton_Action();
    // While the connect is pending, the button reads Cancel.
    EXPECT_EQ(login->JoinButton()->text(), QStringLiteral("Cancel"));
    ASSERT_TRUE(WaitUntil([&] { return login->JoinButton()->text() == QLatin1String("Join"); }));
    EXPECT_EQ(LastChatLine(), QStringLiteral("*Host not found"));
    // A refused connect was never up, so it must not be reported as the host dropping the link.
    EXPECT_FALSE(Chat().contains(QStringLiteral("*Disconnected by host")));
    EXPECT_TRUE(login->JoinName()->isEnabled());
    // A new host leaves the fixture holding a listening host again.
    host = std::make_unique<Host>();
}

TEST_F(JoinedLink, AHostThatNeverAnswersIsNotFound)
{
    // A listener on 127.0.0.1 whose queue is full: the kernel drops the join's SYN and the
    // connection waits unanswered.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof where;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length);
    std::vector<QTcpSocket*> fillers;
    // Three fillers are sent to the listener, and the wait below needs only one of them connected
    // before the join is tried.
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(new QTcpSocket);
        fillers.back()->connectToHost(QStringLiteral("127.0.0.1"), ntohs(where.sin_port));
    }
    ASSERT_TRUE(WaitUntil([&] {
        return std::count_if(fillers.begin(), fillers.end(), [](QTcpSocket* f) {
                   return f->state() == QAbstractSocket::ConnectedState;
               }) >= 1;
    }));

    login->JoinName()->setText(QStringLiteral("Dot"));
    login->JoinIP()->setText(QStringLiteral("127.0.0.1:") + QString::number(ntohs(where.sin_port)));
    login->JoinButton_Action();
    // One pass of the event loop lets the join start its connect, which must then still be
    // pending.
    QCoreApplication::processEvents();
    QTcpSocket* socket = game->Client()->Socket();
    ASSERT_EQ(socket->state(), QAbstractSocket::ConnectingState);
    // Qt's own connect timer runs out as it does after its wait: the error, then the socket
    // gives up.
    Q_EMIT socket->errorOccurred(QAbstractSocket::SocketTimeoutError);
    socket->abort();
    // The timeout maps to 103, so the join ends with 'Host not found' and the name field is
    // enabled again.
    ASSERT_TRUE(WaitUntil([&] { return login->JoinButton()->text() == QLatin1String("Join"); }));
    EXPECT_EQ(LastChatLine(), QStringLiteral("*Host not found"));
    EXPECT_TRUE(login->JoinName()->isEnabled());
    // The fillers were allocated here and the listener is a raw descriptor, so both are freed by
    // hand.
    for (QTcpSocket* f : fillers)
        delete f;
    ::close(listener);
}

} // namespace
