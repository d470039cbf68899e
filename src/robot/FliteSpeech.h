#pragma once

#include <QObject>
#include <QStringList>

#include "robot/Speech.h"

class QTextToSpeech;

// Speech through Qt's text-to-speech with the flite engine, made on the first line said.
// Where the engine is missing or fails, lines are dropped.
class FliteSpeech : public QObject, public Speech
{
    Q_OBJECT
public:
    void Say(const QString& text) override;

private:
    bool Ready();
    void Next();

    QTextToSpeech* m_engine = nullptr;
    bool m_tried = false;
    QStringList m_waiting;   // lines said while another was being spoken
};
