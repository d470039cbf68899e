#pragma once

#include <QByteArrayView>

// What the first bytes of a connection earn at the host's door, before the table sees it: only a
// whole identification is worth a socket of the table's. The door answers the rest itself, as
// the table would have: a line no peer may start with gets the version refusal, anything the
// table drops without a word is closed without one, and a first line past the bound is a flood,
// as an older program took any line past 512 bytes to be.
class FirstLine
{
public:
    // The most a connection may send up to the end of its first command: about ten times the
    // longest first line any program sends (an identification with a name of 23 characters and
    // a password, about 110 bytes).
    static constexpr qsizetype MaxBytes = 1024;

    enum class Verdict {
        Wait,     // no whole line yet
        Hand,     // an identification: the table takes it from here
        Refuse,   // the version refusal, then closed
        Close,    // closed without a word
        Flood     // no line end within the bound: closed, and the address banned
    };

    // `bytes`: all the connection has sent so far.
    static Verdict Judge(QByteArrayView bytes);
};
