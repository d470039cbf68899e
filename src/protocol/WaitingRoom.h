#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

// The places for connections that have not identified themselves yet. Each is taken for the
// blocks that stand behind the connection (cServer::Blocks, narrowest first, kept as keys); the
// widest is its holder, by which places are shared. Oldest first.
class WaitingRoom
{
public:
    int Count() const;
    // Places taken for a block, whichever of its places' blocks it was.
    int HeldBy(const QString& block) const;
    bool Contains(const QObject* who) const;
    // Lets `who` in for `blocks`. With every one of `places` taken, one connection gives way and
    // is returned. A connection that has said nothing gives way before any that has spoken
    // (Spoke), so a crowd that only connects cannot push out a player who is identifying. Among
    // those, the longest waiting of the holders that would then hold the most, the newcomer
    // counted with its own: a holder of one place loses it only while nobody holds more, once it
    // has waited longest. Null when a place was free.
    QObject* Enter(QObject* who, const QStringList& blocks, int places);
    QObject* Enter(QObject* who, const QString& holder, int places) { return Enter(who, QStringList{holder}, places); }
    // `who` has sent its first line.
    void Spoke(const QObject* who);
    bool HasSpoken(const QObject* who) const;
    void Leave(const QObject* who);
    // Everyone waiting, oldest first; the room is empty after.
    QList<QObject*> TakeAll();
    // The count kept for every block agrees with the places, and no more than `places` are
    // taken: what a fuzzer checks after every step.
    bool Consistent(int places) const;

private:
    struct Place
    {
        QPointer<QObject> who;
        QStringList blocks;
        bool spoke = false;
    };
    // Drops places whose connection went without leaving.
    void Sweep();
    void Drop(qsizetype index);
    qsizetype IndexOf(const QObject* who) const;

    QList<Place> m_list;
    QHash<QString, int> m_held;
};
