/*
 * Speaks lines one at a time through a flite QTextToSpeech engine that is built on the first Say.
 * Lines wait in m_waiting, and each time the engine returns to Ready, Next takes the oldest one.
 * ZNK_MEDIA_SPEECH exports the factory.
 */
#include "robot/FliteSpeech.h"

#include <QTextToSpeech>

#include "shell/MediaModule.h"

bool FliteSpeech::Ready()
{
    // Only one attempt is made. If flite is not listed, m_engine stays null and every later Say
    // returns without queuing.
    if (!m_tried) {
        m_tried = true;
        if (QTextToSpeech::availableEngines().contains(QStringLiteral("flite"))) {
            m_engine = new QTextToSpeech(QStringLiteral("flite"), this);
            connect(m_engine, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State s) {
                if (s == QTextToSpeech::Ready)
                    Next();
            });
        }
    }
    return m_engine && m_engine->state() != QTextToSpeech::Error;
}

void FliteSpeech::Say(const QString& text)
{
    if (text.isEmpty() || !Ready())
        return;
    m_waiting.append(text);
    if (m_engine->state() == QTextToSpeech::Ready)
        Next();
}

void FliteSpeech::Next()
{
    if (!m_waiting.isEmpty() && m_engine->state() == QTextToSpeech::Ready)
        m_engine->say(m_waiting.takeFirst());
}

extern "C" Q_DECL_EXPORT Speech* ZNK_MEDIA_SPEECH()
{
    return new FliteSpeech;
}
