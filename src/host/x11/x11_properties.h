#pragma once

// Decoding of the raw bytes X11 clients put in window properties and of the pixels the server returns. Every
// function takes untrusted data: lengths are checked against the buffer, and malformed data gives the empty
// answer or the documented fallback, never a read outside the buffer.

#include <QImage>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pestrel::x11 {

// The two names of WM_CLASS: the instance (resource) name and the class name.
struct WmClass {
    std::optional<std::string> instance;
    std::optional<std::string> className;
    friend bool operator==(const WmClass&, const WmClass&) = default;
};

// How the text of a property is encoded.
enum class TextEncoding {
    utf8,    // UTF8_STRING: invalid sequences become U+FFFD
    legacy,  // STRING, COMPOUND_TEXT and the like: UTF-8 when the bytes are valid UTF-8, else Latin-1
};

// The most bytes of text kept from one property; longer text is cut at a character boundary.
inline constexpr std::size_t kMaxTextBytes = 256 * 1024;

// Text of a property as valid UTF-8: up to the first NUL, at most kMaxTextBytes bytes.
std::string decodeText(std::string_view bytes, TextEncoding encoding);

// WM_CLASS: two NUL-terminated strings (a missing last NUL is tolerated); an empty name is absent.
WmClass parseWmClass(std::string_view bytes);

// Whether WM_CLIENT_MACHINE text names the machine called `host`: the same name, or the same first label when one
// of the two is a fully qualified name. Letter case does not matter; empty names never match.
bool namesHost(std::string_view clientMachine, std::string_view host);

// The local client pid in the client-id records of an X-Resource QueryClientIds reply (each: client, mask, value
// length in bytes, value); nothing when no record of the LocalClientPID kind holds one, or the data ends early.
std::optional<std::uint32_t> localClientPid(std::span<const std::uint8_t> records, std::uint32_t count);

// The largest (by area) icon of _NET_WM_ICON data: repeated width, height and width*height ARGB pixels. Parsing
// stops at the first entry that overruns the data; entries with a zero side are skipped. Nothing when no entry is
// usable. The image is Format_ARGB32 (the property holds straight, not premultiplied, alpha).
std::optional<QImage> largestIcon(std::span<const std::uint32_t> data);

// How a drawable of one depth stores its pixels in a ZPixmap image.
struct PixelFormat {
    int depth = 0;
    int bitsPerPixel = 0;   // 16, 24 or 32 are understood
    int scanlinePad = 32;   // bits: 8, 16 or 32
    bool msbFirst = false;  // the server's image byte order
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
};

// The bytes a ZPixmap image of that size takes (rows padded as the format says); 0 when the format is not
// understood.
std::size_t zPixmapBytes(int width, int height, const PixelFormat& format);

// Converts ZPixmap data of a true-colour drawable to Format_ARGB32_Premultiplied. A depth-32 drawable keeps the
// bits outside the colour masks as alpha (X stores it premultiplied); other depths are opaque. Nothing when the
// format is not understood or the data is shorter than the image needs.
std::optional<QImage> imageFromZPixmap(std::span<const std::uint8_t> data, int width, int height,
                                       const PixelFormat& format);

}  // namespace pestrel::x11
