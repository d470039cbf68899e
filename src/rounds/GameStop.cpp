/*
 * Ends the game on any copy. It tells the joined players when it hosts, clears turn, round, score
 * and discard state, and resets the seat labels, feet, hand and books. With all set, a host stops
 * its server and stops hosting, while a joined copy drops its link and restores its own rule prefs
 * and the login window's join controls. Without all, a host that goes on hosting frees struck
 * seats, shows team names in partners mode and advertises itself again.
 */
#include "gamewindow/Game.h"

#include <QPushButton>
#include <QTimer>

#include "assets/Assets.h"
#include "widgets/BevelButton.h"
#include "widgets/CanvasControl.h"
#include "widgets/LineControl.h"
#include "widgets/ListBox.h"
#include "widgets/RectangleControl.h"
#include "shell/AppMenus.h"
#include "loginwindow/Login.h"
#include "protocol/GameLine.h"
#include "protocol/PlixSocket.h"
#include "protocol/cServer.h"
#include "shell/MenuItem.h"
#include "shell/StaticText.h"
#include "shell/znkGlobals.h"
#include "widgets/BookCanvas.h"
#include "widgets/FireworkTimer.h"
#include "widgets/FootCanvas.h"
#include "widgets/HandCanvas.h"
#include "widgets/OnOffButton.h"
#include "widgets/PlayerText.h"
#include "widgets/RegExField.h"
#include "widgets/RulesList.h"
#include "widgets/ScrollField.h"

// Stopping a game on any copy; with all, the copy also gives up hosting or its link.

void Game::StopGame(bool all)
{
    using namespace znkGlobals;
    // The login window may not exist, and every use below checks for null.
    Login* login = Login::Exists() ? Login::Instance() : nullptr;

    if (GameOn) {
        GameOn = false;
        // Joined players hear the stop only from a host, and only once, because GameOn is cleared
        // first.
        if (isHost && HostSocket)
            HostSocket->Send(GameLine::GameStop());
        m_chat->Add(QStringLiteral("*Game Closed"));
    }

    // Whether this copy hosts: decided before the server stops.
    const bool hosting = isHost;
    if (all) {
        if (isHost) {
            if (HostSocket)
                HostSocket->Stop();
            isHost = false;
            m_chat->Add(QStringLiteral("*Host Stopped"));
        } else {
            // When the client port reads 0, it is set to 6900 instead of closing the link.
            if (m_client->Port() == 0)
                m_client->SetPort(6900);
            else
                m_client->Close();
            m_staticText1->SetTextColor(QColor(0x00, 0x00, 0xFF));
            MenuItem* options = AppMenus::Bar() ? AppMenus::Bar()->Find(QStringLiteral("OptionsMenu")) : nullptr;
            // Prefs DecksRule..DiscardsRule are reloaded from this copy's Options menu items. If
            // the menu is missing, none are set.
            for (int k = DecksRule; options && k <= DiscardsRule; ++k) {
                if (MenuItem* rule = options->Item(k))
                    SetPref(k, rule->TagNumber());
            }
            SetLocalRBWP();
            if (login) {
                login->JoinIP()->setEnabled(true);
                login->OnlineHosts()->SetListIndex(-1);
                login->JoinButton()->setText(QStringLiteral("Join"));
                // The join address field is cleared only when its echo mode is not Normal.
                if (login->JoinIP()->echoMode() != QLineEdit::Normal)
                    login->JoinIP()->clear();
            }
        }
        ClearPlayers();
        if (login)
            login->Offline()->setEnabled(true);
    }

    m_blowHorn->stop();
    CanPlay = false;
    m_draw->hide();
    m_draw->setEnabled(false);
    PlayDiscard = false;
    Scores.clear();
    RoundOn = false;
    m_showFireworks->Stop();
    // The turn marker is hidden while TurnIdx still names its seat, before TurnIdx is reset to 0.
    if (TurnIdx >= 0 && TurnIdx < Seats) {
        TurnColor(TurnIdx)->hide();
        PlayerName(TurnIdx)->SetTextColor(Qt::black);
    }
    TurnIdx = 0;
    RoundIdx = 0;
    // The Rounds row highlights the round in play.
    m_options->Redraw();
    StartIdx = 0;
    WhoTurn.clear();
    Discards.clear();
    m_discard->SetBackdrop(Assets::NoDiscard());
    DisCount = 0;

    // A host that goes on hosting resets only the seats it offers.
    const bool keepsHosting = isHost;
    // isHost is read after the all branch may have cleared it, so a host that stopped resets every
    // seat.
    for (int i = 0; i < Seats; ++i) {
        if (keepsHosting && i > MaxPlayers)
            break;
        HostMsg(i)->setText(QString());
        if (all) {
            if (i == 0) {
                PlayerName(0)->setText(QStringLiteral("[ Click to Play ]"));
            } else {
                PlayerName(i)->setText(QStringLiteral("[ Waiting for Player ]"));
                Foot(i)->uName.clear();
            }
        } else if (isHost) {
            const LineControl* strike = Strike(i);
            // A struck seat with an enabled label is removed. In partners, every seated player's
            // label shows its team, and that line is sent out too.
            if (strike && !strike->isHidden() && !PlayerName(i)->Disabled()) {
                RemovePlayer(PlayerName(i)->text());
            } else if (Partners && !PlayerList[size_t(i)].isEmpty()) {
                HostMsg(i)->setText(GetTeam(i));
                if (HostSocket)
                    HostSocket->Send(GameLine::Host(PlayerList[size_t(i)], GetTeam(i)));
            }
        }
        PlayerName(i)->Disable(false);
        if (LineControl* strike = Strike(i))
            strike->hide();
        Foot(i)->Reset();
        Foot(i)->Show(false);
        ScoreMsg(i)->setText(QString());
    }

    m_hand->Reset();
    for (BookCanvas* book : m_books)
        ResetBook(book);

    // Re-advertising happens only when this copy hosted before the stop and still hosts after it.
    if (!all && hosting && isHost && login) {
        const MenuItem* joins = AppMenus::JoinOption();
        if ((!joins || joins->TagNumber() == 0) && PlayerCount() < MaxPlayers + 1)
            login->SendHostMe(HostSocket && HostSocket->wasOnline);
        else
            login->SendStatus();
    }
}
