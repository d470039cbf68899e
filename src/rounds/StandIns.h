#pragma once

#include <QString>

// STAND-IN: the relays the book table and scoring branch brings; this file and StandIns.cpp go
// when that branch is merged.
namespace znkGlobals {
void SendChat(const QString& name, const QString& text);
void SendBook(const QString& name, const QString& data);
void SendNoFoot(const QString& name);
void SendPenalty();
} // namespace znkGlobals
