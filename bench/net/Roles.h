/*
 * Declares the entry point of each role the driver starts as a process of its own; each one takes
 * that role's command-line arguments already parsed and returns an int. The roles whose code is
 * shown (RequestLobby, Sites, Sitter and SlowLink) return 1 when their setup fails and otherwise 0
 * or the result of the Qt event loop.
 */
#pragma once

// The parts the driver starts as processes of their own, one file each (their arguments and what
// they print are described there).

#include <QString>
#include <QStringList>

namespace netbench {

int Host(int players, const QString& logPath);
int Play(const QString& name, int port, const QString& logPath);
int Echo(int port);
int Flooder(const QString& kind, int port, double seconds, qint64 rate, const QString& from, const QString& name,
            const QString& to);
int Listeners(int port, int count);
int Crowd(int port, int first, int addresses, int perAddress, int length, double seconds, const QString& prefix,
          const QString& kind, const QString& to);
int Churn(int port, const QString& from, double seconds, int lines, const QString& prefix);
int SlowReader(int port, const QString& from, const QString& name, int rate, int buffer, bool hosting);
int Lobby();
int OnlineProgram(int port, const QString& name, bool hosting);
int Lister(int port, const QString& name, const QString& from, int rate, int buffer);
// `rate` is bytes a second in each direction and `segment` is the most bytes one send may carry;
// the link's pacing divides by `rate`, so it must not be zero.
int SlowLink(int target, int rate, int segment);
int Lobbyist(int port, const QString& name, const QString& from, const QString& host);
int Askers(int port, int first, int addresses, int perAddress, const QString& host, const QString& prefix);
int Joiner(int port, const QString& name, const QString& from, const QString& host, int hostPort, int delay);
// `rejoin` switches Sitter from sitting down once at start to one join-drop-rejoin cycle per
// "cycle <k>" command.
int Sitter(int hostPort, const QString& name, const QString& from, bool rejoin);
int DeafAskers(int port, int first, int addresses, int perAddress, double seconds, const QString& prefix, const QString& host,
               const QString& kind, qint64 rate);
int Thrower(int port, const QString& from, const QString& name, const QString& host, double seconds, bool ended, int length);
int Holders(int port, const QString& to, const QStringList& sources);
int DoorCrowd(int port, const QString& to, const QString& mode, double every, const QStringList& sources);
int DeafPairs(int port, int first, int addresses, int pairs, double seconds, const QString& prefix);
// Each entry of `sources` is a local address that one login is bound to; the logins are made in
// order and are named `prefix` plus the count of logins already in, plus one.
int Sites(int port, const QString& to, const QString& prefix, const QStringList& sources);
int Logins(int port, const QString& to, const QString& from, int count, int everyMs, const QString& prefix);
// `line` is the lobby line Flood re-encodes through the link's codec and sends over and over.
int RequestLobby(const QString& line);

} // namespace netbench
