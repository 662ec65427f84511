/*
 * Turns untrusted X11 property bytes and server pixel data into UTF-8 strings, a pid and QImages,
 * with no state shared between calls. Text goes through decodeText, which stops at the first NUL,
 * tries UTF-8 and cuts the result to kMaxTextBytes; parseWmClass uses it for both names. The
 * binary parsers, localClientPid and largestIcon, move an offset forward only after checking that
 * the bytes or words left can hold the next piece. imageFromZPixmap first asks zPixmapBytes for
 * the padded size to reject short buffers, then turns each pixel into premultiplied ARGB through
 * the per-mask Channel helper.
 */
#include "host/x11/x11_properties.h"

#include "toolkit/core/text_cut.h"

#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cstring>

namespace pestrel::x11 {

namespace {

// Icons with a longer side than this are skipped: no real icon is that large.
constexpr std::uint64_t kMaxIconSide = 8192;
// Images with a longer side than this are refused (QImage's own limit is near).
constexpr int kMaxImageSide = 32767;

std::string utf8Of(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// One colour channel of a pixel value scaled to 8 bits; the mask must be contiguous and non-zero.
struct Channel {
    int shift = 0;
    int bits = 0;
    std::uint32_t mask = 0;

    // Shifting the mask down by its trailing zeros must leave a run of `bits` ones, so masks with
    // gaps are refused; e.g. 0xF800 gives shift 11, bits 5, run 0x1F. The bits < 32 guard avoids
    // shifting 1 by 32; a full 0xFFFFFFFF mask is taken as it is.
    static std::optional<Channel> of(std::uint32_t mask) {
        if (mask == 0) {
            return std::nullopt;
        }
        const int shift = std::countr_zero(mask);
        const int bits = std::popcount(mask);
        const std::uint32_t run = mask >> shift;
        if (bits < 32 && run != (std::uint32_t{1} << bits) - 1) {
            return std::nullopt;
        }
        return Channel{shift, bits, mask};
    }

    // Wider channels keep their top 8 bits; narrower ones are scaled so their maximum becomes 255,
    // e.g. a 5-bit 31 gives 255 and 16 gives 16*255/31 = 131.
    int value(std::uint32_t pixel) const {
        const std::uint32_t c = (pixel & mask) >> shift;
        if (bits >= 8) {
            return static_cast<int>(c >> (bits - 8));
        }
        return static_cast<int>(c * 255 / ((std::uint32_t{1} << bits) - 1));
    }
};

}  // namespace

std::string decodeText(std::string_view bytes, TextEncoding encoding) {
    // Cutting before decoding drops everything after an embedded NUL in both encodings.
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) {
        bytes = bytes.substr(0, nul);
    }
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    // For legacy text a single invalid sequence makes the whole text be read again as Latin-1,
    // which maps every byte; UTF-8 text keeps its replacement characters.
    if (encoding == TextEncoding::legacy && utf8.hasError()) {
        text = QString::fromLatin1(view);
    }
    return cutUtf8(utf8Of(text), kMaxTextBytes);
}

WmClass parseWmClass(std::string_view bytes) {
    WmClass result;
    // With no NUL, firstEnd is npos: the whole input becomes the instance and className stays
    // empty, so it is left absent.
    const auto firstEnd = bytes.find('\0');
    const std::string_view instance = bytes.substr(0, firstEnd);
    std::string_view className;
    if (firstEnd != std::string_view::npos) {
        className = bytes.substr(firstEnd + 1);
        className = className.substr(0, className.find('\0'));
    }
    if (!instance.empty()) {
        result.instance = decodeText(instance, TextEncoding::legacy);
    }
    if (!className.empty()) {
        result.className = decodeText(className, TextEncoding::legacy);
    }
    return result;
}

bool namesHost(std::string_view clientMachine, std::string_view host) {
    const auto lower = [](std::string_view text) {
        std::string result(text);
        std::transform(result.begin(), result.end(), result.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        return result;
    };
    const auto firstLabel = [](std::string_view name) { return name.substr(0, name.find('.')); };
    // Only the part before a NUL counts as the machine name.
    clientMachine = clientMachine.substr(0, clientMachine.find('\0'));
    if (clientMachine.empty() || host.empty()) {
        return false;
    }
    const std::string a = lower(clientMachine);
    const std::string b = lower(host);
    if (a == b) {
        return true;
    }
    // "box" and "box.example.org" name one machine; "box.example.org" and "box.other.org" do not.
    const bool aQualified = a.find('.') != std::string::npos;
    const bool bQualified = b.find('.') != std::string::npos;
    // When both or neither name is qualified the flags are equal, so any difference beyond the
    // exact match tested above fails.
    return aQualified != bQualified && firstLabel(a) == firstLabel(b);
}

std::optional<std::uint32_t> localClientPid(std::span<const std::uint8_t> records, std::uint32_t count) {
    constexpr std::uint32_t kLocalClientPidMask = 2;  // XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID
    std::size_t offset = 0;
    // offset never passes records.size(), since each advance is checked first, so the subtraction
    // cannot wrap; the loop ends after count records or when fewer than 12 bytes remain for a
    // header.
    for (std::uint32_t i = 0; i < count && records.size() - offset >= 12; ++i) {
        std::uint32_t header[3];  // client, mask, value length
        // memcpy reads the three header words without needing alignment, in host byte order.
        std::memcpy(header, records.data() + offset, sizeof(header));
        offset += 12;
        const std::size_t valueBytes = header[2];
        if (valueBytes > records.size() - offset) {
            return std::nullopt;
        }
        if ((header[1] & kLocalClientPidMask) && valueBytes >= 4) {
            std::uint32_t pid = 0;
            std::memcpy(&pid, records.data() + offset, sizeof(pid));
            return pid;
        }
        // A record of another kind is skipped with its value padded to whole CARD32s, e.g. 6 bytes
        // skip 8; the check below keeps that padding inside the data.
        const std::size_t padded = (valueBytes + 3) / 4 * 4;  // values are lists of CARD32
        if (padded > records.size() - offset) {
            return std::nullopt;
        }
        offset += padded;
    }
    return std::nullopt;
}

std::optional<QImage> largestIcon(std::span<const std::uint32_t> data) {
    std::size_t bestOffset = 0;
    std::uint64_t bestArea = 0;
    std::uint32_t bestWidth = 0;
    std::uint32_t bestHeight = 0;
    std::size_t offset = 0;
    while (data.size() - offset >= 2) {
        const std::uint64_t width = data[offset];
        const std::uint64_t height = data[offset + 1];
        const std::uint64_t area = width * height;  // both below 2^32: no overflow
        const std::size_t pixels = offset + 2;
        // Comparing the area with the words left, instead of adding it to the offset, keeps a huge
        // width*height from wrapping; e.g. a 4x3 entry with 10 words after its header stops the
        // parse. An entry with a zero side has area 0, never beats bestArea, and only moves the
        // offset by 2.
        if (area > data.size() - pixels) {
            break;  // this entry overruns the data; nothing after it can be trusted
        }
        // An equal area keeps the earlier entry; an entry over the side limit is stepped over
        // rather than ending the parse.
        if (area > bestArea && width <= kMaxIconSide && height <= kMaxIconSide) {
            bestArea = area;
            bestOffset = pixels;
            bestWidth = static_cast<std::uint32_t>(width);
            bestHeight = static_cast<std::uint32_t>(height);
        }
        offset = pixels + static_cast<std::size_t>(area);
    }
    if (bestArea == 0) {
        return std::nullopt;
    }
    QImage image(static_cast<int>(bestWidth), static_cast<int>(bestHeight), QImage::Format_ARGB32);
    if (image.isNull()) {
        return std::nullopt;
    }
    for (std::uint32_t y = 0; y < bestHeight; ++y) {
        // Pixel words are copied unchanged: the property and Format_ARGB32 both hold 0xAARRGGBB as
        // native 32-bit values.
        std::memcpy(image.scanLine(static_cast<int>(y)), data.data() + bestOffset + std::size_t{y} * bestWidth,
                    std::size_t{bestWidth} * sizeof(std::uint32_t));
    }
    return image;
}

std::size_t zPixmapBytes(int width, int height, const PixelFormat& format) {
    const int bpp = format.bitsPerPixel;
    const int pad = format.scanlinePad;
    // The side limit keeps width*bpp and the total size well inside size_t, and a depth above bpp
    // cannot fit its pixels; 0 means not understood.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        (bpp != 16 && bpp != 24 && bpp != 32) || (pad != 8 && pad != 16 && pad != 32) || format.depth > bpp) {
        return 0;
    }
    const std::size_t rowBits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp);
    const std::size_t padBits = static_cast<std::size_t>(pad);
    // E.g. width 3 at 24 bpp with 32-bit pad: 72 bits round up to 96, so 12 bytes per row.
    return (rowBits + padBits - 1) / padBits * padBits / 8 * static_cast<std::size_t>(height);
}

