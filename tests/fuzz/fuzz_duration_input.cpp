// libFuzzer target for the value dialogs' text parsers (`make fuzz`). Any text must give a value in range or
// nothing, and a parsed duration must come back unchanged from the text the prompt would show for it.

#include <QString>

#include <cstdint>
#include <cstdlib>

#include "ui/editors/value_dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto duration = pestrel::parseDurationInput(text)) {
        if (duration->count() < 0 || duration->count() % 1'000'000 != 0) std::abort();
        const auto again = pestrel::parseDurationInput(pestrel::seedMinutesInput(*duration));
        if (again != duration) std::abort();
        pestrel::formatMinutesLabel(*duration);
    }
    if (const auto count = pestrel::parseCountInput(text)) {
        if (*count < 1 || *count > 20) std::abort();
    }
    return 0;
}
