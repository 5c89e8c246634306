/*
 * Fixes the binary format byte by byte, from varints and zigzag integers up to records and tagged
 * messages, along with the error each malformed input gives. Single values go through to_bytes and
 * from_bytes, while whole messages go through protocol::decode, which adds a size cap. Expected
 * bytes are written out by hand, since a round trip alone would not notice a format change made on
 * both sides. Name validation is checked at the end.
 */
#include "wire/wire.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "protocol/protocol.hpp"

using namespace tarvoln;
using wire::WireError;
using Bytes = std::vector<uint8_t>;

namespace {

// Returns nullopt when the read succeeds, so a test that expects an error also fails on input that
// was wrongly accepted.
template <class T>
std::optional<WireError> read_error(const Bytes& b) {
  auto r = wire::from_bytes<T>(b);
  if (r) return std::nullopt;
  return r.error();
}

// A stand-in message set of 65 variants, the size of the server's.
template <size_t N>
struct Alt {
  uint16_t n = 0;
  TARVOLN_WIRE(n)
};
// Declared without a body because it is used only inside decltype. N makes each Alt a distinct
// type, which std::get and the tag tests rely on.
template <size_t... I>
auto make_msg(std::index_sequence<I...>) -> std::variant<Alt<I>...>;
using Msg = decltype(make_msg(std::make_index_sequence<65>{}));

// Mixes the field kinds so that one round trip covers them together. The order in the TARVOLN_WIRE
// list is the order of the bytes.
struct Record {
  bool flag = false;
  std::optional<std::string> name;
  std::vector<uint32_t> values;
  float f = 0;
  int64_t s = 0;
  std::pair<uint8_t, int32_t> pair{};
  std::array<uint16_t, 2> fixed{};
  friend bool operator==(const Record&, const Record&) = default;
  TARVOLN_WIRE(flag, name, values, f, s, pair, fixed)
};

}  // namespace

