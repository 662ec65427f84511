/*
 * Tests the binary codec. It checks each value type's exact bytes: a type byte, little-endian
 * numbers, size prefixes of one, three or five bytes, and 8-byte alignment for doubles. It checks
 * round trips of nested and large values up to kMaxNestingDepth, and that malformed input is
 * rejected with error text. It also covers the method-call layout of a name string followed by the
 * arguments, and reply envelopes, where a malformed reply becomes an error response with
 * kMalformedMessageCode. The helper hex turns hex text into bytes, and nestedLists builds lists
 * nested to a given depth.
 */
#include "toolkit/channels/standard_codec.h"

#include <QTest>

using namespace pestrel;

// Lets EncodableValue serve as a QTest data column.
Q_DECLARE_METATYPE(pestrel::EncodableValue)

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// Depth 1 gives an empty list, and each further level wraps it once more: depth 3 gives [[[]]].
EncodableValue nestedLists(int depth) {
    EncodableValue v = EncodableList{};
    for (int i = 1; i < depth; ++i) v = EncodableList{v};
    return v;
}

}  // namespace

class TestStandardCodec final : public QObject {
    Q_OBJECT
private slots:
    void encodesTheWireLayout_data();
    void encodesTheWireLayout();
    void sizePrefixes_data();
    void sizePrefixes();
    void roundTripsNestedValues();
    void rejectsMalformedMessages_data();
    void rejectsMalformedMessages();
    void methodCallsAndEnvelopes();
    void rejectsMalformedCalls_data();
    void rejectsMalformedCalls();
    void malformedRepliesBecomeErrors_data();
    void malformedRepliesBecomeErrors();
};

void TestStandardCodec::encodesTheWireLayout_data() {
    QTest::addColumn<EncodableValue>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("null") << EncodableValue() << hex("00");
    QTest::newRow("true") << EncodableValue(true) << hex("01");
    QTest::newRow("false") << EncodableValue(false) << hex("02");
    // Little-endian after type 03: 0x01020304 is written as 04 03 02 01.
    QTest::newRow("int32") << EncodableValue(0x01020304) << hex("0304030201");
    QTest::newRow("negative int32") << EncodableValue(-1) << hex("03ffffffff");
    QTest::newRow("int32 max") << EncodableValue(2147483647) << hex("03ffffff7f");
    // 2147483648 no longer fits in 32 bits, so it takes the 8-byte form with type 04.
    QTest::newRow("just beyond int32") << EncodableValue(std::int64_t{2147483648}) << hex("040000008000000000");
    // An unsigned 32-bit value is written in the 8-byte form, since it can exceed the int32 range.
    QTest::newRow("uint32 window id") << EncodableValue(std::uint32_t{0xfffffffe}) << hex("04feffffff00000000");
    // The value starts at offset 8: the type byte sits at 0, and seven zero bytes fill offsets 1
    // to 7.
    QTest::newRow("double padded at start") << EncodableValue(1.0) << hex("0600000000000000000000000000f03f");
    // Inside the list, the type byte 0c sits at 0, the count at 1 and 06 at 2. Five zero bytes
    // then fill offsets 3 to 7, so the value again starts at 8.
    QTest::newRow("double inside list aligned") << EncodableValue(EncodableList{1.0})
                                                << hex("0c0106"
                                                       "0000000000"
                                                       "000000000000f03f");
    // The length prefix counts UTF-8 bytes: "hé" is h plus a two-byte é, so 3.
    QTest::newRow("string utf8") << EncodableValue("h\xc3\xa9")
                                 << hex("0703"
                                        "68c3a9");
    QTest::newRow("empty string") << EncodableValue("") << hex("0700");
    QTest::newRow("bytes") << EncodableValue(EncodableBytes{0, 255}) << hex("080200ff");
    // A count of 3, then the int32 1, the string "a" and a null, each with its own type byte.
    QTest::newRow("list") << EncodableValue(EncodableList{1, "a", nullptr}) << hex("0c03030100000007016100");
    // A map is an entry count followed by key and value pairs, here "a" then true.
    QTest::newRow("map") << EncodableValue(EncodableMap{{"a", true}})
                         << hex("0d01070161"
                                "01");
}

