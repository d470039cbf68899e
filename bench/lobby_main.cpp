// A crowded lobby: the program's Login window goes online to a scripted lobby on 127.0.0.1 that
// lists the players in one write, as the stand-in lobby's welcome does. Prints how long after the
// last byte left the lobby the program was idle again (its main thread no longer busy), and fails
// unless every player is listed, in order.
// Usage: bench_lobby [players]

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <pthread.h>
#include <time.h>

#include "LobbyPeer.h"
#include "loginwindow/Login.h"
#include "protocol/PlixSocket.h"
#include "protocol/SeedStamp.h"
#include "app/App.h"
#include "widgets/ListBox.h"
#include "widgets/OnOffButton.h"
#include "widgets/RegExField.h"

namespace {

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double CpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The lobby, on a thread of its own so that its writes and its watch of the program's main
// thread do not wait for the program's event loop.
class Lobby : public QObject
{
public:
    Lobby(int players, clockid_t programClock) : m_players(players), m_programClock(programClock) {}

    void Start()
    {
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost, 0);
        port = m_server->serverPort();
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = m_server->nextPendingConnection();
            m_socket = s;
            auto* peer = new LobbyPeer(s, this);
            connect(peer, &LobbyPeer::Line, this, [this](LobbyPeer* p, const QString& cmd, const QString& data) {
                if (cmd == QLatin1String("Online"))
                    Welcome(p, data.mid(1).split(u'|'));
            });
        });
        ready = true;
    }

    std::atomic<int> port{0};
    std::atomic<bool> ready{false};
    std::atomic<bool> done{false};
    double idleAfterMs = -1;
    double busyCpuMs = 0;

private:
    void Welcome(LobbyPeer* peer, const QStringList& f)
    {
        peer->Seed(SeedStamp::Value(f.value(4)));
        QStringList names;
        for (int i = 0; i < m_players; ++i)
            names << QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
        // Listed in no order, as players came online.
        QRandomGenerator shuffle(20261214);
        for (qsizetype i = names.size() - 1; i > 0; --i)
            names.swapItemsAt(i, qsizetype(shuffle.bounded(quint32(i + 1))));
        QStringList lines{QStringLiteral("Online")};
        for (const QString& n : names)
            lines << QStringLiteral("LineMe|") + n;
        lines << QStringLiteral("pCount|") + QString::number(m_players);
        m_cpuAtStart = CpuMs(m_programClock);
        // The peer hands its write to the system at once, so the last bytes may leave within Send.
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_socket->bytesToWrite() == 0 && m_sentAt < 0)
                Watch();
        });
        peer->Send(lines.join(u'\r'));
        if (m_socket->bytesToWrite() == 0 && m_sentAt < 0)
            Watch();
    }

    // The program is idle again once its main thread has used under a tenth of a window's time
    // for a whole second of windows; it was busy until the end of the last busy window.
    void Watch()
    {
        m_sentAt = Now();
        auto* tick = new QTimer(this);
        tick->setTimerType(Qt::PreciseTimer);
        m_lastBusy = m_sentAt;
        m_windowAt = m_sentAt;
        m_windowCpu = CpuMs(m_programClock);
        connect(tick, &QTimer::timeout, this, [this, tick] {
            const double now = Now();
            const double cpu = CpuMs(m_programClock);
            if (cpu - m_windowCpu > 0.1 * (now - m_windowAt))
                m_lastBusy = now;
            m_windowAt = now;
            m_windowCpu = cpu;
            if (now - m_lastBusy > 1000.0) {
                tick->stop();
                idleAfterMs = m_lastBusy - m_sentAt;
                busyCpuMs = cpu - m_cpuAtStart;
                done = true;
            }
        });
        tick->start(20);
    }

    int m_players;
    clockid_t m_programClock;
    QTcpServer* m_server = nullptr;
    QTcpSocket* m_socket = nullptr;
    double m_sentAt = -1;
    double m_lastBusy = 0;
    double m_windowAt = 0;
    double m_windowCpu = 0;
    double m_cpuAtStart = 0;
};

} // namespace

int main(int argc, char** argv)
{
    App app(argc, argv);
    if (!App::StartUp())
        return 1;
    const int players = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;

    clockid_t mainClock{};
    pthread_getcpuclockid(pthread_self(), &mainClock);
    QThread thread;
    Lobby lobby(players, mainClock);
    lobby.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&lobby, [&lobby] { lobby.Start(); }, Qt::BlockingQueuedConnection);

    Login* login = Login::Instance();
    login->JoinName()->setText(QStringLiteral("Ann"));
    login->PlixSock()->SetAddress(QStringLiteral("127.0.0.1"));
    login->PlixSock()->SetPort(lobby.port);
    login->Online()->Push();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (lobby.done)
            app.quit();
    });
    poll.start(100);
    QTimer::singleShot(600000, &app, &QApplication::quit);
    app.exec();
    thread.quit();
    thread.wait();

    ListBox* list = login->OnlinePlayers();
    bool ordered = true;
    for (int row = 1; row < list->ListCount(); ++row)
        ordered = ordered && list->Cell(row - 1, 1) < list->Cell(row, 1);
    std::printf("players listed: %d of %d%s; idle again %.1f ms after the last line left the lobby; "
                "main thread CPU %.1f ms\n",
                list->ListCount(), players, ordered ? ", in order" : ", OUT OF ORDER", lobby.idleAfterMs,
                lobby.busyCpuMs);
    return (lobby.done && list->ListCount() == players && ordered) ? 0 : 1;
}
