#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// The places for connections that have not identified themselves yet, each taken for a holder:
// whoever stands behind the connection (cServer::Holder), kept as a key. Oldest first.
class WaitingRoom
{
public:
    int Count() const;
    int HeldBy(const QString& holder) const;
    bool Contains(const QObject* who) const;
    // Lets `who` in for `holder`. With every one of `places` taken, one connection gives way and is
    // returned: the longest waiting of the holders that would then hold the most, the newcomer
    // counted with its own. A crowd of holders cannot keep a newcomer out, and a holder of one
    // place loses it only while nobody holds more, once it has waited longest. Null when a place
    // was free.
    QObject* Enter(QObject* who, const QString& holder, int places);
    void Leave(const QObject* who);
    // Everyone waiting, oldest first; the room is empty after.
    QList<QObject*> TakeAll();

private:
    struct Place
    {
        QPointer<QObject> who;
        QString holder;
    };
    // Drops places whose connection went without leaving.
    void Sweep();
    void Drop(qsizetype index);

    QList<Place> m_list;
    QHash<QString, int> m_held;
};
