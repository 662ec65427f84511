// libFuzzer target for the reader of desktop entries (`make fuzz`): any package, and any user, can install an entry
// file, and its Name and Icon become what Pestrel shows for a window. The first byte picks the user's language, the
// rest is the file. Also the check of an application id before it becomes part of a file name, which a Wayland
// client chooses freely.

#include "host/wayland/common/desktop_entries.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_text.h"

using pestrel::fuzz::validUtf8;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const QString kLocales[] = {QStringLiteral("de_DE"),
                                       QStringLiteral("de"),
                                       QStringLiteral("sr_RS@latin"),
                                       QStringLiteral("pt_BR.UTF-8"),
                                       QString(),
                                       QStringLiteral("C")};
    const QString& locale = kLocales[data[0] % std::size(kLocales)];
    const QByteArray contents(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    if (const auto entry = pestrel::DesktopEntries::parse(contents, locale)) {
        // A name is never blank, and both texts are whole UTF-8.
        if (entry->name.empty() || !validUtf8(entry->name) || !validUtf8(entry->icon)) std::abort();
        if (QString::fromStdString(entry->name).trimmed().isEmpty()) std::abort();
    }
    if (const auto wmClass = pestrel::DesktopEntries::startupWmClass(contents)) {
        if (wmClass->size() > static_cast<std::size_t>(contents.size())) std::abort();
    }

    const std::string_view appId(contents.constData(), static_cast<std::size_t>(contents.size()));
    if (pestrel::DesktopEntries::isSafeAppId(appId)) {
        if (appId.empty() || appId.size() > 255 || appId.front() == '.') std::abort();
        for (const char c : appId) {
            if (c == '/' || c == '\0' || c == '\\' || static_cast<unsigned char>(c) >= 0x80) std::abort();
        }
    }
    return 0;
}