std::optional<QImage> imageFromZPixmap(std::span<const std::uint8_t> data, int width, int height,
                                       const PixelFormat& format) {
    const std::size_t size = zPixmapBytes(width, height, format);
    if (size == 0 || size > data.size()) {
        return std::nullopt;
    }
    const auto red = Channel::of(format.redMask);
    const auto green = Channel::of(format.greenMask);
    const auto blue = Channel::of(format.blueMask);
    if (!red || !green || !blue) {
        return std::nullopt;
    }
    const int bpp = format.bitsPerPixel;
    std::optional<Channel> alpha;
    // Alpha exists only for 32-bit pixels of depth 32, taken from the bits outside the colour
    // masks; if those bits are not one contiguous run, Channel::of refuses them and the image
    // stays opaque.
    if (format.depth == 32 && bpp == 32) {
        alpha = Channel::of(~(format.redMask | format.greenMask | format.blueMask));
    }
    // size is rows times padded row length, so this division gives the row stride exactly.
    const std::size_t stride = size / static_cast<std::size_t>(height);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return std::nullopt;
    }
    const int bytesPerPixel = bpp / 8;
    // True when the server's byte order matches the host's, so a 32-bit pixel can be read as a
    // native word.
    const bool nativeOrder = (std::endian::native == std::endian::little) != format.msbFirst;
    const bool plainRgb =
        bpp == 32 && nativeOrder && format.redMask == 0xFF0000 && format.greenMask == 0xFF00 && format.blueMask == 0xFF;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = data.data() + stride * static_cast<std::size_t>(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (plainRgb) {
            // The common case: the pixel value is already 0xAARRGGBB in memory order.
            std::memcpy(out, row, static_cast<std::size_t>(width) * 4);
            for (int x = 0; x < width; ++x) {
                if (!alpha) {
                    out[x] |= 0xFF000000u;
                } else {
                    // Clamping each colour to alpha keeps the value a valid premultiplied pixel
                    // even when the data has a colour above its alpha.
                    const int a = qAlpha(out[x]);
                    out[x] =
                        qRgba(std::min(qRed(out[x]), a), std::min(qGreen(out[x]), a), std::min(qBlue(out[x]), a), a);
                }
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerPixel);
            std::uint32_t pixel = 0;
            for (int i = 0; i < bytesPerPixel; ++i) {
                // MSB-first data is read in address order, else from the last byte back; e.g.
                // LSB-first 16-bit bytes 0x34 0x12 give 0x1234.
                const int byte = format.msbFirst ? i : bytesPerPixel - 1 - i;
                pixel = (pixel << 8) | p[byte];
            }
            const int a = alpha ? alpha->value(pixel) : 255;
            out[x] = qRgba(std::min(red->value(pixel), a), std::min(green->value(pixel), a),
                           std::min(blue->value(pixel), a), a);
        }
    }
    return image;
}

}  // namespace pestrel::x11
