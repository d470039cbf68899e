#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <functional>

// A one-line entry field that takes only the characters its owner's pattern allows (and the
// accented letters of codes 192..255), reports Return as EnterKey and moves the focus to
// TabField on Tab. Chat entries, and the Login window's name, address, port and password.
class RegExField : public QLineEdit
{
    Q_OBJECT
public:
    explicit RegExField(QWidget* parent = nullptr);

    // The field's opening: asks RegExPattern and SetTabField, then raises Opened. The owner
    // calls it once, after binding its handlers.
    void Open();

    // The typed-key rule on a key as TypedKey gives it; true = consumed (it does not reach
    // the text).
    bool EventKeyDown(const QString& key);
    // The text rule, run on every change of the text: a text the pattern refuses empties the
    // field; anything else raises TextChanged.
    void EventTextChange();

    // The filter: every match is removed from a key or text; what is left decides.
    QRegularExpression RegVal;
    QPointer<QWidget> TabField;
    // × (215) and ÷ (247) sit among the accented codes but are signs: a field of letters (a
    // name) takes them as it takes any other sign.
    bool LettersOnly = false;

    std::function<QString()> RegExPattern;
    std::function<void()> Opened;
    std::function<void(QWidget*& field)> SetTabField;
    std::function<void()> TextChanged;
    std::function<void()> EnterKey;

protected:
    bool event(QEvent* event) override;

private:
    QString Leftover(const QString& text) const;
    // Every blank-separated word of the leftover begins with an accented letter (192..255).
    bool WordsAccented(const QString& leftover) const;
};