void TestStandardCodec::encodesTheWireLayout() {
    QFETCH(EncodableValue, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeMessage(value).toHex(), bytes.toHex());
    const auto decoded = decodeMessage(bytes);
    QVERIFY(decoded);
    QCOMPARE(toDebugString(*decoded), toDebugString(value));
    QVERIFY(*decoded == value);
}

void TestStandardCodec::sizePrefixes_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("prefix");
    // Lengths below 254 take one byte. The marker fe plus a little-endian uint16 covers lengths up
    // to 65535 (254 is fe fe 00). The marker ff plus a uint32 covers larger ones (65536 is ff 00
    // 00 01 00).
    QTest::newRow("253: one byte") << 253 << hex("07fd");
    QTest::newRow("254: uint16") << 254 << hex("07fefe00");
    QTest::newRow("65535: uint16") << 65535 << hex("07feffff");
    QTest::newRow("65536: uint32") << 65536 << hex("07ff00000100");
}

void TestStandardCodec::sizePrefixes() {
    QFETCH(int, length);
    QFETCH(QByteArray, prefix);
    const EncodableValue value(std::string(static_cast<std::size_t>(length), 'x'));
    const QByteArray bytes = encodeMessage(value);
    QCOMPARE(bytes.left(prefix.size()).toHex(), prefix.toHex());
    // Each 'x' is one byte, so the total is the prefix plus the length.
    QCOMPARE(bytes.size(), prefix.size() + length);
    const auto decoded = decodeMessage(bytes);
    QVERIFY(decoded && *decoded == value);
    // The same length as a list count.
    const EncodableValue list(EncodableList(static_cast<std::size_t>(length), EncodableValue(true)));
    const auto decodedList = decodeMessage(encodeMessage(list));
    QVERIFY(decodedList && *decodedList == list);
}

void TestStandardCodec::roundTripsNestedValues() {
    const EncodableValue value(EncodableMap{
        {"windows", EncodableList{EncodableMap{{"windowId", std::int64_t{4294967295}},
                                               {"ownerPid", 1234},
                                               {"ownerName", "Caf\xc3\xa9 \xf0\x9f\x98\x80"},
                                               {"bundleId", nullptr},
                                               {"title", ""}},
                                  EncodableList{-0.5, 1e300, std::int64_t{-9223372036854775807LL - 1}, false}}},
        {"png", EncodableBytes(70000, 0x42)},
        {"deep", nestedLists(kMaxNestingDepth - 1)},
    });
    std::string error;
    // The error text is passed as the failure message if decoding fails.
    const auto decoded = decodeMessage(encodeMessage(value), &error);
    QVERIFY2(decoded, error.c_str());
    QVERIFY(*decoded == value);
    QVERIFY(decodeMessage(encodeMessage(nestedLists(kMaxNestingDepth))));
}

void TestStandardCodec::rejectsMalformedMessages_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("type 5 unsupported") << hex("05");
    QTest::newRow("type 9 unsupported") << hex("09000000");
    QTest::newRow("type 255") << hex("ff");
    QTest::newRow("truncated int32") << hex("030102");
    QTest::newRow("truncated int64") << hex("0401020304050607");
    QTest::newRow("double without padding") << hex("06000000");
    QTest::newRow("double truncated value") << hex("060000000000000000f03f");
    QTest::newRow("string overruns") << hex("07056162");
    QTest::newRow("string size missing") << hex("07");
    QTest::newRow("254 prefix truncated") << hex("07fe01");
    QTest::newRow("254 prefix overruns") << hex("07fe000161");
    QTest::newRow("255 prefix truncated") << hex("07ff0000");
    QTest::newRow("255 prefix huge") << hex("07ffffffffff61");
    QTest::newRow("bytes huge") << hex("08ffffffff7f00");
    QTest::newRow("list count huge") << hex("0cffffffff7f00");
    QTest::newRow("list element missing") << hex("0c0200");
    QTest::newRow("map count huge") << hex("0dffffffff7f00");
    QTest::newRow("map value missing") << hex("0d01070161");
    QTest::newRow("map key not a string") << hex("0d01030100000001");
    // Two entries with the same key "a" are rejected rather than one silently replacing the other.
    QTest::newRow("duplicate map key") << hex("0d020701610107016102");
    QTest::newRow("invalid utf8") << hex("0702c328");
    QTest::newRow("overlong utf8") << hex("0702c0af");
    QTest::newRow("utf8 surrogate") << hex("0703eda080");
    QTest::newRow("utf8 beyond U+10FFFF") << hex("0704f4900000");
    // Two nulls: the first is a complete value, and the byte left over makes the whole message
    // invalid.
    QTest::newRow("trailing bytes") << hex("0000");
    QTest::newRow("nested one level too deep") << encodeMessage(nestedLists(kMaxNestingDepth + 1));
    // A million levels must be rejected with an error, just as one level too deep is.
    QTest::newRow("nested a million deep") << hex("0c01").repeated(1000000);
}

