#pragma once

// Text for the fuzz targets of the desktop's readers: the checks they make of what a reader returns, and text as
// the session bus may hand it over.

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>

#include <string>

namespace pestrel::fuzz {

// Whether `text` is valid UTF-8 (it survives decoding and encoding unchanged).
inline bool validUtf8(const std::string& text) {
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return decoded.toUtf8() == QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Text as the bus hands it over: from UTF-8 bytes, or UTF-16 units as they come (lone surrogates included).
inline QString textFrom(FuzzedDataProvider& input) {
    const std::string bytes = input.ConsumeRandomLengthString(512);
    if (input.ConsumeBool()) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return QString(reinterpret_cast<const QChar*>(bytes.data()), static_cast<qsizetype>(bytes.size() / 2));
}

}  // namespace pestrel::fuzz
