#pragma once

#include <QString>
#include <cstdint>

// The Join Game address field read as a host and a port: "host", "host:port"; without a
// port, 6900. The port is the number the text after the first colon begins with (0 when none)
// and is not range-checked here: the Join button refuses what is no port.
struct JoinAddress
{
    static constexpr int32_t DefaultPort = 6900;

    QString host;
    int32_t port = DefaultPort;

    static JoinAddress Read(const QString& typed);
};
