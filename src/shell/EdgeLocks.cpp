/*
 * Stores a control's edge locks as an integer dynamic property on the control, which AnchorPane
 * reads on each resize.
 */
#include "shell/EdgeLocks.h"

#include <QVariant>
#include <QWidget>

namespace {
const char* const kLocks = "_znkEdgeLocks";
}

int EdgeLocks::Get(const QWidget* control)
{
    return control ? control->property(kLocks).toInt() : 0;
}

void EdgeLocks::Set(QWidget* control, int edges)
{
    if (control)
        control->setProperty(kLocks, edges & (Left | Top | Right | Bottom));
}

void EdgeLocks::Change(QWidget* control, Edge edge, bool on)
{
    const int edges = Get(control);
    Set(control, on ? (edges | edge) : (edges & ~edge));
}
