#!/bin/sh
# A peer streaming valid lines over 127.0.0.1 as fast as the socket takes them, reading every
# reply: how much the receiving process grows (a host with its table shown, or the stand-in lobby).
# The last five cases flood the stand-in lobby (a program of its own) with the program itself
# online there, hosting or only in the lobby: does it stay online, and what does an honest player
# wait meanwhile.
# The attack cases put many links at the lobby at once (long pages, honest programs stopped for a
# while, a slowly reading host, login churn, forged relay lines, a crowd on 30 addresses), with
# the program hosting, the program in the lobby and honest clients beside them: who stays
# online, the honest delays, the lobby's memory.
# The last cases run only when named: relay-connect (8 links asking a relayed host for seats as
# fast as the lobby takes them, on one address then on 8: the relayed player's echo, the host's
# memory, CPU and bridges; relay-connect-1 and relay-connect-8 for one of them), lobby-hostme-slow
# (a reader on a 128 kbit/s link beside 14 links sending host entries: does it stay online, are
# its lists a fresh login's), lobby-hostme-deaf (240 links that never read beside the same
# senders: the lobby's memory, honest clients dropped or not), lobby-chat-rest (240 links chatting
# past their allowance: the lobby's memory, when their places are free, the notices of missed
# chat a reader gets), lobby-chat-table (240 links on 30 addresses, their own chat off, chatting
# as fast as the lobby takes them beside Hal's table, where Hon, seated through the relay, says a
# line every 0.1 s from 10 s before them to 10 s after: Hon's echo before, during and after,
# min / median / max, lines never back, the unread bytes on Hal's and Ivy's lobby links, their
# CPU, the chat lines they took), lobby-page-table (the same, but the 240 links page Hal as fast as
# the lobby lets them: Hon's echo, the unread bytes, the pages Hal took), table-chat (Flo1 and Flo2
# seated at Hal's table directly, streaming short chat lines as fast as their sockets take them,
# which the host takes within each one's chat allowance, 20 s; Sam, seated directly, says a line
# there every 0.1 s from 10 s before them to 10 s after: Sam's echo before, during and after, Hal's
# CPU, the flood's lines Sam took), slow-link (the programs and the lobby through a relay of 536-byte segments
# at 1 Mbit/s: a relayed table's long chat lines, then a direct link's round and long meld line).
# Also only when named: relay-names (16 lobby names on two addresses holding a relayed host's
# places for identifying: does an honest player's join through the relay and a direct one get a
# seat, the seated player's echo), lobby-answers-deaf (240 links with 4 KB buffers that never read
# streaming lines the lobby answers to them: the lobby's memory and CPU, their drops, honest drops,
# an honest lobby line's delay), relay-thrown (8 links streaming game lines at a listed host that
# the lobby passes to nobody, their relay ended or none open: what the lobby read of each against
# its relay allowance, its CPU and memory, honest delays), relay-deaf-hosts (120 pairs on 30
# addresses of a listed host that never reads and a client streaming game lines at it through the
# relay, asking again whenever the relay ends: the lobby's memory, honest delays and drops),
# lobby-answers-long (240 links with 4 KB buffers asking Hoster| with a new 4,000-letter name every
# line as fast as their sockets take them, on 30 addresses and on 240, never reading and then
# reading 8 KB a second: the lobby's memory over idle at the peak and 1, 5 and 12 s after they
# left, honest drops, an honest lobby line's delay; lobby-answers-long-deaf and -slow for half of
# it), relay-thrown-crowd (relay-thrown's 8 links streaming 31-character lines at a lobby client
# that logged in last and hosts nothing, with no relay to it, first alone, then with 240 more
# clients logged in that read and say nothing: the lobby's CPU either way), relay-thrown-kinds (16
# links on two addresses streaming 31-character game lines the lobby throws away, four at each of a
# client with no relay to them, a listed host, a client whose game ended and a name nobody has,
# beside 230 clients logged in that read and say nothing; five runs against a fresh lobby each: the
# lobby's CPU with nothing thrown and while they stream, min / median / max, and an honest lobby
# line's delay and a relayed table line's either way).
# Also only when named, the host's waiting room, as relay-names with others at the host's door:
# room-v4-16 and room-v4-64 (16 or 64 IPv4 addresses each keeping one connection waiting at the
# host's port without a word, another opened as soon as the host closes one), room-v6-16 and
# room-v6-64 (the same from addresses of one IPv6 /64, added to the loopback interface for the
# case and removed after: needs root), room-names-16 (16 lobby names on 16 addresses asking for
# seats through the relay); room for all five. Each: the honest joins through the relay and
# directly (seated or not, within 3 s, their delays), the seated player's echo, the host's memory
# from idle, the connections or requests the crowd made.
# Also only when named: lobby-v6-48 (the stand-in lobby on IPv6, 300 /64s of one /48, added to the
# loopback interface for the case and removed after: needs root, logging in one after the other
# and staying; honest logins from ::1, another /48, one every 0.5 s: how many get in and how fast,
# before the crowd and beside it, who of the crowd got in and what the rest were told).
# Also only when named, the host's door under crowds that turn its waiting room over, with the
# honest joiners as far away as real players (each answers every line of its join, the lobby's
# and the host's, 100 ms late, then in a second run 250 ms late; directly it joins as the program
# does, the hello on the connect, the identification on the host's answer): room-churn-v6-48 (300
# addresses of one IPv6 /48, each in a /64 of its own, added to the loopback interface for the
# case and removed after: needs root), room-churn-v4-300 (300 IPv4 loopback addresses in 300
# /24s), each churning one connection at the host's port as fast as it can (another the moment
# the host closes one, a connect unanswered for 0.2 s made again), room-burst-1000 (1,000
# connections at once every 4 s from 1,000 addresses, open until the host closes them); door for
# all three. Each runs with both delays; a suffix -100 or -250 (room-churn-v4-300-250) runs one.
# Each: as the room cases, and the host's CPU while the crowd is at its door, the crowd's connects
# (made, refused, given up), the machine's load. Also in door: room-churn-v6-48x3 (the /48's 300
# addresses dealt out over three crowd processes) and room-churn-v4-3000 (3,000 IPv4 addresses in
# 3,000 /24s), each with Sam seated directly beside Dot, both saying a line every 0.5 s from 10 s
# before the crowd comes (their echo without the crowd, with it and after: min / median / p95 /
# max), and Rex sitting down directly between the honest tries, dropping its connection and
# joining again at once: is it seated again.
# BENCH_HAL_NOFILE=N runs Hal of relay-names and the room and door cases (not door2) under an
# open-files limit of N, soft and hard (prlimit), as on a host that allows no more.
# Also only when named, door2: the host's door against crowds that do more than connect, with Hal
# (the program hosting online, its table shown), the joiners 100 ms away as in door (a suffix -100
# or -250 runs one delay, door-household runs both by default), Dot seated through the relay and
# Sam directly saying a line every 0.5 s from 10 s before the crowd (their echo without it in the
# same run; not in door-household and door-restart, which need the seats), and Hal's descriptors
# (/proc/PID/fd, every 0.1 s), the connections its table holds and its room's places (every
# 0.25 s), its memory at the peak, when the crowd stops and 10 s after, its CPU. Ray (through the
# relay) and Dix (directly) try in turn, one slot every 0.5 s while no try is on (the table has one
# free seat), then two each after the crowd. door-reset-1 (one address connecting and resetting
# each connection the moment it is made, SO_LINGER 0 and close, again at once; 20 s),
# door-reset-8 (8 addresses over 4 processes, not 8: 8 busy threads and the host would take every
# core of the machine), door-reset-stopped (Hal stopped with SIGSTOP while one address queues 1,000
# connects and resets them, then continued: the descriptors and table connections that become of
# them, the joins after; 15 s), door-taken-name-1 and door-taken-name-300 (one address, then 300
# in 300 /24s over 3 processes, sending Sam's hello on every connect, answered "*Player already
# exists on this Host", and connecting again at once: connects, answered ones), door-prxy-2100 and
# door-prxy-3000 (so many addresses in a /24 each, each within its connect allowance, 7 at once
# then one every 2.05 s, each connection sending a bridge's |Prxy| line at once and made again
# when closed), door-one-byte-3000 (3,000 such addresses sending one byte and nothing more, open
# until Hal closes them), door-household (three direct players behind one address, 127.0.0.9, and
# three relayed ones logged in from one, 127.0.0.10, beside room-churn-v4-3000's crowd: a round
# every 5 s, at once or one after the other, each way in turn, then each at once after the crowd;
# 40 s: how many of 3 seated each round), door-local-2500 (2,500 silent connections from
# 127.0.0.1 made again the moment Hal closes one), door-restart (room-churn-v4-3000's crowd while
# Hal stops and hosts again on its port, with its own Host button, 6, 16 and 26 s in; Ray and Dix
# try from the moment Hal hosts again, each again 0.5 s after its last try ended, for 4 s: which
# tries are refused, and until when; 36 s), door-hello-3000 (3,000 addresses in 3,000 /24s, each
# within its connect allowance, each connection sending a valid hello with a name of its own and
# nothing more, open until Hal closes it, then made again), door-hello-again-750 (750 such
# addresses, each connection saying its hello again every 0.5 s), door-hello-stream-1 (one address
# on 3 connections, each sending the same valid hello again and again as fast as its socket takes
# it, made again the moment Hal closes it; 40 s): Hal's memory at the peak and 10 s after, and the
# lines the crowd was sent.
# Also only when named, door-bans: the door2 report against crowds whose every connection floods
# (sends more than a first line may hold, without a line end) from addresses never seen before, each
# banned in turn: door-ban-v4-8300 (400 fresh IPv4 addresses a second, 127.64.0.1 on, one connect
# each, sending 8,300 bytes; 40 s), door-ban-v4-1100 (the same with 1,100 bytes), door-ban-v6-48
# (200 IPv6 /48s, fd77:1::/48 on, routed to the loopback interface for the case and removed after:
# needs root; each /48 within its connect allowance, 31 at once then one every 0.52 s, each connect
# from a /64 and a /56 of its own, sending 8,300 bytes; 40 s); door-bans runs these three.
# door-ban-v4-8min (150 fresh IPv4 addresses a second for 8 minutes, 8,300 bytes) only when named.
# The joiners are 100 ms away.
# Also only when named: relay-requests (the program hosting with its table shown, logged in to a
# lobby the benchmark plays itself, which streams one relayed player's seat request,
# GameOn|Mal|Host|Connect|127.0.0.9|B, at it as fast as its lobby link takes them, reading every
# reply; Hon joins its table directly from 127.0.0.5 and leaves, a try a second, 5 s before the
# flood and all through it: the host's CPU and the requests it took a second, the bridges it made,
# its answers, its memory, when it took the last request, Hon's join delays min / median / max).
# Usage: bench/flood.sh [case [flooders]]
#   case: chat, empty, usr2, steady, lobby-junk, lobby-chat, lobby-page-host, lobby-chat-host,
#         lobby-chat-idle, relay-hold, relay-chat; all of these by default; or one attack:
#         lobby-long-pages, lobby-rest-pages, lobby-pause, relay-slow-host, lobby-churn,
#         relay-forged, lobby-crowd; or attacks, all seven
#   flooders: connections flooding at once in lobby-page-host ... relay-chat, each from a
#         loopback address of its own (1 by default; relay-hold always 1); for lobby-pause the
#         pause in seconds (1, 4, 8, 15 and 30 in turn by default); for the cases run only when
#         named, a shorter attack in seconds (relay-connect 30, lobby-hostme-slow and
#         lobby-hostme-deaf 120, lobby-chat-rest and lobby-answers-deaf 60, lobby-chat-table and
#         lobby-page-table 30, table-chat 20,
#         relay-names 40 by
#         default, relay-thrown 45, relay-deaf-hosts 90, lobby-answers-long, relay-thrown-crowd
#         and the room and door cases 30, lobby-v6-48 20, relay-thrown-kinds 20 a run, the door2
#         cases their own, relay-requests 10), for
#         slow-link the lines each way (100)
# Builds into build/.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
export XDG_CONFIG_HOME="$(mktemp -d)" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cmake --build build -j3 --target bench_net >/dev/null
build/bench/bench_net flood ${1:-} ${2:-}