TEST(Varint, ShortestFormsWritten) {
  // Each byte carries seven bits, low group first, with the top bit set when more follow. The
  // 64-bit maximum fills nine bytes with 63 bits and leaves one bit for the tenth, hence 0x01.
  struct Case {
    uint64_t v;
    Bytes want;
  } cases[] = {
      {0, {0x00}}, {127, {0x7F}}, {128, {0x80, 0x01}}, {300, {0xAC, 0x02}},
      {std::numeric_limits<uint64_t>::max(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
  };
  for (const auto& c : cases) EXPECT_EQ(wire::to_bytes(c.v), c.want) << c.v;
}

// A 16-bit value has 7 + 7 + 2 bits, so its third byte may be at most 0x03; for 32 bits the fifth
// may be at most 0x0F. Reading accepts a longer form than needed, such as 0x80 0x00 for 0.
TEST(Varint, WidthLimitsOnRead) {
  EXPECT_EQ(*wire::from_bytes<uint16_t>(Bytes{0xFF, 0xFF, 0x03}), 65535);
  EXPECT_EQ(*wire::from_bytes<uint16_t>(Bytes{0x80, 0x00}), 0);
  EXPECT_EQ(*wire::from_bytes<uint32_t>(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), 4294967295u);
  EXPECT_EQ(*wire::from_bytes<uint64_t>(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
            std::numeric_limits<uint64_t>::max());
  // Input that stops while another byte would still be allowed is EndOfData. A last allowed byte
  // that is too large or asks for yet another one is BadVarint.
  struct Case {
    std::optional<WireError> got, want;
  } cases[] = {
      {read_error<uint16_t>({0xFF, 0xFF, 0x04}), WireError::BadVarint},
      {read_error<uint16_t>({0x80, 0x80, 0x80}), WireError::BadVarint},
      {read_error<uint16_t>({0x80}), WireError::EndOfData},
      {read_error<uint32_t>({0xFF, 0xFF, 0xFF, 0xFF, 0x10}), WireError::BadVarint},
      {read_error<uint32_t>({0xFF, 0xFF, 0xFF, 0xFF}), WireError::EndOfData},
      {read_error<uint64_t>({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}), WireError::BadVarint},
      {read_error<uint64_t>({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}), WireError::BadVarint},
      {read_error<uint8_t>({}), WireError::EndOfData},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Zigzag maps n to 2n when n is not negative and to -2n - 1 otherwise, which keeps small negatives
// short. The 32-bit minimum becomes 4294967295, the largest five-byte form.
TEST(Zigzag, SignedForms) {
  EXPECT_EQ(wire::to_bytes(int32_t{-1}), (Bytes{0x01}));
  EXPECT_EQ(wire::to_bytes(int32_t{1}), (Bytes{0x02}));
  EXPECT_EQ(wire::to_bytes(int32_t{-2}), (Bytes{0x03}));
  EXPECT_EQ(wire::to_bytes(std::numeric_limits<int32_t>::min()), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
  for (int64_t v : {int64_t{0}, int64_t{-1}, int64_t{1}, std::numeric_limits<int64_t>::min(),
                    std::numeric_limits<int64_t>::max()}) {
    EXPECT_EQ(*wire::from_bytes<int64_t>(wire::to_bytes(v)), v);
  }
  EXPECT_EQ(*wire::from_bytes<int32_t>(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), std::numeric_limits<int32_t>::min());
}

TEST(Values, BoolOptionTextFloat) {
  EXPECT_EQ(read_error<bool>({2}), WireError::BadBool);
  EXPECT_EQ(read_error<std::optional<uint8_t>>({2}), WireError::BadOption);
  // The length prefix counts bytes: it promises 5 here and only 2 follow.
  EXPECT_EQ(read_error<std::string>({5, 'a', 'b'}), WireError::EndOfData);
  EXPECT_EQ(read_error<std::string>({1, 0xFF}), WireError::BadUtf8);
  EXPECT_EQ(read_error<std::string>({2, 0xC0, 0x80}), WireError::BadUtf8);        // overlong
  EXPECT_EQ(read_error<std::string>({3, 0xED, 0xA0, 0x80}), WireError::BadUtf8);  // surrogate
  EXPECT_EQ(*wire::from_bytes<std::string>(Bytes{3, 0xE2, 0x80, 0x93}), "–");
  // Floats are four raw bytes, lowest first: 1.0f is 0x3F800000.
  EXPECT_EQ(wire::to_bytes(1.0f), (Bytes{0x00, 0x00, 0x80, 0x3F}));
  EXPECT_EQ(wire::to_bytes(std::optional<uint8_t>{7}), (Bytes{1, 7}));
  EXPECT_EQ(wire::to_bytes(std::optional<uint8_t>{}), (Bytes{0}));
}

TEST(Lists, CountIsNotTrustedForMemory) {
  // 2^40 items announced in a 20-byte input.
  Bytes b{0x80, 0x80, 0x80, 0x80, 0x80, 0x20};
  b.resize(20, 0x01);
  EXPECT_EQ(read_error<std::vector<uint64_t>>(b), WireError::EndOfData);
  // std::monostate holds no data, so reading items need not use up the input. The huge count must
  // still end in EndOfData instead of a loop of 2^40 rounds.
  EXPECT_EQ(read_error<std::vector<std::monostate>>(b), WireError::EndOfData);
  EXPECT_EQ(read_error<std::vector<bool>>({3, 1, 2, 0}), WireError::BadBool);  // first failing item wins
  EXPECT_EQ(*wire::from_bytes<std::vector<uint16_t>>(Bytes{2, 0xAC, 0x02, 0x01}), (std::vector<uint16_t>{300, 1}));
}

TEST(Records, RoundTripInDeclarationOrder) {
  Record r{true, "Ashen", {1, 300}, 2.5f, -3, {9, -1}, {{1, 128}}};
  Bytes b = wire::to_bytes(r);
  // The float 2.5 is 0x40200000, and -3 becomes 5 by zigzag. The vector starts with its count of
  // 2, while the fixed array has no count because its size is part of the type.
  EXPECT_EQ(b, (Bytes{1, 1, 5, 'A', 's', 'h', 'e', 'n', 2, 1, 0xAC, 0x02, 0x00, 0x00, 0x20, 0x40, 0x05, 9, 0x01, 1,
                      0x80, 0x01}));
  EXPECT_EQ(*wire::from_bytes<Record>(b), r);
  // Every shorter prefix has to fail, so a missing tail is never filled in with defaults.
  for (size_t cut = 0; cut < b.size(); ++cut)
    EXPECT_EQ(read_error<Record>(Bytes(b.begin(), b.begin() + static_cast<long>(cut))), WireError::EndOfData);
}

TEST(Decode, SizeCapTagsAndTrailingBytes) {
  using protocol::CodecError;
  // Gives an empty string on success, which matches none of the expected texts.
  auto fail = [](const Bytes& b) {
    auto r = protocol::decode<Msg>(b);
    return r ? std::string{} : protocol::text(r.error());
  };
  // Exactly 65536 bytes is still accepted, and 64 is the last tag of the 65 variants. One more
  // byte goes over the cap.
  Bytes big(65536, 0);
  big[0] = 64;
  auto ok = protocol::decode<Msg>(big);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->index(), 64u);
  big.push_back(0);
  EXPECT_EQ(fail(big), "frame too large (65537 bytes)");
  EXPECT_EQ(protocol::decode<Msg>(big).error(), CodecError::too_large(65537));
  EXPECT_EQ(fail({}), "Hit the end of buffer, expected more data");
  // 0x41 is 65, one past the last tag.
  EXPECT_EQ(fail({0x41}), wire::text(WireError::OutOfRange));
  // Bytes after a complete message are ignored: 0xAC 0x02 gives 300 and the two 0xFF are left
  // unread.
  auto trailing = protocol::decode<Msg>(Bytes{3, 0xAC, 0x02, 0xFF, 0xFF});
  ASSERT_TRUE(trailing);
  EXPECT_EQ(std::get<3>(*trailing).n, 300);
  EXPECT_EQ(protocol::encode(Msg{std::in_place_index<3>, Alt<3>{300}}), (Bytes{3, 0xAC, 0x02}));
}

TEST(ErrorTexts, Fixed) {
  EXPECT_EQ(wire::text(WireError::EndOfData), "Hit the end of buffer, expected more data");
  EXPECT_EQ(wire::text(WireError::BadVarint),
            "Found a varint that didn't terminate. Is the usize too big for this platform?");
  EXPECT_EQ(wire::text(WireError::BadBool), "Found a bool that wasn't 0 or 1");
  EXPECT_EQ(wire::text(WireError::BadUtf8), "Tried to parse invalid utf-8");
  EXPECT_EQ(wire::text(WireError::BadOption), "Found an Option discriminant that wasn't 0 or 1");
  // The wording of this one is left open; it only has to exist.
  EXPECT_FALSE(wire::text(WireError::OutOfRange).empty());
}

TEST(ValidateName, Rules) {
  // One letter plus fifteen two-byte characters makes 16 characters in 31 bytes. Getting the
  // character-set message instead of the length one shows that length is counted in characters.
  const std::string accented15 = [] {
    std::string s = "a";
    for (int i = 0; i < 15; ++i) s += "é";
    return s;
  }();
  // A name that passes has no message, so want is nullopt. The split literal in one case ends the
  // hex escape, which would otherwise swallow the letters b and c as more digits.
  struct Case {
    std::string name;
    std::optional<std::string_view> want;
  } cases[] = {
      {"ab", "name must be 3–16 characters"},
      {"abcdefghijklmnopq", "name must be 3–16 characters"},
      {"1abc", "name must start with a letter"},
      {"_abc", "name must start with a letter"},
      {"ab c", "name may only use letters, digits and _"},
      {"abé", "name may only use letters, digits and _"},
      {accented15, "name may only use letters, digits and _"},
      // Overlong forms of A are stray bytes, not letters.
      {"\xC1\x81" "bc", "name must start with a letter"},
      {"ab\xC1\x81", "name may only use letters, digits and _"},
      {"ab\xE0\x81\x81", "name may only use letters, digits and _"},
      {"Ash_07", std::nullopt},
      {"abcdefghijklmnop", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(protocol::validate_name(c.name), c.want) << c.name;
}
