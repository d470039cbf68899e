#pragma once

#include <QObject>
#include <QVector>

#include "DiscardLog.h"
#include "NetBench.h"
#include "protocol/GameLine.h"
#include "protocol/LineFields.h"
#include "protocol/PlixSocket.h"
#include "protocol/SeedStamp.h"
#include "shell/znkGlobals.h"

namespace netbench {

// A scripted player joined to a host over 127.0.0.1: says chat lines and bursts when told, takes
// its turns with the first card of its hand.
class Player : public QObject
{
public:
    Player(const QString& n, const QString& logPath) : name(n)
    {
        if (!logPath.isEmpty())
            discards = std::make_unique<DiscardLog>(logPath);
        connect(&sock, &PlixSocket::CmdReceived, this, [this](const QString& c, const QString& d) { Take(c, d); });
        connect(&sock, &PlixSocket::Disconnected, this, [] { Say(QStringLiteral("LOST %1").arg(Now())); });
        connect(&sock, &PlixSocket::ZNKConnected, this, [this] {
            const QString stamp = SeedStamp::Now();
            sock.Send(GameLine::Usr3(name, stamp, QStringLiteral("0")));
            sock.SeedLink(stamp);
        });
    }

    void Join(int port)
    {
        sock.SetAddress(QStringLiteral("127.0.0.1"));
        sock.SetPort(port);
        sock.SetHashType(QStringLiteral("B"));
        sock.Connect();
    }

    void Command(const QString& line)
    {
        const QStringList f = line.split(u' ');
        if (f[0] == QLatin1String("quit")) {
            QCoreApplication::exit(0);
        } else if (f[0] == QLatin1String("chat") && f.size() == 2) {
            Say(QStringLiteral("S %1 %2").arg(f[1]).arg(Now()));
            sock.Send(GameLine::Chat(QStringLiteral("c") + f[1]));
        } else if (f[0] == QLatin1String("burst") && f.size() == 3) {
            const int n = f[2].toInt();
            QStringList lines;
            for (int k = 0; k < n; ++k)
                lines << GameLine::Chat(QStringLiteral("b%1.%2 a line of the burst").arg(f[1]).arg(k));
            Say(QStringLiteral("S %1 %2").arg(f[1]).arg(Now()));
            sock.Send(lines.join(u'\r'));   // one write
        } else if (f[0] == QLatin1String("cards") && f.size() == 3) {
            // A meld of `n` cards in one line, as long as a big hand's (it is refused; what
            // counts is whether the line's length costs the link).
            GameLine::Cards cards;
            for (int k = 0; k < f[2].toInt(); ++k)
                cards << int32_t(100 + k % 54);
            Say(QStringLiteral("S %1 %2").arg(f[1]).arg(Now()));
            sock.Send(GameLine::Book(name, 1, cards));
        }
    }

    void Take(const QString& cmd, const QString& data)
    {
        if (cmd == GameLine::Head::Chat) {
            // "[name] text", from another player.
            if (data.startsWith(u'[') && !data.startsWith(QLatin1Char('[') + name + QLatin1Char(']'))) {
                const QString text = data.section(QLatin1String("] "), 1);
                if (text.startsWith(u'c')) {
                    Say(QStringLiteral("R %1 %2").arg(text.mid(1)).arg(Now()));
                } else if (text.startsWith(u'b')) {
                    const QString run = text.mid(1).section(u'.', 0, 0);
                    if (run != burstRun) {
                        burstRun = run;
                        burstCount = 0;
                    }
                    ++burstCount;
                    if (burstCount == burstSize)
                        Say(QStringLiteral("GOT %1 %2 %3").arg(run).arg(burstCount).arg(Now()));
                }
            }
            return;
        }
        if (cmd == GameLine::Head::Game && GameLine::ReadGameKind(data) == GameLine::GameKind::Deal) {
            hand = GameLine::ReadCards(data);
            if (discards)
                ++discards->round;
        } else if (cmd == GameLine::Head::Deal) {
            hand += LineFields(data).Numbers(GameLine::IsFootDeal(data) ? 2 : 1);
            if (myTurn && !GameLine::IsFootDeal(data)) {
                myTurn = false;
                if (discards)
                    discards->Sent();
                sock.Send(GameLine::Discard(hand.takeFirst()));
            }
        } else if (cmd == GameLine::Head::DisC) {
            if (discards)
                discards->Seen(data.section(u'|', 1, 1).toInt());
        } else if (cmd == GameLine::Head::Turn && znkGlobals::SameText(data, name)) {
            myTurn = true;
            sock.Send(GameLine::Draw());
        } else if (cmd == GameLine::Head::AddP && !joined && znkGlobals::SameText(data, name)) {
            joined = true;
            Say(QStringLiteral("JOINED"));
        }
    }

    QString name;
    PlixSocket sock;
    QVector<int32_t> hand;
    bool myTurn = false;
    bool joined = false;
    QString burstRun;
    int burstCount = 0;
    int burstSize = 2000;
};

} // namespace netbench