void TestStandardCodec::rejectsMalformedMessages() {
    QFETCH(QByteArray, bytes);
    std::string error;
    QVERIFY(!decodeMessage(bytes, &error));
    // Each rejection must also fill in the error text.
    QVERIFY(!error.empty());
}

void TestStandardCodec::methodCallsAndEnvelopes() {
    const MethodCall call{"windowThumbnail", EncodableMap{{"windowId", 42}}};
    // The name "windowThumbnail" is written with its 15-byte (0f) length, then the arguments as a
    // one-entry map from "windowId" (8 bytes) to the int32 42 (2a).
    QCOMPARE(encodeMethodCall(call).toHex(), hex("070f"
                                                 "77696e646f775468756d626e61696c"
                                                 "0d01"
                                                 "0708"
                                                 "77696e646f774964"
                                                 "032a000000")
                                                 .toHex());
    QVERIFY(decodeMethodCall(encodeMethodCall(call)) == call);
    // Empty arguments encode and decode as null.
    QVERIFY(decodeMethodCall(encodeMethodCall({"listWindows", {}})) == (MethodCall{"listWindows", {}}));

    // A success envelope is 00 followed by the encoded value; true is 01.
    QCOMPARE(encodeSuccessEnvelope(true), hex("0001"));
    QVERIFY(decodeEnvelope(encodeSuccessEnvelope(1.5)) == MethodResponse::success(1.5));
    const MethodError error{"bad_args", "windowThumbnail requires an Int windowId", {}};
    QVERIFY(decodeEnvelope(encodeErrorEnvelope(error)) == MethodResponse::failure(error));
    // An empty reply means the method is not implemented.
    QVERIFY(decodeEnvelope(QByteArray()).isNotImplemented());
    // A null message is allowed in an error reply.
    QVERIFY(decodeEnvelope(hex("01"
                               "070178"
                               "00"
                               "00")) == MethodResponse::failure({"x", "", {}}));
}

void TestStandardCodec::rejectsMalformedCalls_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("name not a string") << hex("030100000000");
    QTest::newRow("arguments missing") << hex("070161");
    QTest::newRow("name overruns") << hex("07ff0000010061");
    QTest::newRow("trailing bytes") << hex("0701610000");
}

void TestStandardCodec::rejectsMalformedCalls() {
    QFETCH(QByteArray, bytes);
    std::string error;
    QVERIFY(!decodeMethodCall(bytes, &error));
    QVERIFY(!error.empty());
}

void TestStandardCodec::malformedRepliesBecomeErrors_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("unknown envelope kind") << hex("0200");
    // A success marker with nothing after it is a malformed reply, not a null result.
    QTest::newRow("success without value") << hex("00");
    QTest::newRow("success with trailing bytes") << hex("000000");
    QTest::newRow("error code not a string") << hex("0103010000000000");
    QTest::newRow("error message not a string")
        << hex("0107017801"
               "00");
    QTest::newRow("error truncated") << hex("0107017807");
    QTest::newRow("error details missing") << hex("01070178070179");
}

void TestStandardCodec::malformedRepliesBecomeErrors() {
    QFETCH(QByteArray, bytes);
    const MethodResponse response = decodeEnvelope(bytes);
    QVERIFY(response.isError());
    // Every malformed reply reports the same fixed code, whatever was wrong with it.
    QCOMPARE(response.error.code, std::string(kMalformedMessageCode));
}

QTEST_APPLESS_MAIN(TestStandardCodec)
#include "tst_standard_codec.moc"
