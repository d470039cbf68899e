/*
 * Adds each requested address to the loopback interface by running the ip tool, and removes the
 * ones it added when a later add fails or when the object is destroyed. Ip builds the command with
 * -4 or -6 and a single-host prefix. It returns the tool's merged output as the error text, or an
 * empty string on success. m_added lists only the adds that succeeded, which Remove undoes.
 */
#include "support/LoopbackAddresses.h"

#include <QHostAddress>
#include <QProcess>

namespace testsupport {

namespace {

// "ip -6 address add|del <address>/128 dev lo"; the error it printed, empty when it went.
QString Ip(const QString& verb, const QString& address)
{
    // Text that QHostAddress cannot parse is not IPv6, so it gets -4 and /32.
    const bool v6 = QHostAddress(address).protocol() == QAbstractSocket::IPv6Protocol;
    QStringList args{v6 ? QStringLiteral("-6") : QStringLiteral("-4"), QStringLiteral("address"), verb,
                     address + (v6 ? QStringLiteral("/128") : QStringLiteral("/32")), QStringLiteral("dev"), QStringLiteral("lo")};
    // Loopback has no neighbours to ask whether the address is taken.
    if (v6 && verb == QLatin1String("add"))
        args << QStringLiteral("nodad");
    QProcess ip;
    ip.setProcessChannelMode(QProcess::MergedChannels);
    ip.start(QStringLiteral("ip"), args);
    // A process that fails to start also ends up here, because waitForFinished then returns false.
    if (!ip.waitForFinished(5000))
        return QStringLiteral("ip did not run");
    // A crash counts as a failure even when its exit code reads 0.
    if (ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0)
        return QString::fromLocal8Bit(ip.readAll()).trimmed();
    return {};
}

} // namespace

LoopbackAddresses::LoopbackAddresses(const QStringList& addresses)
{
    for (const QString& a : addresses) {
        const QString error = Ip(QStringLiteral("add"), a);
        if (!error.isEmpty()) {
            why = a + QStringLiteral(": ") + error;
            // Rolls back the earlier adds, so a failed object leaves no addresses behind and ok
            // stays false.
            Remove();
            return;
        }
        m_added << a;
    }
    ok = true;
}

LoopbackAddresses::~LoopbackAddresses()
{
    Remove();
}

void LoopbackAddresses::Remove()
{
    for (const QString& a : m_added)
        Ip(QStringLiteral("del"), a);
    // Cleared so that the destructor's later call deletes nothing twice.
    m_added.clear();
}

} // namespace testsupport
