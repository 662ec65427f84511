// Decoding of untrusted window-property bytes and server pixels: malformed data must give the empty answer or the
// documented fallback and never read outside the buffer (the ASan run checks the latter).

#include "host/x11/x11_properties.h"

#include <QtTest>

#include <vector>

using namespace pestrel::x11;

// Feeds crafted bytes to the property decoders and checks that each gives the expected value or
// nothing. Most decoders get a Qt data-driven pair: a *_data slot adds rows of raw input and
// expected result, and its partner fetches each row, runs the decoder and compares. Text, WM_CLASS
// and host-name rows are QByteArrays and QStrings. X-Resource records, icon arrays and Z-pixmap
// data are vectors of 32-bit words or bytes, which is why these two vector types are declared as
// metatypes. In each table a null QString, a pid of -1, an invalid QSize or zero pixels marks a
// row where the decoder must return nothing.
Q_DECLARE_METATYPE(std::vector<std::uint32_t>)
Q_DECLARE_METATYPE(std::vector<std::uint8_t>)

namespace {

// Copies with the explicit size, so embedded NUL bytes, as in "one\0two" or WM_CLASS data, reach
// the decoder instead of ending the string at the first NUL.
std::string bytes(const QByteArray& data) {
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

// An icon entry: width, height, then width*height pixels of one colour.
std::vector<std::uint32_t> icon(std::uint32_t width, std::uint32_t height, std::uint32_t argb) {
    std::vector<std::uint32_t> data{width, height};
    // The pixel count is formed in std::size_t, not 32-bit arithmetic; the rows that must overflow
    // are written as raw words instead of through this helper.
    data.insert(data.end(), std::size_t{width} * height, argb);
    return data;
}

// Lets table rows chain icons and raw words; the left operand is taken by value and extended.
std::vector<std::uint32_t> operator+(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

class TestX11Properties final : public QObject {
    Q_OBJECT

private slots:
    void decodesText_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("expected");

        // Row columns: raw bytes, whether the property is UTF8_STRING (true) or legacy STRING
        // (false), and the expected UTF-8 result; a null QString expects an empty result.
        QTest::newRow("utf8 title") << QByteArray(
                                           "Gr\xc3\xbc\xc3\x9f"
                                           "e \xe2\x9c\x93")
                                    << true << QStringLiteral(u"Grüße ✓");
        // Each invalid byte becomes U+FFFD and decoding resumes after it; the literal is split so
        // the \xff escape does not swallow the following hex digit b.
        QTest::newRow("invalid utf8 replaced") << QByteArray(
                                                      "a\xff"
                                                      "b")
                                               << true << QStringLiteral(u"a\uFFFDb");
        // A lead byte whose continuation bytes are cut off at the end of the data also becomes one
        // U+FFFD.
        QTest::newRow("cut multibyte at end") << QByteArray("ab\xc3") << true << QStringLiteral(u"ab\uFFFD");
        // Only the part before the first NUL is taken as text.
        QTest::newRow("stops at nul") << QByteArray("one\0two", 7) << true << QStringLiteral("one");
        QTest::newRow("empty") << QByteArray() << true << QString();
        // In legacy mode bytes that are not valid UTF-8 are read as Latin-1: 0xE9 becomes é, two
        // bytes in the result.
        QTest::newRow("legacy latin1") << QByteArray("caf\xe9") << false << QStringLiteral(u"café");
        // Legacy data that already is valid UTF-8 is kept, not decoded a second time as Latin-1,
        // which would give cafÃ©.
        QTest::newRow("legacy valid utf8 kept") << QByteArray("caf\xc3\xa9") << false << QStringLiteral(u"café");
        // A leading NUL leaves nothing before it, so the result is empty although bytes follow.
        QTest::newRow("legacy nul") << QByteArray("\0hidden", 7) << false << QString();
    }
    void decodesText() {
        QFETCH(QByteArray, input);
        QFETCH(bool, utf8);
        QFETCH(QString, expected);
        const std::string text = decodeText(bytes(input), utf8 ? TextEncoding::utf8 : TextEncoding::legacy);
        QCOMPARE(QString::fromStdString(text), expected);
    }

    // Long text is kept up to the limit and cut only between characters; the result is always valid UTF-8.
    void capsLongTextAtCharacterBoundary() {
        // 1000 ü make 2000 bytes, which the test expects to come back unchanged.
        const QString letter = QStringLiteral(u"ü");  // two bytes in UTF-8
        const QByteArray fits = letter.repeated(1000).toUtf8();
        QCOMPARE(decodeText(bytes(fits), TextEncoding::utf8), bytes(fits));

        // The one-byte x puts every two-byte ü at an odd offset, so the limit falls inside a
        // character; the test expects the cut one byte earlier, and the QString round trip shows
        // no partial sequence is left.
        const QByteArray huge = QByteArray("x") + letter.repeated(int(kMaxTextBytes)).toUtf8();
        const std::string text = decodeText(bytes(huge), TextEncoding::utf8);
        QCOMPARE(text.size(), kMaxTextBytes - 1);
        QVERIFY(QString::fromStdString(text).toUtf8() == QByteArray::fromStdString(text));

        // kMaxTextBytes bytes of 0xE9 become twice as many UTF-8 bytes; the limit applies to the
        // converted text, so exactly kMaxTextBytes remain.
        const QByteArray latin(int(kMaxTextBytes), '\xe9');  // doubles in size when converted
        QCOMPARE(decodeText(bytes(latin), TextEncoding::legacy).size(), kMaxTextBytes);
    }

    void parsesWmClass_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QString>("className");

        QTest::newRow("both") << QByteArray("xterm\0XTerm\0", 12) << "xterm"
                              << "XTerm";
        QTest::newRow("no final nul") << QByteArray("xterm\0XTerm", 11) << "xterm"
                                      << "XTerm";
        // A single string without NUL gives the instance only; the class is not copied from it.
        QTest::newRow("instance only") << QByteArray("xterm") << "xterm" << QString();
        // An empty first string gives no instance but does not stop the class from being read.
        QTest::newRow("empty instance") << QByteArray("\0XTerm\0", 7) << QString() << "XTerm";
        QTest::newRow("empty") << QByteArray() << QString() << QString();
        QTest::newRow("two nuls") << QByteArray("\0\0", 2) << QString() << QString();
        // Only the first two NUL-separated strings count.
        QTest::newRow("extra strings ignored") << QByteArray("a\0B\0c\0", 6) << "a"
                                               << "B";
        // WM_CLASS is a STRING, so 0xE9 is decoded as Latin-1 into UTF-8.
        QTest::newRow("latin1 class") << QByteArray("a\0Caf\xe9\0", 7) << "a" << QStringLiteral(u"Café");
    }
    void parsesWmClass() {
        QFETCH(QByteArray, input);
        QFETCH(QString, instance);
        QFETCH(QString, className);
        const WmClass parsed = parseWmClass(bytes(input));
        // Presence is checked before the strings, since an absent value and an empty string would
        // compare alike.
        QCOMPARE(parsed.instance.has_value(), !instance.isNull());
        QCOMPARE(parsed.className.has_value(), !className.isNull());
        if (parsed.instance) {
            QCOMPARE(QString::fromStdString(*parsed.instance), instance);
        }
        if (parsed.className) {
            QCOMPARE(QString::fromStdString(*parsed.className), className);
        }
    }

    void namesHost_data() {
        QTest::addColumn<QString>("clientMachine");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("same");
        QTest::newRow("same name") << "box"
                                   << "box" << true;
        // Letter case is ignored; when only one name is qualified, its first label is compared
        // with the other name.
        QTest::newRow("letter case") << "BOX"
                                     << "box" << true;
        QTest::newRow("qualified client, short host") << "box.example.org"
                                                      << "box" << true;
        QTest::newRow("short client, qualified host") << "box"
                                                      << "box.example.org" << true;
        // When both names carry a domain, they must agree as a whole.
        QTest::newRow("both qualified, other domain") << "box.example.org"
                                                      << "box.other.org" << false;
        QTest::newRow("other machine") << "elsewhere"
                                       << "box" << false;
        // A whole label must match; box is a prefix of boxer but not the same host.
        QTest::newRow("prefix only") << "boxer"
                                     << "box" << false;
        // An empty name on either side never matches.
        QTest::newRow("empty client") << ""
                                      << "box" << false;
        QTest::newRow("unknown host") << "box"
                                      << "" << false;
    }
    void namesHost() {
        QFETCH(QString, clientMachine);
        QFETCH(QString, host);
        QFETCH(bool, same);
        QCOMPARE(pestrel::x11::namesHost(clientMachine.toStdString(), host.toStdString()), same);
    }

    // X-Resource client-id records: {client, mask, length in bytes, value...}, in 32-bit words.
    void readsLocalClientPid_data() {
        QTest::addColumn<std::vector<std::uint32_t>>("words");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("pid");  // -1: none
        // Mask 2 with a 4-byte value carries the pid; the expected column uses -1 when
        // localClientPid returns nothing.
        QTest::newRow("pid record") << std::vector<std::uint32_t>{7, 2, 4, 4242} << 1 << qint64(4242);
        // The mask-1 record's length of 8 bytes skips its two value words, then the second record
        // gives 99.
        QTest::newRow("after a record of another kind")
            << std::vector<std::uint32_t>{7, 1, 8, 0xAAAA, 0xBBBB, 7, 2, 4, 99} << 2 << qint64(99);
        // The count limits the walk to the first record, so the pid record after it is never
        // reached.
        QTest::newRow("count says one") << std::vector<std::uint32_t>{7, 1, 4, 1, 7, 2, 4, 99} << 1 << qint64(-1);
        // A 400-byte length runs past the four words given, so no pid is read.
        QTest::newRow("length beyond the data") << std::vector<std::uint32_t>{7, 2, 400, 99} << 1 << qint64(-1);
        // A length of 0xFFFFFFFF must not wrap the offset onto the later pid record; the expected
        // result is none.
        QTest::newRow("huge length") << std::vector<std::uint32_t>{7, 1, 0xFFFFFFFF, 0, 7, 2, 4, 99} << 2 << qint64(-1);
        // A pid record with fewer than four value bytes gives none.
        QTest::newRow("pid value too short") << std::vector<std::uint32_t>{7, 2, 0} << 1 << qint64(-1);
        QTest::newRow("header cut") << std::vector<std::uint32_t>{7, 2} << 1 << qint64(-1);
        QTest::newRow("no records") << std::vector<std::uint32_t>{} << 3 << qint64(-1);
    }
    void readsLocalClientPid() {
        QFETCH(std::vector<std::uint32_t>, words);
        QFETCH(int, count);
        QFETCH(qint64, pid);
        // The words are viewed as raw bytes in host byte order.
        const std::vector<std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(words.data()),
                                             reinterpret_cast<const std::uint8_t*>(words.data() + words.size()));
        const auto got = localClientPid(data, std::uint32_t(count));
        QCOMPARE(got ? qint64(*got) : qint64(-1), pid);
    }

