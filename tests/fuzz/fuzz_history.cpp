// libFuzzer target for the history reader (`make fuzz`). Any bytes must read as elements or as damage without a
// crash; what reads must be valid JSON, the fast path for flat records must agree with the general parser, the
// elements written back must read back the same, and so must they with a record added at the end.

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "store/bounded_json.h"
#include "store/history_file.h"

namespace {

std::string recordText(const std::optional<pestrel::SessionRecord>& record) {
    return record ? record->toJson().dump(-1, ' ', false, pestrel::Json::error_handler_t::replace) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto elements = pestrel::parseHistory(text);
    if (!elements) return 0;
    // Nothing is kept for a later write that is not JSON.
    if (!pestrel::Json::accept(text)) std::abort();
    std::vector<std::string_view> texts;
    for (const auto& element : *elements) {
        texts.push_back(element.text);
        const pestrel::Json value = pestrel::parseBoundedJson(element.text);
        if (value.is_discarded()) std::abort();
        const auto general = value.is_object() ? pestrel::SessionRecord::fromJson(value) : std::nullopt;
        if (recordText(general) != recordText(element.record)) std::abort();
    }
    const std::string joined = pestrel::joinHistory(texts);
    const auto again = pestrel::parseHistory(joined);
    if (!again || again->size() != elements->size()) std::abort();
    for (std::size_t i = 0; i < again->size(); ++i) {
        if ((*again)[i].text != (*elements)[i].text) std::abort();
        if (recordText((*again)[i].record) != recordText((*elements)[i].record)) std::abort();
    }
    // An add to a compact history keeps its bytes up to the closing bracket and writes only the new record after
    // them: the same text as joining every element again, and it reads back with the record last.
    const std::string added = recordText(pestrel::SessionRecord{"1", "n", "", 1, 1, 1, "c"});
    const std::string appended = joined.substr(0, joined.size() - 1) + (texts.empty() ? "" : ",") + added + "]";
    texts.push_back(added);
    if (appended != pestrel::joinHistory(texts)) std::abort();
    const auto withAdded = pestrel::parseHistory(appended);
    if (!withAdded || withAdded->size() != elements->size() + 1 || recordText(withAdded->back().record) != added)
        std::abort();
    return 0;
}
