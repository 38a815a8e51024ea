#include "runner/camera_list.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cstdio>

#include "runner/run_options.h"
#include "runner/test_bench_environment.h"

namespace {

QString SizesText(const std::optional<std::vector<nimbrel::CameraSize>>& sizes) {
    if (!sizes) return QStringLiteral("read when opened");
    if (sizes->empty()) return QStringLiteral("none");
    QStringList words;
    for (const nimbrel::CameraSize& size : *sizes)
        words << QString("%1x%2").arg(size.width).arg(size.height);
    return words.join(QStringLiteral(", "));
}

QJsonValue SizesJson(const std::optional<std::vector<nimbrel::CameraSize>>& sizes) {
    if (!sizes) return QJsonValue::Null;
    QJsonArray array;
    for (const nimbrel::CameraSize& size : *sizes) {
        array.append(QJsonObject{{"width", static_cast<qint64>(size.width)},
                                 {"height", static_cast<qint64>(size.height)}});
    }
    return array;
}

}  // namespace

QString CameraListText(const std::vector<nimbrel::CameraDescription>& cameras,
                       const QString& sources) {
    if (cameras.empty()) return QString("No cameras are listed from %1.\n").arg(sources);
    QString text;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        const nimbrel::CameraDescription& camera = cameras[i];
        const QStringList fields{QString::number(i),
                                 QString::fromStdU16String(camera.name),
                                 QString::fromStdU16String(camera.id),
                                 QString::fromStdString(camera.source),
                                 QStringLiteral("live: ") + SizesText(camera.liveSizes),
                                 QStringLiteral("still: ") + SizesText(camera.stillSizes)};
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QByteArray CameraListJson(const std::vector<nimbrel::CameraDescription>& cameras,
                          const QString& sources) {
    QJsonArray list;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        const nimbrel::CameraDescription& camera = cameras[i];
        list.append(QJsonObject{{"position", static_cast<qint64>(i)},
                                {"name", QString::fromStdU16String(camera.name)},
                                {"id", QString::fromStdU16String(camera.id)},
                                {"source", QString::fromStdString(camera.source)},
                                {"liveSizes", SizesJson(camera.liveSizes)},
                                {"stillSizes", SizesJson(camera.stillSizes)}});
    }
    return QJsonDocument(QJsonObject{{"sources", sources}, {"cameras", list}})
        .toJson(QJsonDocument::Indented);
}

int ListCamerasCommand(const QString& sources, bool asJson) {
    if (const QString error = ApplyTestBenchEnvironment(); !error.isEmpty())
        return PrintUsageError(error);
    const std::vector<nimbrel::CameraDescription> cameras = nimbrel::DescribeCameras();
    const QByteArray out =
        asJson ? CameraListJson(cameras, sources) : CameraListText(cameras, sources).toLocal8Bit();
    // A closed pipe or a full disk on standard output is the one way to fail.
    const bool written = std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()),
                                     stdout) == static_cast<std::size_t>(out.size()) &&
                         std::fflush(stdout) == 0;
    return written ? 0 : 1;
}
