// libFuzzer target for the readers of X11 window properties (`make fuzz`): WM_CLASS, titles, WM_CLIENT_MACHINE,
// _NET_WM_ICON, _NET_WM_STATE and _NET_WM_WINDOW_TYPE lists, X-Resource client ids and window images. Other
// clients set these properties to whatever they like; the server only frames them. The input is one property
// reply as the server would send it (format, type and value from the fuzzer) followed by the value bytes.

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/x11/x11_properties.h"
#include "host/x11/x11_requests.h"

namespace {

using namespace pestrel::x11;

bool validUtf8(const std::string& text) {
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return decoded.toUtf8() == QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void checkText(std::string_view bytes) {
    for (const TextEncoding encoding : {TextEncoding::utf8, TextEncoding::legacy}) {
        const std::string text = decodeText(bytes, encoding);
        if (text.size() > kMaxTextBytes || !validUtf8(text)) std::abort();
    }
}

// A property reply framed as xcb hands it over: the header, then the value padded to whole 4-byte units.
Property propertyOf(std::uint8_t format, xcb_atom_t type, std::uint32_t bytesAfter, const std::uint8_t* value,
                    std::size_t size) {
    const unsigned unit = format == 16 ? 2 : format == 32 ? 4 : 1;
    size -= size % unit;
    const std::size_t padded = (size + 3) / 4 * 4;
    auto* reply = static_cast<xcb_get_property_reply_t*>(std::calloc(1, sizeof(xcb_get_property_reply_t) + padded));
    reply->response_type = XCB_GET_PROPERTY;
    reply->format = format;
    reply->length = static_cast<std::uint32_t>(padded / 4);
    reply->type = type;
    reply->bytes_after = bytesAfter;
    reply->value_len = static_cast<std::uint32_t>(size / unit);
    std::memcpy(reinterpret_cast<std::uint8_t*>(reply + 1), value, size);
    return Property(Reply<xcb_get_property_reply_t>(reply));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    static constexpr std::uint8_t kFormats[] = {8, 16, 32, 0, 7};
    const std::uint8_t format = kFormats[data[0] % 5];
    const xcb_atom_t type = data[1] % 4;  // none, or one of three small atoms
    const std::uint32_t bytesAfter = data[2] & 1;
    const std::uint8_t* value = data + 8;
    const std::size_t valueSize = size - 8;

    const Property property = propertyOf(format, type, bytesAfter, value, valueSize);
    const std::string_view text = property.text();
    if (text.size() > valueSize) std::abort();
    checkText(text);
    const WmClass wmClass = parseWmClass(text);
    for (const auto& name : {wmClass.instance, wmClass.className}) {
        if (name && (name->empty() || !validUtf8(*name))) std::abort();
    }
    namesHost(text, "box.example.org");
    namesHost("box", text);

    const auto longs = property.longs();
    if (longs.size() * 4 > valueSize) std::abort();
    // _NET_WM_STATE and _NET_WM_WINDOW_TYPE are read as atom lists searched for known atoms.
    const auto atoms = property.longs(type);
    (void)std::find(atoms.begin(), atoms.end(), xcb_atom_t{3});
    if (const auto icon = largestIcon(longs)) {
        if (std::uint64_t(icon->width()) * std::uint64_t(icon->height()) + 2 > longs.size()) std::abort();
    }
    localClientPid({value, valueSize}, data[3]);

    // A window image in the pixel format the first bytes describe.
    PixelFormat pixels;
    pixels.depth = data[4] % 33;
    pixels.bitsPerPixel = 8 * (data[5] % 5);
    pixels.scanlinePad = 8 * (1 << (data[5] >> 4 & 3));
    pixels.msbFirst = data[6] & 1;
    pixels.redMask = data[6] & 2 ? 0xF800 : 0xFF0000;
    pixels.greenMask = data[6] & 2 ? 0x07E0 : 0xFF00;
    pixels.blueMask = data[6] & 2 ? 0x001F : 0xFF;
    const int width = 1 + data[7] % 16;
    const int height = 1 + data[7] / 16;
    if (const auto image = imageFromZPixmap({value, valueSize}, width, height, pixels)) {
        if (image->width() != width || image->height() != height) std::abort();
    }
    return 0;
}
