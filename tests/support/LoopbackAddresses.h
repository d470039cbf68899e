#pragma once

#include <QStringList>

namespace testsupport {

// Addresses added to the loopback interface for as long as this lives (`ip address add`, as root),
// and removed again after; for peers on addresses the machine does not have.
class LoopbackAddresses
{
public:
    explicit LoopbackAddresses(const QStringList& addresses);
    ~LoopbackAddresses();
    LoopbackAddresses(const LoopbackAddresses&) = delete;
    LoopbackAddresses& operator=(const LoopbackAddresses&) = delete;

    // Every one was added; otherwise the ones that were are removed already.
    bool ok = false;
    // Why not, when not.
    QString why;

private:
    void Remove();
    QStringList m_added;
};

} // namespace testsupport
