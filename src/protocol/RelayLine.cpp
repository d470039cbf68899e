/*
 * Builds and reads the lobby's GameOn relay lines. Each builder joins the command, the other end's
 * name, the side and a tail. Read splits the data that follows the command back into fields, and
 * Parsed answers questions about them.
 */
#include "protocol/RelayLine.h"

#include "shell/znkGlobals.h"

namespace {

QString Line(const QString& name, const QString& side, const QString& tail)
{
    // For example, Line("bob", "Client", "|Chat|hi") gives "GameOn|bob|Client|Chat|hi". The tail
    // must bring its own leading bar, or it runs into the side.
    return RelayLine::Command + u'|' + name + u'|' + side + tail;
}

const QString kHost = QStringLiteral("Host");
const QString kClient = QStringLiteral("Client");

} // namespace

QString RelayLine::ToClient(const QString& player, const QString& gameLine)
{
    return Line(player, kClient, gameLine);
}

QString RelayLine::ClientConnected(const QString& player)
{
    return Line(player, kClient, QStringLiteral("|Connected"));
}

QString RelayLine::ClientErr(const QString& player, const QString& text)
{
    return Line(player, kClient, QStringLiteral("|Err:") + text);
}

QString RelayLine::ClientDisconnect(const QString& player)
{
    return Line(player, kClient, QStringLiteral("|Disconnect"));
}

QString RelayLine::ToHost(const QString& host, const QString& gameLine)
{
    return Line(host, kHost, gameLine);
}

QString RelayLine::HostConnect(const QString& host)
{
    return Line(host, kHost, QStringLiteral("|Connect"));
}

QString RelayLine::HostDisconnect(const QString& host)
{
    return Line(host, kHost, QStringLiteral("|Disconnect"));
}

RelayLine::Parsed RelayLine::Read(const QString& data)
{
    Parsed p;
    p.fields = data.split(u'|');
    // With fewer than three fields, valid stays false, but the split fields are still kept.
    if (p.fields.size() < 3)
        return p;
    p.valid = true;
    p.name = p.fields[0];
    p.side = p.fields[1];
    p.kind = p.fields[2];
    // For "bob|Client|Chat|hi|there", kind is "Chat" and rest is "hi|there", with its inner bars
    // put back.
    p.rest = p.fields.mid(3).join(u'|');
    return p;
}

QString RelayLine::Parsed::GameLine() const
{
    // From the same example this rebuilds "|Chat|hi|there": fields from the kind on, with the
    // leading bar put back.
    return u'|' + fields.mid(2).join(u'|');
}

bool RelayLine::Parsed::IsConnect() const
{
    return znkGlobals::SameText(kind, QStringLiteral("Connect"));
}

bool RelayLine::Parsed::IsConnected() const
{
    return znkGlobals::SameText(kind, QStringLiteral("Connected"));
}

bool RelayLine::Parsed::IsDisconnect() const
{
    return znkGlobals::SameText(kind, QStringLiteral("Disconnect"));
}

bool RelayLine::Parsed::IsErr() const
{
    return znkGlobals::SameText(kind.left(4), QStringLiteral("Err:"));
}

QString RelayLine::Parsed::ErrText() const
{
    // "Err:*Game Full" gives "*Game Full". Anything after a second colon is left out.
    return kind.section(u':', 1, 1);
}
