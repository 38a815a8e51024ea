// A run's cycles and captures as its record's document names them: each a
// line of JSON in its file in the run's folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <optional>

// A JSON array of strings as a list (a record's failures, notes, lines).
inline QStringList Strings(const QJsonValue& array) {
    QStringList strings;
    for (const QJsonValue& item : array.toArray()) strings << item.toString();
    return strings;
}

// A whole file's bytes; none when it cannot be read.
inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every whole line of the file the record names under `key` ("cycles" or
// "captures"), in order; empty when it names none.
inline QJsonArray RunLinesOf(const QJsonObject& record, const char* key) {
    QJsonArray lines;
    const QString name = record[QLatin1String(key)].toString();
    if (name.isEmpty()) return lines;
    QFile file(QDir(record["folder"].toString()).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) return lines;
    while (!file.atEnd()) {
        const QJsonDocument line = QJsonDocument::fromJson(file.readLine().trimmed());
        if (line.isObject()) lines.append(line.object());
    }
    return lines;
}

// The files of the captures the run saved, by name, sorted.
inline QStringList SavedFilesOf(const QJsonObject& record) {
    QStringList files;
    for (const QJsonValue& capture : RunLinesOf(record, "captures")) {
        if (capture["saved"].toBool() && !capture["file"].toString().isEmpty())
            files << capture["file"].toString();
    }
    files.sort();
    return files;
}

// Whether the run's captures carry frame numbers on both sides of the 16-bit
// wrap of GigE Vision block ids (65535 is followed by 1).
inline bool CapturesCrossTheBlockIdWrap(const QJsonObject& record) {
    bool before = false, after = false;
    for (const QJsonValue& capture : RunLinesOf(record, "captures")) {
        const int number = capture["frameNumber"].toInt();
        before = before || number > 65000;
        after = after || (number >= 1 && number < 1000);
    }
    return before && after;
}

// A cycle's time for `phase` as its line tells it; none when not measured.
inline std::optional<int> PhaseOfLine(const QJsonValue& cycle, const char* phase) {
    const QJsonValue ms = cycle["phases"][QLatin1String(phase)];
    return ms.isDouble() ? std::optional<int>(ms.toInt()) : std::nullopt;
}
