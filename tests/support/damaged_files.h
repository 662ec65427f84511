#pragma once

// Damaged data files for tests of the readers: each kind of damage a user's data folder may hold, and a check
// that what was damaged was kept aside unchanged.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace pestrel::test {

inline QByteArray readAllOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes one kind of damage where `path` should hold a JSON document of `top` kind ("object" or "array") that may
// be at most `limit` bytes long; the bytes written, or null for a folder put in the file's place.
inline QByteArray writeDamage(const QString& path, const QString& kind, const QString& top, qint64 limit) {
    QByteArray bytes;
    if (kind == "deeply nested") {
        const int depth = 300'000;
        bytes = (top == "object" ? "{\"savedTimers\":" : "[") + QByteArray("[").repeated(depth) +
                QByteArray("]").repeated(depth) + (top == "object" ? "}" : "]");
    } else if (kind == "huge") {
        // Valid JSON one byte over the limit: refused for its size alone.
        const QByteArray head = top == "object" ? "{\"savedTimers\":[{\"name\":\"" : "[{\"name\":\"";
        const QByteArray tail = top == "object" ? "\"}]}" : "\"}]";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(head);
        const qint64 body = limit + 1 - head.size() - tail.size();
        if (limit > (qint64{16} << 20)) {
            file.seek(head.size() + body);  // sparse: the disk holds only the ends
        } else {
            file.write(QByteArray(int(body), 'x'));
        }
        file.write(tail);
        return QByteArray("huge");
    } else if (kind == "binary") {
        QRandomGenerator random(23);
        bytes.resize(4096);
        for (char& c : bytes) c = char(random.bounded(256));
    } else if (kind == "truncated") {
        bytes = top == "object" ? R"({"savedTimers":[{"name":"Deep work","minutes":5)"
                                : QByteArray(R"([{"id":"r1","name":"Focus","label":"","scorePercent":5)");
    } else if (kind == "wrong top-level type") {
        bytes = top == "object" ? "[1,2,3]" : R"({"sessions":[]})";
    } else if (kind == "a folder in its place") {
        QDir().mkpath(path);
        QFile inside(path + "/inside");  // what the folder holds goes with it
        if (inside.open(QIODevice::WriteOnly)) inside.write("kept");
        return {};
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return bytes;
}

// Whether what was at a damaged file's place is now at `aside`, as it was.
inline bool keptAs(const QString& aside, const QByteArray& damage, qint64 limit) {
    if (damage.isNull()) return QFileInfo(aside).isDir() && readAllOf(aside + "/inside") == "kept";
    if (damage == "huge") return QFileInfo(aside).size() == limit + 1;
    return readAllOf(aside) == damage;
}

inline const QStringList kDamage = {"deeply nested",        "huge", "binary", "truncated", "wrong top-level type",
                                    "a folder in its place"};

}  // namespace pestrel::test
