// libFuzzer target for the readers of the GNOME Shell extension's answers (`make fuzz`): the focused window (the
// answer and the signal), the rows of a window list with the table that numbers the Shell's windows, and a window's
// picture. The extension runs inside the Shell, but titles, application ids and pictures come from every client on
// the desktop. The input is a run of answers: for each, a kind, then its values from the fuzzer; a picture takes
// the rest of the input as the PNG.

#include "host/wayland/gnome/shell_answers.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_text.h"

namespace {

using namespace pestrel;
using fuzz::textFrom;
using fuzz::validUtf8;

// A few Shell ids that recur, so answers meet the windows earlier ones listed.
std::uint64_t shellIdFrom(FuzzedDataProvider& input) {
    if (input.ConsumeBool()) return input.ConsumeIntegralInRange<std::uint64_t>(0, 9);
    return input.ConsumeIntegral<std::uint64_t>();
}

QVariant argumentFrom(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0: return QVariant::fromValue(static_cast<qulonglong>(shellIdFrom(input)));
    case 1: return textFrom(input);
    case 2: return QVariant::fromValue(input.ConsumeIntegral<std::int32_t>());
    case 3: return QVariant::fromValue(input.ConsumeBool());
    default: return QVariant::fromValue(QByteArray::fromStdString(input.ConsumeRandomLengthString(64)));
    }
}

void checkText(const std::string& text) {
    if (text.size() > kMaxReportedBytes || !validUtf8(text)) std::abort();
}

// Ids of ours and the Shell's name each other one to one.
void checkIds(ShellWindowIds& ids, const std::vector<ShellWindow>& windows, std::uint32_t kept) {
    for (const ShellWindow& window : windows) {
        const auto windowId = ids.windowIdOf(window.shellId);
        if (windowId == 0 || ids.shellIdOf(windowId) != window.shellId) std::abort();
    }
    if (ids.size() > windows.size() + (kept ? 1 : 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    ShellWindowIds ids;
    std::uint32_t front = 0;
    for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            // A focus answer or signal: usually (tss) or (ts), sometimes anything.
            QVariantList arguments;
            if (input.ConsumeBool()) {
                arguments = {QVariant::fromValue(static_cast<qulonglong>(shellIdFrom(input))), textFrom(input)};
                if (input.ConsumeBool()) arguments.append(textFrom(input));
            } else {
                const int count = input.ConsumeIntegralInRange(0, 4);
                for (int i = 0; i < count; ++i) arguments.append(argumentFrom(input));
            }
            if (const auto focus = shellFocusFrom(arguments)) {
                checkText(focus->appId);
                if (focus->title) checkText(*focus->title);
                if (focus->title.has_value() != (arguments.size() == 3)) std::abort();
                front = focus->shellId ? ids.windowIdOf(focus->shellId) : 0;
                if (front && ids.shellIdOf(front) != focus->shellId) std::abort();
            }
            break;
        }
        case 1: {
            // A list, row by row; some rows repeat a Shell id. Now and then one past the cap.
            ShellWindowList list;
            const int rows =
                input.ConsumeBool() ? input.ConsumeIntegralInRange(0, 5000) : input.ConsumeIntegralInRange(0, 16);
            for (int i = 0; i < rows; ++i) {
                const bool small = input.ConsumeBool();
                const std::uint64_t shellId = small ? shellIdFrom(input) : 100 + static_cast<std::uint64_t>(i);
                const QString appId = small ? textFrom(input) : QString();
                const QString title = small ? textFrom(input) : QString();
                const QString appName = small ? textFrom(input) : QString();
                const std::int32_t pid = input.ConsumeIntegral<std::int32_t>();
                if (!list.add(shellId, appId, title, appName, pid, input.ConsumeBool())) break;
            }
            if (list.windows().size() > kMaxWindows) std::abort();
            for (const ShellWindow& window : list.windows()) {
                if (window.shellId == 0 || window.pid < 0) std::abort();
                checkText(window.appId);
                checkText(window.title);
                checkText(window.appName);
            }
            const std::vector<ShellWindow> windows = list.take();
            ids.replace(windows, front ? std::optional(front) : std::nullopt);
            if (front && !ids.shellIdOf(front)) front = 0;
            checkIds(ids, windows, front);
            break;
        }
        case 2: {
            // A picture: the rest of the input is the PNG.
            const std::string png = input.ConsumeRemainingBytesAsString();
            QVariantList arguments{QVariant::fromValue(QByteArray::fromStdString(png))};
            if (const auto image = shellThumbnailFrom(arguments)) {
                if (image->isNull() || image->width() > kShellThumbnailWidth) std::abort();
            }
            break;
        }
        default: {
            // Another kind of answer where a picture was asked for.
            const QVariantList arguments{argumentFrom(input)};
            if (const auto image = shellThumbnailFrom(arguments)) {
                if (image->isNull() || image->width() > kShellThumbnailWidth) std::abort();
            }
        }
        }
    }
    return 0;
}
