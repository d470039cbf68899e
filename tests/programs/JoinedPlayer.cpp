#include <QApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cstdio>
#include <unistd.h>

#include "app/App.h"
#include "gamewindow/Game.h"
#include "loginwindow/Login.h"
#include "protocol/PlixSocket.h"
#include "shell/MenuItem.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "support/FakePlatform.h"
#include "support/TempFolder.h"
#include "widgets/BevelButton.h"
#include "widgets/ListBox.h"
#include "widgets/OnOffButton.h"
#include "widgets/TabPanel.h"
#include "widgets/HandCanvas.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"

// A joined player as a program of its own, for tests whose own process hosts the table:
//   joined_player <port> <name>
// joins 127.0.0.1:<port> under <name> through the Login window's Join, as a player does;
//   joined_player <lobby port> <name> <host>
// logs in to the lobby at 127.0.0.1:<lobby port> under <name> and, once <host> is listed, selects
// it and joins it through the relay with the same Join. Each
// time what its table shows changes it writes
//   state|<turn holder>|<seat 0's prompt>|<seat 0's name>|<seat 1's name>|<seat 2's>|<seat 3's>
// and told "play" (a line on standard input) it plays its next turn through the table's own
// moves: the draw (never the pile), then its first card discarded, and writes
//   played|<1 when the discard was made, else 0>|<seat 0's prompt>
// Told "always", it plays every turn that comes to it. Told "quit", it quits as File > Quit does.

namespace {

void Say(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    App::SetUpFonts();
    const TempPrefsFolder prefs;
    FakePlatform platform;
    Login* login = Login::Instance();
    Game* game = Game::Instance();
    game->SetAutoDraw(true);

    QString shown;
    bool wantPlay = false;
    bool always = false;
    const auto step = [&] {
        using namespace znkGlobals;
        QStringList state{QStringLiteral("state"), WhoTurn, game->HostMsg(0)->text()};
        for (int seat = 0; seat < 4; ++seat)
            state << game->PlayerName(seat)->text();
        if (state.join(u'|') != shown) {
            shown = state.join(u'|');
            Say(shown);
        }
        if (!(wantPlay || always) || !RoundOn || TurnIdx != 0 || WhoTurn.isEmpty())
            return;
        if (game->DrawOffered()) {
            game->DrawTwo();
            return;
        }
        // The drawn cards are on their way.
        if (!game->Draw()->isHidden() || game->Hand()->Cards.isEmpty())
            return;
        wantPlay = false;
        const bool moved = game->DiscardCard(game->Hand()->Cards.first().Value);
        Say(QStringLiteral("played|%1|%2").arg(moved ? 1 : 0).arg(game->HostMsg(0)->text()));
    };
    // After the table's own handler, which was connected first.
    QObject::connect(game->Client(), &PlixSocket::CmdReceived, game->Client(), [&](const QString&, const QString&) { step(); });

    QByteArray pending;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &commands, [&] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buf, n);
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray command = pending.left(nl);
            pending.remove(0, nl + 1);
            if (command == "quit") {
                login->FileQuit()->Trigger();
                return;
            }
            wantPlay = wantPlay || command == "play";
            always = always || command == "always";
            step();
        }
    });

    login->ConnectPanel()->SetValue(0);
    login->JoinName()->setText(QString::fromUtf8(argv[2]));
    if (argc < 4) {
        login->JoinIP()->setText(QStringLiteral("127.0.0.1:") + QString::fromLatin1(argv[1]));
        login->JoinButton_Action();
    } else {
        const QString host = QString::fromUtf8(argv[3]);
        // After the Login window's own handler, which was connected first: the host's row is in.
        // Once, as a player clicks Join once.
        QObject::connect(login->PlixSock(), &PlixSocket::CmdReceived, login, [login, host, asked = false]() mutable {
            if (asked || login->GetHostIdx(host) < 0)
                return;
            asked = true;
            login->OnlineHosts()->SetListIndex(login->GetHostIdx(host));
            login->JoinButton_Action();
        });
        login->PlixSock()->SetAddress(QStringLiteral("127.0.0.1"));
        login->PlixSock()->SetPort(QString::fromLatin1(argv[1]).toInt());
        login->Online()->Push();
    }
    const int rc = app.exec();
    delete login;
    delete game;
    return rc;
}
