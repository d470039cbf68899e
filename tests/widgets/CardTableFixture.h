#pragma once

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <gtest/gtest.h>
#include <array>
#include <memory>
#include <vector>

#include "shell/RandomGen.h"
#include "shell/znkGlobals.h"
#include "support/QuietTable.h"

// Each test file gets its own copy; nothing here clashes with other test files' helpers.
namespace {

// Catches the lines the table widgets write to the chat pane.
class ChatCatcher : public QuietTable
{
public:
    void ChatAdd(const QString& line) override { lines.append(line); }
    QStringList lines;
};

// Plain card faces whose pixels tests can predict: white, a 4-pixel border and an index block
// in a colour of the card's own, so a picture drawn in the wrong place or of the wrong card shows.
inline QColor FaceColour(int value)
{
    return QColor::fromHsv((value * 37) % 360, 255, 160);
}

inline const std::vector<QPixmap>& SyntheticFaces()
{
    static const std::vector<QPixmap> faces = [] {
        std::vector<QPixmap> v(55);
        for (int value = 1; value <= 54; ++value) {
            QImage img(71, 96, QImage::Format_ARGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            p.fillRect(0, 0, 71, 4, FaceColour(value));
            p.fillRect(0, 92, 71, 4, FaceColour(value));
            p.fillRect(0, 0, 4, 96, FaceColour(value));
            p.fillRect(67, 0, 4, 96, FaceColour(value));
            p.fillRect(5, 6, 9, 20, FaceColour(value));
            p.end();
            v[value] = QPixmap::fromImage(img);
        }
        return v;
    }();
    return faces;
}

inline bool Near(QRgb a, QColor b, int tolerance = 24)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Shared state that the widgets read, set to a known table and put back afterwards.
class CardTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace znkGlobals;
        m_deck = TheDeck;
        m_table = Table;
        m_rnd = RndVal;
        TheDeck = {nullptr};
        for (int v = 1; v <= 54; ++v)
            TheDeck.append(&SyntheticFaces()[v]);
        Table = &chat;
        RndVal = &rnd;
        BigGame = 0;
        isHost = false;
        Partners = false;
        TurnIdx = 0;
        PlayerList = {};
        FireIdx = 0;
        FirePoint = 0;
    }
    void TearDown() override
    {
        using namespace znkGlobals;
        TheDeck = m_deck;
        Table = m_table;
        RndVal = m_rnd;
        BigGame = 0;
        isHost = false;
        Partners = false;
        TurnIdx = 0;
        PlayerList = {};
        FireIdx = 0;
        FirePoint = 0;
    }

    ChatCatcher chat;
    RandomGen rnd{42};

private:
    QVector<const QPixmap*> m_deck;
    TableHooks* m_table = nullptr;
    RandomGen* m_rnd = nullptr;
};

} // namespace
