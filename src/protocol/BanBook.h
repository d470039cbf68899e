#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>
#include <vector>

class QHostAddress;

// Who the host's door answers "banned", by address as AddressKey counts them. Two kinds, kept
// apart: a ban the host gives a player (from the seat menu) holds for the run, always; a flood
// ban, of a stranger that never identified, holds among the newest MaxFloods and the oldest is
// forgotten first. Such an address is still charged its connects (ConnectCharge), so a forgotten
// flooder costs at most another flood, and a crowd of fresh addresses cannot make the host keep
// one entry each for ever. Every step costs the same with one ban as with a million; a flood ban
// keeps 8 bytes and a slot of a hash set, no text.
class BanBook
{
public:
    static constexpr qsizetype MaxFloods = 65536;

    explicit BanBook(qsizetype maxFloods = MaxFloods);

    // The host's ban of `key` (AddressKey::Of of an address, or text the lobby reported): never
    // forgotten.
    void Ban(const QString& key);
    // A flood from `address` before it identified: banned, the oldest flood ban forgotten when
    // there are MaxFloods already.
    void Flood(const QHostAddress& address);
    bool Banned(const QHostAddress& address) const;
    // An address in text (text that is no address stands for itself).
    bool Banned(const QString& address) const;

    qsizetype Lasting() const { return m_lasting.size(); }
    qsizetype Floods() const { return m_floods.size(); }
    void Clear();

private:
    QSet<QString> m_lasting;
    QSet<quint64> m_floods;
    std::vector<quint64> m_order;   // flood bans as they came; once full, m_oldest is the next forgotten
    size_t m_oldest = 0;
    qsizetype m_maxFloods;
};
