#pragma once

#include <QObject>
#include <QString>

// The host's server. Exists in every run and listens only while hosting.
class cServer : public QObject
{
    Q_OBJECT
public:
    explicit cServer(QObject* parent = nullptr);
    // One or more lines (joined by carriage returns) to every joined player.
    virtual void Send(const QString& lines);
};
