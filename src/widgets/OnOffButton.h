#pragma once

#include <QPushButton>
#include <functional>

class QPixmap;

// The lobby's Online and Offline buttons: a click, or Push from code, raises Pushed (the
// lobby code pushes Offline itself when the lobby link drops, so the same handler runs).
class OnOffButton : public QPushButton
{
    Q_OBJECT
public:
    explicit OnOffButton(QWidget* parent = nullptr);
    explicit OnOffButton(const QString& caption, QWidget* parent = nullptr);

    // Raises Pushed.
    void Push();

    // The picture beside the caption (Assets::OnButton or OffButton); nullptr for none.
    void SetIcon(const QPixmap* picture);
    const QPixmap* Icon = nullptr;

    // A press on the button, in its own coordinates; true consumes it and nothing is pushed.
    std::function<bool(int x, int y)> MouseDown;
    std::function<void()> Pushed;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
