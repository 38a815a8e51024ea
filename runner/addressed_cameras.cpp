#include "runner/addressed_cameras.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include "nimbrel/genicam/gige_query.h"

namespace {

QString TroubleWords(nimbrel::GigeHostTrouble trouble) {
    switch (trouble) {
        case nimbrel::GigeHostTrouble::kNotIpv4:
            return QStringLiteral("not an IPv4 address");
        case nimbrel::GigeHostTrouble::kUnresolved:
            return QStringLiteral("the host name does not resolve");
        case nimbrel::GigeHostTrouble::kNone:
            break;
    }
    return QString("nothing answered at it within %1 s").arg(kAddressedCameraWaitMs / 1000);
}

}  // namespace

bool AwaitAddressedCamera(const std::vector<std::string>& addresses,
                          const std::function<bool()>& listed) {
    if (listed()) return true;
    if (addresses.empty()) return false;
    const QDeadlineTimer deadline(kAddressedCameraWaitMs);
    QTimer wakeAtDeadline;  // the last wait below ends with it
    wakeAtDeadline.setSingleShot(true);
    QObject::connect(&wakeAtDeadline, &QTimer::timeout, [] {});
    wakeAtDeadline.start(kAddressedCameraWaitMs);
    while (!deadline.hasExpired()) {
        // Returns once events (a poll's device change among them) have been handled.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (listed()) return true;
    }
    return false;
}

QStringList AddressedCameraTroubles(const std::vector<std::string>& addresses) {
    QStringList lines;
    for (const std::string& address : addresses) {
        nimbrel::GigeHostTrouble trouble = nimbrel::GigeHostTroubleOf(address);
        if (trouble == nimbrel::GigeHostTrouble::kNone && nimbrel::QueryGigeCamera(address))
            continue;
        lines << QString("gige:%1: %2").arg(QString::fromStdString(address), TroubleWords(trouble));
    }
    return lines;
}
