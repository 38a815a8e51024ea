#include "results/outbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "results/results_location.h"

Outbox::Outbox() : m_strFolder(QDir(QuorvaneDataFolder()).filePath(QStringLiteral("outbox"))) {}

bool Outbox::Keep(const QString& runId, const QByteArray& document, QString* error) const {
    if (!QDir().mkpath(m_strFolder)) {
        *error = QString("the folder %1 could not be made").arg(m_strFolder);
        return false;
    }
    // The id is a UUID the program made; a name of another shape would let a
    // record land outside the folder.
    if (runId.isEmpty() || runId.contains(QLatin1Char('/')) || runId.startsWith(QLatin1Char('.'))) {
        *error = QString("the run id \"%1\" cannot name a file").arg(runId);
        return false;
    }
    QSaveFile file(QDir(m_strFolder).filePath(runId + QStringLiteral(".json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() ||
        !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QStringList Outbox::Waiting() const {
    const QFileInfoList files = QDir(m_strFolder)
                                    .entryInfoList(QStringList{QStringLiteral("*.json")},
                                                   QDir::Files, QDir::Time | QDir::Reversed);
    QStringList paths;
    for (const QFileInfo& file : files) paths << file.absoluteFilePath();
    return paths;
}

bool Outbox::Remove(const QString& path) const {
    return QFile::remove(path);
}
