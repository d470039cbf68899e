#pragma once

class QWidget;

// Which window edges an absolutely placed control keeps its distance to when its window
// is resized. Locked to two opposite edges it stretches; locked to neither it stays put
// (left and top alone are the same as no lock). Kept on the control itself, apart from any
// flag of the control's own class.
class EdgeLocks
{
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    static int Get(const QWidget* control);
    static void Set(QWidget* control, int edges);

    static bool LockLeft(const QWidget* control) { return Get(control) & Left; }
    static bool LockTop(const QWidget* control) { return Get(control) & Top; }
    static bool LockRight(const QWidget* control) { return Get(control) & Right; }
    static bool LockBottom(const QWidget* control) { return Get(control) & Bottom; }
    static void SetLockLeft(QWidget* control, bool on) { Change(control, Left, on); }
    static void SetLockTop(QWidget* control, bool on) { Change(control, Top, on); }
    static void SetLockRight(QWidget* control, bool on) { Change(control, Right, on); }
    static void SetLockBottom(QWidget* control, bool on) { Change(control, Bottom, on); }

private:
    static void Change(QWidget* control, Edge edge, bool on);
};
