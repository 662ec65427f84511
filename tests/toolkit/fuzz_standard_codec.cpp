// libFuzzer target for the channel decoders (`make fuzz`). Any bytes must decode to a value or an error without
// a crash or an out-of-bounds read, and whatever decodes must re-encode stably.

#include "toolkit/channels/standard_codec.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // No copy: a read past the input is a read past the fuzzer's buffer, which AddressSanitizer catches.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto value = pestrel::decodeMessage(bytes)) {
        const QByteArray encoded = pestrel::encodeMessage(*value);
        const auto again = pestrel::decodeMessage(encoded);
        if (!again || pestrel::encodeMessage(*again) != encoded) std::abort();
    }
    if (const auto call = pestrel::decodeMethodCall(bytes)) {
        if (!pestrel::decodeMethodCall(pestrel::encodeMethodCall(*call))) std::abort();
    }
    pestrel::decodeEnvelope(bytes);
    return 0;
}