    void picksLargestIcon_data() {
        QTest::addColumn<std::vector<std::uint32_t>>("data");
        QTest::addColumn<QSize>("size");      // invalid: no icon
        QTest::addColumn<unsigned>("pixel");  // ARGB of the chosen icon

        const std::uint32_t red = 0xFFFF0000;
        const std::uint32_t blue = 0x800000FF;
        // The expected pixel is read at the bottom-right corner, so a wrong offset or a short copy
        // shows.
        QTest::newRow("one") << icon(2, 3, red) << QSize(2, 3) << unsigned{red};
        // The larger area wins in either order: 4x4 beats 2x2.
        QTest::newRow("largest of two") << icon(2, 2, red) + icon(4, 4, blue) << QSize(4, 4) << unsigned{blue};
        QTest::newRow("largest first") << icon(4, 4, blue) + icon(2, 2, red) << QSize(4, 4) << unsigned{blue};
        QTest::newRow("empty") << std::vector<std::uint32_t>{} << QSize() << 0u;
        QTest::newRow("only a width") << std::vector<std::uint32_t>{16} << QSize() << 0u;
        // 2x2 needs four pixels but three are given, so the only entry is dropped.
        QTest::newRow("pixels missing") << std::vector<std::uint32_t>{2, 2, red, red, red} << QSize() << 0u;
        // A 64x64 header with one pixel after a good icon: the damaged tail is ignored and the 2x2
        // icon kept.
        QTest::newRow("overrun after good icon")
            << icon(2, 2, red) + std::vector<std::uint32_t>{64, 64, blue} << QSize(2, 2) << unsigned{red};
        QTest::newRow("huge sides overflow")
            << std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, red} << QSize() << 0u;
        // 0x10000 × 0x10000 is 2^32, which is 0 in 32-bit arithmetic; the entry must still be
        // rejected.
        QTest::newRow("product wraps 32 bits") << std::vector<std::uint32_t>{0x10000, 0x10000, red} << QSize() << 0u;
        // Width 0 holds no pixels; the entry is stepped over and the 1x1 icon after it used.
        QTest::newRow("zero side skipped")
            << std::vector<std::uint32_t>{0, 5} + icon(1, 1, red) << QSize(1, 1) << unsigned{red};
        // The 20000x1 icon is complete and larger by area, yet the test expects it skipped for its
        // width.
        QTest::newRow("absurdly wide skipped")
            << icon(20000, 1, blue) + icon(3, 3, red) << QSize(3, 3) << unsigned{red};
    }
    void picksLargestIcon() {
        QFETCH(std::vector<std::uint32_t>, data);
        QFETCH(QSize, size);
        QFETCH(unsigned, pixel);
        const auto image = largestIcon(data);
        QCOMPARE(image.has_value(), size.isValid());
        if (image) {
            QCOMPARE(image->size(), size);
            // Icons keep plain ARGB32, unlike the premultiplied Z-pixmap images below.
            QCOMPARE(image->format(), QImage::Format_ARGB32);
            QCOMPARE(image->pixel(size.width() - 1, size.height() - 1), pixel);
        }
    }

    void convertsZPixmap_data() {
        QTest::addColumn<std::vector<std::uint8_t>>("data");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("bpp");
        QTest::addColumn<bool>("msbFirst");
        QTest::addColumn<unsigned>("first");  // expected ARGB of pixel (0, 0); 0 with no image
        QTest::addColumn<unsigned>("last");   // and of the last pixel

        // Two little-endian pixels laid out B, G, R, X: with the masks used below, the first reads
        // 0x00102030, red 0x10, green 0x20, blue 0x30.
        const std::vector<std::uint8_t> bgrx{0x30, 0x20, 0x10, 0x00, 0xFF, 0xFE, 0xFD, 0x00};
        // Depth 24 has no alpha bits, so the X byte is ignored and both pixels come out opaque.
        QTest::newRow("depth 24, 32 bpp") << bgrx << 2 << 1 << 24 << 32 << false << 0xFF102030u << 0xFFFDFEFFu;
        // At depth 32 the top byte is alpha of premultiplied data: 0x80 over 0x30, 0x20, 0x10
        // gives 0x80302010.
        QTest::newRow("depth 32 premultiplied alpha") << std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0x80, 0, 0, 0, 0}
                                                      << 2 << 1 << 32 << 32 << false << 0x80302010u << 0x00000000u;
        // Colours of 0xFF above an alpha of 0x10 cannot be premultiplied; each channel is clamped
        // to the alpha, giving 0x10101010.
        QTest::newRow("colour above alpha clamped") << std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x10} << 1 << 1 << 32
                                                    << 32 << false << 0x10101010u << 0x10101010u;
        // MSB-first order reads 00 10 20 30 as 0x00102030, the pixel the first row got from the
        // reversed bytes.
        QTest::newRow("msb first") << std::vector<std::uint8_t>{0x00, 0x10, 0x20, 0x30} << 1 << 1 << 24 << 32 << true
                                   << 0xFF102030u << 0xFF102030u;
        // 24 bpp rows are padded to 32 bits: 3 pixels = 9 bytes + 3 padding.
        QTest::newRow("24 bpp padded rows")
            << std::vector<std::uint8_t>{1, 2, 3, 0, 0, 0, 0, 0, 0, 9, 9, 9, 7, 8, 9, 0, 0, 0, 4, 5, 6, 9, 9, 9} << 3
            << 2 << 24 << 24 << false << 0xFF030201u << 0xFF060504u;
        // 23 bytes for two padded rows of 12: the last row's padding counts too, so one missing
        // byte gives no image.
        QTest::newRow("24 bpp one byte short")
            << std::vector<std::uint8_t>{1, 2, 3, 0, 0, 0, 0, 0, 0, 9, 9, 9, 7, 8, 9, 0, 0, 0, 4, 5, 6, 9, 9} << 3 << 2
            << 24 << 24 << false << 0u << 0u;
        // Two pixels at 32 bpp need 8 bytes; 7 give none.
        QTest::newRow("short data") << std::vector<std::uint8_t>(7) << 2 << 1 << 24 << 32 << false << 0u << 0u;
        // A zero width or a negative height gives no image rather than an empty one.
        QTest::newRow("zero width") << bgrx << 0 << 1 << 24 << 32 << false << 0u << 0u;
        QTest::newRow("negative height") << bgrx << 2 << -1 << 24 << 32 << false << 0u << 0u;
        QTest::newRow("unknown bpp") << bgrx << 1 << 1 << 24 << 12 << false << 0u << 0u;
        // Depth 32 cannot fit in 24 bits per pixel.
        QTest::newRow("depth above bpp") << bgrx << 1 << 1 << 32 << 24 << false << 0u << 0u;
    }
    void convertsZPixmap() {
        QFETCH(std::vector<std::uint8_t>, data);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, depth);
        QFETCH(int, bpp);
        QFETCH(bool, msbFirst);
        QFETCH(unsigned, first);
        QFETCH(unsigned, last);
        // The 32 is the row padding in bits that the padded-rows case relies on; the masks are
        // those of a 24-bit visual.
        const PixelFormat format{depth, bpp, 32, msbFirst, 0xFF0000, 0xFF00, 0xFF};
        const auto image = imageFromZPixmap(data, width, height, format);
        // No-image rows have 0 for both pixels, so an image is expected when either is non-zero.
        QCOMPARE(image.has_value(), first != 0 || last != 0);
        if (image) {
            QCOMPARE(image->size(), QSize(width, height));
            QCOMPARE(image->format(), QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(image->pixel(0, 0), first);
            QCOMPARE(image->pixel(width - 1, height - 1), last);
        }
    }
};

// Runs with a QCoreApplication only, as these decoders need no display.
QTEST_GUILESS_MAIN(TestX11Properties)
#include "tst_x11_properties.moc"
