#include "NetBench.h"
#include "Cases.h"

#include <cstdio>

namespace netbench {

// `number`: flooders for the lobby floods, the pause in seconds for lobby-pause; 0 when not given.
int Flood(const QString& only, int number)
{
    const int flooders = std::max(1, number);
    const int pauseOf = number;
    // The attacks run one by one, or all of them as "attacks"; not with every other case.
    const bool attacksOnly = only == QLatin1String("attacks");
    const QString self = QCoreApplication::applicationFilePath();
    struct Case
    {
        const char* kind;
        double seconds;
        qint64 rate;
    };
    const Case cases[] = {{"chat", 6.5, 0},       {"empty", 6, 0},      {"usr2", 5.5, 0},
                          {"steady", 60, 2800000}, {"lobby-junk", 5, 0}, {"lobby-chat", 12, 0}};
    const char* const lobbyCases[] = {"lobby-page-host", "lobby-chat-host", "lobby-chat-idle", "relay-hold", "relay-chat"};
    std::printf("a peer streaming valid lines over 127.0.0.1 as fast as the socket takes them (reading every reply);"
                " the receiver (host with its table shown, or the stand-in lobby) is a process of its own\n");
    bool ok = true;
    for (const Case& c : cases) {
        if (!only.isEmpty() && only != QLatin1String(c.kind))
            continue;
        if (!FloodCase(self, QString::fromLatin1(c.kind), c.seconds, c.rate)) {
            std::printf("%s: could not be set up\n", c.kind);
            ok = false;
        }
    }
    // The attacks: lobby-pause takes its pause in seconds instead of flooders (all of them by default).
    const Attack attacks[] = {{QStringLiteral("lobby-long-pages"), 60, 0.5},
                              {QStringLiteral("lobby-rest-pages"), 60, 0.5},
                              {QStringLiteral("lobby-pause"), 0, 0.5, 5, 0, -1, 15},
                              {QStringLiteral("relay-slow-host"), 90, 0.5, 0, 0, 60, 30},
                              {QStringLiteral("lobby-churn"), 60, 0.2},
                              {QStringLiteral("relay-forged"), 30, 0.5, 10, 1},
                              {QStringLiteral("lobby-crowd"), 60, 0.2}};
    for (Attack a : attacks) {
        if (!attacksOnly && only != a.kind)
            continue;
        std::vector<double> pauses{0};
        if (a.kind == QLatin1String("lobby-pause"))
            pauses = pauseOf > 0 ? std::vector<double>{double(pauseOf)} : std::vector<double>{1, 4, 8, 15, 30};
        for (const double p : pauses) {
            if (p > 0) {
                a.pauseFor = p;
                a.seconds = a.pauseAt + p + 15;
            }
            if (!AttackCase(self, a)) {
                std::printf("%s: could not be set up\n", qPrintable(a.kind));
                ok = false;
            }
        }
    }
    for (const char* kind : lobbyCases) {
        if (!only.isEmpty() && only != QLatin1String(kind))
            continue;
        // The stopped host's case streams longer: the lobby's buffers towards the host take a
        // while to fill at the sender's allowance before anything waits for it.
        const double seconds = QLatin1String(kind) == QLatin1String("relay-hold") ? 45 : 20;
        if (!LobbyFloodCase(self, QString::fromLatin1(kind), seconds, flooders)) {
            std::printf("%s: could not be set up\n", kind);
            ok = false;
        }
    }
    // These run only when named; a number given shortens the attack to so many seconds (slow-link:
    // so many lines each way).
    const auto given = [number](double fallback) { return number > 0 ? double(number) : fallback; };
    const auto run = [&](bool set, const char* kind) {
        if (!set) {
            std::printf("%s: could not be set up\n", kind);
            ok = false;
        }
    };
    if (only == QLatin1String("relay-connect") || only == QLatin1String("relay-connect-1"))
        run(RelayConnectCase(self, 1, given(30), 45), "relay-connect-1");
    if (only == QLatin1String("relay-connect") || only == QLatin1String("relay-connect-8"))
        run(RelayConnectCase(self, 8, given(30), 45), "relay-connect-8");
    if (only == QLatin1String("lobby-hostme-slow"))
        run(LobbyHostMeSlowCase(self, given(120)), "lobby-hostme-slow");
    if (only == QLatin1String("lobby-hostme-deaf"))
        run(LobbyHostMeDeafCase(self, given(120)), "lobby-hostme-deaf");
    if (only == QLatin1String("lobby-chat-rest"))
        run(LobbyChatRestCase(self, given(60)), "lobby-chat-rest");
    if (only == QLatin1String("lobby-chat-table"))
        run(LobbyChatTableCase(self, given(30)), "lobby-chat-table");
    if (only == QLatin1String("lobby-page-table"))
        run(LobbyChatTableCase(self, given(30), true), "lobby-page-table");
    if (only == QLatin1String("table-chat"))
        run(TableChatCase(self, given(20)), "table-chat");
    if (only == QLatin1String("slow-link"))
        run(SlowLinkCase(self, int(given(100)), 432), "slow-link");
    if (only == QLatin1String("relay-names"))
        run(RelayNamesCase(self, given(40)), "relay-names");
    for (const char* kind : {"room-v4-16", "room-v4-64", "room-v6-16", "room-v6-64", "room-names-16"}) {
        if (only == QLatin1String("room") || only == QLatin1String(kind))
            run(RelayNamesCase(self, given(30), QString::fromLatin1(kind)), kind);
    }
    // The door cases: each with the honest joiners 100 ms away, then 250 ms; a suffix -100 or
    // -250 runs that one only.
    for (const char* kind : {"room-churn-v6-48", "room-churn-v4-300", "room-burst-1000", "room-churn-v6-48x3", "room-churn-v4-3000"}) {
        for (const int delay : {100, 250}) {
            const QString name = QString::fromLatin1(kind);
            const QString one = name + QStringLiteral("-%1").arg(delay);
            if (only == QLatin1String("door") || only == name || only == one)
                run(RelayNamesCase(self, given(30), name, delay), qPrintable(one));
        }
    }
    // door2: each with the joiners 100 ms away (the household also 250 ms away); a suffix -100 or
    // -250 runs one delay.
    for (const char* kind : {"door-reset-1", "door-reset-8", "door-reset-stopped", "door-taken-name-1", "door-taken-name-300",
                             "door-prxy-2100", "door-prxy-3000", "door-one-byte-3000", "door-household", "door-local-2500",
                             "door-restart", "door-hello-3000", "door-hello-again-750", "door-hello-stream-1"}) {
        const QString name = QString::fromLatin1(kind);
        const bool both = name == QLatin1String("door-household");
        for (const int delay : {100, 250}) {
            const QString one = name + QStringLiteral("-%1").arg(delay);
            if (((only == QLatin1String("door2") || only == name) && (delay == 100 || both)) || only == one)
                run(DoorCase(self, name, number > 0 ? number : 0, delay), qPrintable(one));
        }
    }
    // door-bans: crowds whose every connection floods, from fresh addresses, the joiners 100 ms
    // away; the 8 minutes only when named.
    for (const char* kind : {"door-ban-v4-8300", "door-ban-v4-1100", "door-ban-v6-48", "door-ban-v4-8min"}) {
        const QString name = QString::fromLatin1(kind);
        if ((only == QLatin1String("door-bans") && !name.endsWith(QLatin1String("8min"))) || only == name)
            run(DoorCase(self, name, number > 0 ? number : 0, 100), kind);
    }
    if (only == QLatin1String("lobby-answers-deaf"))
        run(LobbyAnswersDeafCase(self, given(60)), "lobby-answers-deaf");
    if (only.startsWith(QLatin1String("lobby-answers-long")))
        run(LobbyAnswersLongCase(self, given(30), only.mid(19)), "lobby-answers-long");
    if (only == QLatin1String("relay-thrown"))
        run(RelayThrownCase(self, given(45), 0, 200, false), "relay-thrown");
    if (only == QLatin1String("relay-thrown-crowd")) {
        run(RelayThrownCase(self, given(30), 0, 31, true), "relay-thrown-crowd (none)");
        run(RelayThrownCase(self, given(30), 240, 31, true), "relay-thrown-crowd (240)");
    }
    if (only == QLatin1String("relay-thrown-kinds"))
        run(RelayThrownKindsCase(self, given(20), 5), "relay-thrown-kinds");
    if (only == QLatin1String("relay-deaf-hosts"))
        run(RelayDeafHostsCase(self, given(90)), "relay-deaf-hosts");
    if (only == QLatin1String("relay-requests"))
        run(RelayRequestsCase(self, given(10)), "relay-requests");
    if (only == QLatin1String("lobby-v6-48"))
        run(LobbySlash48Case(self, given(20)), "lobby-v6-48");
    return ok ? 0 : 1;
}

} // namespace netbench
