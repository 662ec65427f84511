// libFuzzer target for the handler of the KWin window script's reports (`make fuzz`): the checks of each call's
// member and arguments, then the window table they add up to. The calls come from KWin's own connection, but what
// they carry (captions, classes, ids) comes from every client on the desktop. The input is a run of calls: for
// each, a member, an interface, and arguments of types the bus can carry, their values from the fuzzer; one kind
// of step adds many windows at once, so the cap on their number is reached.

#include "host/wayland/kwin/kwin_reports.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "fuzz_text.h"

namespace {

using namespace pestrel;
using fuzz::textFrom;
using fuzz::validUtf8;

// A few ids that recur, so reports meet the windows earlier ones made.
QString idFrom(FuzzedDataProvider& input) {
    if (input.ConsumeBool()) return QStringLiteral("{w%1}").arg(input.ConsumeIntegralInRange(0, 7));
    return textFrom(input);
}

QVariant argumentFrom(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 8)) {
    case 0: return idFrom(input);
    case 1: return textFrom(input);
    case 2: return QVariant::fromValue(input.ConsumeIntegral<std::int32_t>());
    case 3: return QVariant::fromValue(input.ConsumeIntegral<std::uint32_t>());
    case 4: return QVariant::fromValue(static_cast<qlonglong>(input.ConsumeIntegral<std::int64_t>()));
    case 5: return QVariant::fromValue(static_cast<qulonglong>(input.ConsumeIntegral<std::uint64_t>()));
    case 6: {
        // Any bit pattern: NaNs, infinities and numbers far out of range among them.
        const std::uint64_t bits = input.ConsumeIntegral<std::uint64_t>();
        double number = 0;
        std::memcpy(&number, &bits, sizeof number);
        return QVariant::fromValue(number);
    }
    case 7: return QVariant::fromValue(input.ConsumeBool());
    default: return QVariant::fromValue(QByteArray::fromStdString(input.ConsumeRandomLengthString(64)));
    }
}

// A well-formed window report, so that the table fills up.
QVariantList windowArguments(const QString& id, FuzzedDataProvider& input) {
    return {id,
            QStringLiteral("class"),
            input.ConsumeBool() ? textFrom(input) : QStringLiteral("caption"),
            input.ConsumeIntegralInRange(0, 9),
            QString(),
            input.ConsumeBool() ? idFrom(input) : QString(),
            input.ConsumeBool()};
}

// After every report: the cap, a window in front that is one of the windows with its title kept as cut, and a
// change of what frontmost() says told by `frontChanged`.
void checkStep(const KWinWindows& windows, const std::optional<FrontWindow>& before, bool frontChanged) {
    if (windows.size() > kMaxWindows) std::abort();
    const auto front = windows.frontmost();
    if (front) {
        if (front->windowId == 0 || (front->pid && *front->pid <= 0)) std::abort();
        if (!front->title || front->title->size() > kMaxReportedBytes || !validUtf8(*front->title)) std::abort();
    }
    if (front != before && !frontChanged) std::abort();
}

// At the end (a listing sorts every window): ids are distinct and texts are kept as cut.
void check(const KWinWindows& windows) {
    checkStep(windows, windows.frontmost(), false);
    const auto listing = windows.listing();
    if (listing.size() != windows.size()) std::abort();
    std::set<std::uint32_t> ids;
    for (const auto& window : listing) {
        if (window.windowId == 0 || !ids.insert(window.windowId).second) std::abort();
        for (const auto& text : {window.title.value_or(""), window.appId.value_or(""), window.desktopFile}) {
            if (text.size() > kMaxReportedBytes || !validUtf8(text)) std::abort();
        }
        if (window.pid < 0) std::abort();
    }
    if (const auto front = windows.frontmost()) {
        if (!ids.count(static_cast<std::uint32_t>(front->windowId))) std::abort();
        if (front->pid && *front->pid <= 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString kMembers[] = {QStringLiteral("reset"),     QStringLiteral("listed"),
                                       QStringLiteral("window"),    QStringLiteral("closed"),
                                       QStringLiteral("activated"), QStringLiteral("unknown")};
    const QString interface = QStringLiteral("io.pestrel.Pestrel.KWinReports");
    FuzzedDataProvider input(data, size);
    WindowOwners owners;
    KWinWindows windows(owners);
    bool filled = false;
    for (int step = 0; step < 256 && input.remaining_bytes() > 0; ++step) {
        bool frontChanged = false;
        const auto before = windows.frontmost();
        if (input.ConsumeIntegralInRange(0, 63) == 63 && !filled) {
            // Many windows at once, up to past the cap: once per input, as it takes most of an execution's time.
            filled = true;
            const int count = input.ConsumeIntegralInRange(0, 5000);
            const int first = input.ConsumeIntegralInRange(0, 1000);
            for (int i = 0; i < count; ++i) {
                // Refused only for a parent id that is too long.
                const auto report = parseKWinReport(interface, QStringLiteral("window"),
                                                    windowArguments(QStringLiteral("{m%1}").arg(first + i), input));
                if (report) windows.apply(*report, frontChanged);
            }
        } else {
            const QString& member = kMembers[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kMembers) - 1)];
            QVariantList arguments;
            if (member == QLatin1String("window") && input.ConsumeBool()) {
                arguments = windowArguments(idFrom(input), input);
            } else {
                const int count = input.ConsumeIntegralInRange(0, 8);
                for (int i = 0; i < count; ++i) arguments.append(argumentFrom(input));
            }
            const QString& in = input.ConsumeIntegralInRange(0, 31) == 0 ? member : interface;
            if (const auto report = parseKWinReport(in, member, arguments)) {
                if (report->id.size() > static_cast<std::size_t>(kMaxKWinIdBytes) || report->pid < 0) std::abort();
                if (report->kind == KWinReport::Kind::window && (report->id.empty() || report->parent == report->id)) {
                    std::abort();
                }
                windows.apply(*report, frontChanged);
            }
        }
        checkStep(windows, before, frontChanged);
    }
    check(windows);
    return 0;
}
