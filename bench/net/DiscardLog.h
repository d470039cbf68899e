#pragma once

#include <QString>
#include <cstdio>
#include <memory>

#include "NetBench.h"

namespace netbench {

// What one copy did and saw of the discards, keyed by round and pile count: the driver puts
// the copies' logs together.
struct DiscardLog
{
    explicit DiscardLog(const QString& path) : file(std::fopen(qPrintable(path), "w")) {}
    ~DiscardLog()
    {
        if (file)
            std::fclose(file);
    }
    // A player's own discard, before the pile count is known; the host's log has the count.
    void Sent() { std::fprintf(file, "S %d %lld\n", round, (long long)Now()); }
    // A discard that reached this copy (the host: from player name; a player: from the host).
    void Seen(int count, const QString& from = QString())
    {
        std::fprintf(file, "R %d %d %s %lld\n", round, count, from.isEmpty() ? "-" : qPrintable(from),
                     (long long)Now());
    }
    // The host's own discard.
    void HostSent(int count) { std::fprintf(file, "H %d %d %lld\n", round, count, (long long)Now()); }
    FILE* file;
    int round = 0;
};

// The copy's own log, when the driver asked for one.
inline std::unique_ptr<DiscardLog> discards;

} // namespace netbench
