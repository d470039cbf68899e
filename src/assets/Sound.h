#pragma once

#include <QString>
#include <QUrl>

// A sound asset: what to play. Playing makes a fresh player each time, so sounds overlap
// and nothing waits for one to end.
class Sound
{
public:
    Sound(const QString& name, const QUrl& source) : m_name(name), m_source(source) {}
    QString Name() const { return m_name; }
    QUrl Source() const { return m_source; }

private:
    QString m_name;
    QUrl m_source;
};
