// libFuzzer target for the settings document reader (`make fuzz`). Any bytes must read as a document or as
// damage without a crash, and whatever is read must write back as a document that reads the same.

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "store/bounded_json.h"
#include "store/timer_prefs.h"

namespace {

// The keys whose reading must survive a write: everything but the volumes, whose out-of-range values the audio
// service clamps (1e400 reads as infinity and is written as null, which reads as the default).
pestrel::Json kept(const pestrel::Json& document) {
    pestrel::Json out = pestrel::Json::object();
    for (const char* key : {"savedTimers", "savedStream", "idleFocusSeconds", "idleRestSeconds", "idleWindows",
                            "thumbnailAccessRequested"}) {
        if (const auto it = document.find(key); it != document.end()) out[key] = *it;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const pestrel::Json document = pestrel::parseBoundedJson(text);
    if (document.is_discarded()) return 0;
    // Start-up reads any top level; only an object carries settings.
    const pestrel::SettingsDocument settings =
        pestrel::settingsFromJson(document.is_object() ? document : pestrel::Json::object());
    const pestrel::Json written = pestrel::settingsToJson(settings);
    const std::string dumped = written.dump(-1, ' ', false, pestrel::Json::error_handler_t::replace);
    const pestrel::Json reread = pestrel::parseBoundedJson(dumped);
    if (reread.is_discarded() || !reread.is_object()) std::abort();
    if (kept(pestrel::settingsToJson(pestrel::settingsFromJson(reread))) != kept(written)) std::abort();
    return 0;
}
