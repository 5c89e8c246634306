/*
 * Pins down the bytes of ClientMsg and ServerMsg and the text of their errors and debug output. A
 * message is its variant index followed by its fields in order, with no end mark. Hand-written
 * byte tables hold encoder and decoder to the same format, and generated values from samples carry
 * the checks on to the other variants. Malformed inputs go through decode, many of them a second
 * time with padding, because the reader works differently near the end of its input. The last
 * tests keep passwords and tokens out of debug text.
 */
#include "protocol/messages.hpp"

#include <gtest/gtest.h>

#include <string>

#include "samples.hpp"

using namespace tarvoln;
using namespace tarvoln::protocol;
using wire::WireError;
using Bytes = std::vector<uint8_t>;

namespace {

// Turns either outcome into text, so a table needs just one expected string. An input that decodes
// by mistake yields "decoded: " and the message, which matches no expected error and shows what
// was read.
template <class Msg>
std::string failure(const Bytes& b) {
  auto r = decode<Msg>(b);
  if (r) return "decoded: " + debug(*r);
  return text(r.error());
}

// The cast hands std::visit the std::variant beneath the message type. The name comes from the
// alternative's type through a static function, so field values play no part in it.
template <class V>
std::string_view alternative_name(const V& v) {
  return std::visit([](const auto& alt) { return std::decay_t<decltype(alt)>::debug_name(); },
                    static_cast<const wire::variant_base_t<V>&>(v));
}

// decode ignores bytes after the message, so for a complete message the 64 zeros change only the
// reader's distance from the end of its input.
Bytes padded(Bytes b) {
  b.resize(b.size() + 64, 0x00);
  return b;
}

items::Item item(uint16_t base, items::Tier tier, items::Mark mark, bool locked) {
  items::Item i;
  i.base = ItemBaseId{base};
  i.tier = tier;
  i.mark = mark;
  i.locked = locked;
  return i;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Exact bytes, both ways

TEST(ClientBytes, KnownEncodings) {
  struct Case {
    const char* what;
    ClientMsg msg;
    Bytes bytes;
  };
  // Integers wider than a byte are varints: seven bits per byte, low bits first, with 0x80 set on
  // all but the last. So 300 is 0xAC 0x02 (44 + 2 * 128) and 900 is 0x84 0x07 (4 + 7 * 128). For
  // 2^40, five empty groups cover 35 bits and 0x20 sets bit 5 of the sixth. An optional is 0x00,
  // or 0x01 and its value; text and lists start with their length.
  const Case cases[] = {
      {"hello", ClientMsg::Hello{}, {0x00, 0x35}},
      {"attack", ClientMsg::Attack{}, {0x07}},
      {"equip, no slot", ClientMsg::Equip{3, std::nullopt}, {0x09, 0x03, 0x00}},
      {"equip to slot 2", ClientMsg::Equip{3, items::Slot::Helm}, {0x09, 0x03, 0x01, 0x02}},
      {"windgate to a room", ClientMsg::Windgate{WindgateTo{RoomId{900, 0}}}, {0x1A, 0x00, 0x84, 0x07, 0x00}},
      {"windgate to a cave", ClientMsg::Windgate{WindgateTo{CaveId{5}}}, {0x1A, 0x01, 0x05}},
      {"set advance", ClientMsg::SetAdvance{{true, 300, true, false}}, {0x1D, 0x01, 0xAC, 0x02, 0x01, 0x00}},
      {"lock in the vault", ClientMsg::Lock{true, 7, true}, {0x2D, 0x01, 0x07, 0x01}},
      {"cast, no target", ClientMsg::Cast{AbilityId{12}, std::nullopt}, {0x0E, 0x0C, 0x00}},
      {"cast at 200", ClientMsg::Cast{AbilityId{12}, 200u}, {0x0E, 0x0C, 0x01, 0xC8, 0x01}},
      {"track nothing", ClientMsg::TrackQuest{std::nullopt}, {0x24, 0x00}},
      {"quest ui", ClientMsg::QuestUi{}, {0x25, 0x00}},
      {"no tokens", ClientMsg::CheckTokens{{}}, {0x05, 0x00}},
      {"register",
       ClientMsg::Register{"Al", "pw", Class::Skirmisher, true},
       {0x01, 0x02, 'A', 'l', 0x02, 'p', 'w', 0x03, 0x01}},
      {"move material", ClientMsg::MoveMaterial{MaterialId{300}, 2, Place::Vault}, {0x36, 0xAC, 0x02, 0x02, 0x01}},
      {"inspect", ClientMsg::Inspect{uint64_t{1} << 40}, {0x3C, 0x80, 0x80, 0x80, 0x80, 0x80, 0x20}},
  };
  for (const auto& c : cases) {
    // Each direction is held to the written bytes, since a round trip alone would still pass if
    // both sides changed together. Hello{} sends 0x35 from its own default, so changing that
    // default breaks its row.
    EXPECT_EQ(encode(c.msg), c.bytes) << c.what;
    auto back = decode<ClientMsg>(c.bytes);
    // The streamed text is evaluated only when the assertion fails, so error() isn't asked of a
    // good result. Leaving the test on failure also guards the *back below.
    ASSERT_TRUE(back) << c.what << ": " << text(back.error());
    EXPECT_EQ(*back, c.msg) << c.what;
  }
}

TEST(ClientBytes, FieldlessVariantIsItsTagAlone) {
  const auto all = samples::every_variant<ClientMsg>(1);
  size_t fieldless = 0;
  for (const auto& m : all) {
    const bool empty = std::visit([](const auto& v) { return std::decay_t<decltype(v)>::wire_names().empty(); },
                                  static_cast<const wire::variant_base_t<ClientMsg>&>(m));
    if (!empty) continue;
    ++fieldless;
    // One byte is enough because ClientMsg's indices end at 60, below the 128 at which a varint
    // needs a second byte.
    EXPECT_EQ(encode(m), Bytes{static_cast<uint8_t>(m.index())}) << debug(m);
  }
  // Without this count the loop could skip everything and still pass. Adding or removing a message
  // without fields means changing the number.
  EXPECT_EQ(fieldless, 12u);
}

TEST(ServerBytes, KnownDecodings) {
  // The fields not set here, health_left, ranged, ability and breakdown, are the four zeros that
  // end the row. Player is index 0 of Actor and Creature is index 1.
  ServerMsg::Hit hit;
  hit.attacker = Actor::Creature{5};
  hit.target = Actor::Player{7};
  hit.damage = 10;
  hit.crit = true;

  ServerMsg::TokensChecked checked{"w", {TokenCheck::Character{"Al", Class::Windcaller, 5}, TokenCheck::Gone{},
                                         TokenCheck::Unknown{}}};

  // The row ends in a lone 0xFF that comes from a default field. It is a raw byte: as a varint,
  // 255 would take two, 0xFF 0x01.
  AbilityState off_bar;
  off_bar.ability = AbilityId{12};

  CookView cooked;
  cooked.recipe = 1;
  cooked.done = 1;
  cooked.successes = 1;
  cooked.points = 5;
  // Goes out as 0x01 for present, 0x02 for OutOf and 0x07 for the material.
  cooked.end = crafting::CookEnd{crafting::CookEnd::OutOf{MaterialId{7}}};

  FieldView cutting;
  // The seven zeros before it in the row are open, extra, has_scythe, three points and an empty
  // list of beds. Then 0x01 marks the pair as present, and 0x02 0x05 follow without a length.
  cutting.cutting = std::pair<uint8_t, uint8_t>{2, 5};

  PlayerView player;
  player.id = 7;
  player.name = "Al";
  player.class_ = Class::Bulwark;
  player.level = 3;
  // Signed numbers are folded so that small negatives stay short: 0, -1, 1, -2 become 0, 1, 2, 3.
  // This position is therefore 0x02 0x01, and the rift at {3, 4} is 0x06 0x08.
  player.pos = {1, -1};
  player.facing = Dir::Left;
  player.health = 10;
  player.max_health = 12;
  player.flying = true;
  // A copy, so player keeps both hands empty as 0x00 0x00. In this one the first of those becomes
  // 0x01 and the item's bytes, 0x04 0x01 0x02 0x01.
  PlayerView armed = player;
  armed.main_hand = item(4, items::Tier::Tempered, items::Mark::Double, true);

  CharacterView born;
  // Gives a long run of zeros a landmark: -1 folds to 0x01, so a field added or removed ahead of
  // it moves that byte.
  born.born = -1;

  struct Case {
    const char* what;
    ServerMsg msg;
    Bytes bytes;
  };
  // Floats are four raw bytes, lowest first: 12.5 is 0x41480000 and goes out as 0x00 0x00 0x48
  // 0x41.
  const Case cases[] = {
      {"token rejected", ServerMsg::TokenRejected{}, {0x03}},
      {"xp full", ServerMsg::XpFull{}, {0x1F}},
      {"room cleared", ServerMsg::RoomCleared{}, {0x26}},
      {"version mismatch", ServerMsg::VersionMismatch{54}, {0x00, 0x36}},
      {"creature died", ServerMsg::CreatureDied{5}, {0x0D, 0x05}},
      {"hit", hit, {0x12, 0x01, 0x05, 0x00, 0x07, 0x0A, 0x01, 0x00, 0x00, 0x00, 0x00}},
      {"no cave", ServerMsg::Cave{std::nullopt}, {0x25, 0x00}},
      {"advance, not holding", ServerMsg::Advance{10, std::nullopt}, {0x2C, 0x0A, 0x00}},
      {"recovered", ServerMsg::Combat{CombatEvent::Recovered{}}, {0x1B, 0x02}},
      {"field note", ServerMsg::FieldNote{128, 0}, {0x3B, 0x80, 0x01, 0x00}},
      {"rift", ServerMsg::Rift{RiftView{{3, 4}, 12.5f}}, {0x2D, 0x01, 0x06, 0x08, 0x00, 0x00, 0x48, 0x41}},
      {"hold", ServerMsg::Hold{HoldView{300, 1.0f}}, {0x2E, 0x01, 0xAC, 0x02, 0x00, 0x00, 0x80, 0x3F}},
      {"tokens checked", checked, {0x04, 0x01, 'w', 0x03, 0x00, 0x02, 'A', 'l', 0x01, 0x05, 0x01, 0x02}},
      {"kit, off the bar", ServerMsg::Kit{{off_bar}}, {0x16, 0x01, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}},
      {"cook ended", ServerMsg::Cook{cooked}, {0x3D, 0x01, 0x01, 0x00, 0x01, 0x00, 0x05, 0x01, 0x02, 0x07}},
      {"field being cut", ServerMsg::Field{cutting}, {0x39, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x05}},
      {"no materials", ServerMsg::Materials{}, {0x3A, 0x00, 0x00}},
      {"player, both hands empty",
       ServerMsg::PlayerJoined{player},
       {0x07, 0x07, 0x02, 'A', 'l', 0x02, 0x03, 0x02, 0x01, 0x02, 0x0A, 0x0C, 0x01, 0x00, 0x00}},
      {"player, main hand only",
       ServerMsg::PlayerChanged{armed},
       {0x0A, 0x07, 0x02, 'A', 'l', 0x02, 0x03, 0x02, 0x01, 0x02, 0x0A, 0x0C, 0x01, 0x01, 0x04, 0x01, 0x02, 0x01, 0x00}},
      {"empty room",
       ServerMsg::EnteredRoom{born, RoomView{RoomId{900, 0}, {}, {}, {}, {}}},
       {0x06,
        // player: id, name, class, level, pos, facing, health, max health, flying, two hands
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // room, xp, to next, cap, walk, cycle, stardust, pending, next, charm, motes
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // bought, mana, max mana, wick
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // hunt, seen, lifetime, novas
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // born -1, then craft
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // the room: its id, then four empty lists
        0x84, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    auto back = decode<ServerMsg>(c.bytes);
    ASSERT_TRUE(back) << c.what << ": " << text(back.error());
    EXPECT_EQ(*back, c.msg) << c.what;
    EXPECT_EQ(encode(c.msg), c.bytes) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Failures

TEST(ServerDecode, EveryFailureHasItsText) {
  // The texts are spelled out here rather than taken from the codec, so a change of wording there
  // fails this test.
  const std::string end = "Hit the end of buffer, expected more data";
  const std::string range = "Failed to deserialize: a variant index is out of range";
  const std::string varint = "Found a varint that didn't terminate. Is the usize too big for this platform?";
  Bytes huge_list = {0x22, 0x80, 0x80, 0x80, 0x80, 0x80, 0x20};  // a vault of 2^40 items
  // Seven bytes of tag and count, then 13 zeros. Decoding has to finish by running out of data,
  // which it couldn't do if it first set aside memory for 2^40 items.
  huge_list.resize(20, 0x00);
  // The last byte a varint may have can hold only the bits its type has left. Two bytes give a
  // uint16_t 14 bits, so the third is at most 3; four give 28 of 32, so the fifth is at most 15;
  // nine give 63 of 64, so the tenth is at most 1. A varint that merely stops early, such as 0x80
  // with nothing after it, reports the end of data instead.
  struct Case {
    const char* what;
    Bytes bytes;
    std::string text;
  } cases[] = {
      {"empty", {}, end},
      {"tag 65", {0x41}, range},
      {"tag 255", {0xFF, 0x01}, range},
      {"id missing", {0x0D}, end},
      {"varint cut short", {0x3B, 0x80}, end},
      {"bool of 2", {0x12, 0x01, 0x05, 0x00, 0x07, 0x0A, 0x02}, "Found a bool that wasn't 0 or 1"},
      {"option of 2", {0x25, 0x02}, "Found an Option discriminant that wasn't 0 or 1"},
      {"text not utf-8", {0x1D, 0x01, 0xFF}, "Tried to parse invalid utf-8"},
      {"text longer than the input", {0x1D, 0x05, 'a', 'b'}, end},
      {"u16 third byte above 3", {0x3B, 0xFF, 0xFF, 0x04}, varint},
      {"u32 fifth byte above 15", {0x0D, 0xFF, 0xFF, 0xFF, 0xFF, 0x10}, varint},
      {"u64 tenth byte above 1", {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}, varint},
      {"list of 2^40 in 20 bytes", huge_list, end},
      {"list longer than its items", {0x16, 0x02, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}, end},
      {"float cut short", {0x2E, 0x01, 0x05, 0x00, 0x00, 0x80}, end},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure<ServerMsg>(c.bytes), c.text) << c.what;
    // Far from the end of the input the reader skips its end tests; a failure must not change.
    if (c.text == end) continue;
    // Rows that ran out of data can't be padded, since the zeros would supply what they lack: 0x0D
    // alone would become CreatureDied with id 0.
    EXPECT_EQ(failure<ServerMsg>(padded(c.bytes)), c.text) << c.what << ", padded";
  }
}

TEST(ServerDecode, SizeCap) {
  // The message itself takes two bytes and the rest is filler, so the cap applies to the whole
  // input, not to the part that is used. 65536 bytes pass and 65537 don't.
  Bytes at_cap = {0x0D, 0x05};
  at_cap.resize(MAX_MESSAGE, 0xEE);  // bytes after the message are never read
  auto r = decode<ServerMsg>(at_cap);
  ASSERT_TRUE(r) << text(r.error());
  EXPECT_EQ(*r, ServerMsg{ServerMsg::CreatureDied{5}});

  at_cap.push_back(0xEE);
  // The same leading bytes decoded just above, so the refusal comes from the length alone.
  EXPECT_EQ(failure<ServerMsg>(at_cap), "frame too large (65537 bytes)");
}

TEST(Decode, NestedEnumerationOutOfRange) {
  // A row has just enough valid bytes to reach the field its name tells of. For "bed crop 2" that
  // is tag 0x39, six zeros for open, extra, has_scythe and the three points, 0x01 for a list of
  // one bed, then crop 2. A field added to one of these messages ahead of the bad index means
  // adding its byte here too.
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case server[] = {
      {"player facing 4", {0x09, 0x07, 0x00, 0x00, 0x04}},
      {"creature facing 4", {0x0B, 0x05, 0x03, 0x00, 0x00, 0x04}},
      {"ally facing 4", {0x10, 0x05, 0x00, 0x00, 0x04}},
      {"player class 4", {0x07, 0x07, 0x00, 0x04}},
      {"own character class 4", {0x05, 0x00, 0x00, 0x04}},
      {"cave depth 2", {0x27, 0x05, 0x02}},
      {"cave run depth 2", {0x25, 0x01, 0x05, 0x02}},
      {"journal depth 2", {0x28, 0x00, 0x01, 0x03, 0x05, 0x02, 0x00}},
      {"knocked out depth 2", {0x35, 0x00, 0x01, 0x02}},
      {"quest status 5", {0x32, 0x01, 0x00, 0x00, 0x05}},
      {"quest list status 5", {0x31, 0x01, 0x01, 0x05}},
      {"advance hold 3", {0x2C, 0x0A, 0x01, 0x03}},
      {"chat channel 2", {0x1C, 0x02, 0x00, 0x00}},
      {"combat event 7", {0x1B, 0x07}},
      {"loot tier 6", {0x1B, 0x03, 0x01, 0x06}},
      {"pack item mark 3", {0x1A, 0x01, 0x01, 0x00, 0x03}},
      {"worn slot item tier 6", {0x1A, 0x00, 0x01, 0x01, 0x06}},
      {"cell refusal 5", {0x3C, 0x0A, 0x05}},
      {"tend refusal 11", {0x3C, 0x0B}},
      {"cook end 11", {0x3D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0B}},
      {"bed crop 2", {0x39, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02}},
      {"cell stage 5", {0x39, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x05}},
      {"cell variant 4", {0x39, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x04}},
      {"hit attacker 3", {0x12, 0x03}},
      {"miss target 3", {0x13, 0x00, 0x01, 0x03}},
      {"breakdown source 18", {0x12, 0x00, 0x01, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x12}},
      {"breakdown op 3", {0x12, 0x00, 0x01, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x03}},
      {"token answer 3", {0x04, 0x00, 0x01, 0x03}},
      {"token character class 4", {0x04, 0x00, 0x01, 0x00, 0x00, 0x04}},
      {"cave report depth 2", {0x37, 0x01, 0x05, 0x02}},
      {"inspected class 4", {0x40, 0x01, 0x00, 0x04}},
  };
  for (const auto& c : server) {
    // The short form ends at or right after the bad index and the padded one has 64 more bytes
    // behind it, so the reader is tested both near the end of its input and far from it.
    for (const Bytes& b : {c.bytes, padded(c.bytes)}) {
      auto r = decode<ServerMsg>(b);
      ASSERT_FALSE(r) << c.what << " decoded: " << debug(*r);
      // The index has to be refused as soon as it is read. Asking first for the fields behind it
      // would give EndOfData on the short form.
      EXPECT_EQ(r.error(), CodecError::decode(WireError::OutOfRange)) << c.what << ": " << text(r.error());
    }
  }
  // The last ClientMsg index is 60, so 61 is the first one refused. An optional field needs its
  // 0x01 before the bad value, as in equip: 0x09, 0x03, 0x01, then slot 6.
  const Case client[] = {
      {"tag 61", {0x3D}},
      {"step 4", {0x06, 0x04}},
      {"register class 4", {0x01, 0x00, 0x00, 0x04}},
      {"equip slot 6", {0x09, 0x03, 0x01, 0x06}},
      {"chat channel 2", {0x08, 0x02}},
      {"buy pool 2", {0x0D, 0x02}},
      {"windgate 2", {0x1A, 0x02}},
      {"enter cave depth 2", {0x1B, 0x05, 0x02}},
      {"quest ui 1", {0x25, 0x01}},
      {"hunt target rule 5", {0x27, 0x01, 0x05}},
      {"tend action 4", {0x31, 0x04}},
      {"tend all 3", {0x32, 0x03}},
      {"grain crop 2", {0x34, 0x02}},
      {"material place 2", {0x36, 0x01, 0x01, 0x02}},
      {"batch mode 2", {0x38, 0x00, 0x00, 0x02}},
  };
  for (const auto& c : client) {
    auto r = decode<ClientMsg>(c.bytes);
    ASSERT_FALSE(r) << c.what << " decoded: " << debug(*r);
    EXPECT_EQ(r.error(), CodecError::decode(WireError::OutOfRange)) << c.what << ": " << text(r.error());
  }
}

// ---------------------------------------------------------------------------------------------
// Every variant, from generated values

template <class Msg>
void every_variant_round_trips() {
  // A failed ASSERT returns from this helper, which gtest allows only in a void function, and so
  // skips the variants and seeds that remain.
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    const auto all = samples::every_variant<Msg>(seed);
    for (const auto& m : all) {
      const Bytes bytes = encode(m);
      ASSERT_FALSE(bytes.empty());
      // Holds while indices stay below 128, where the tag is a single varint byte.
      EXPECT_EQ(bytes[0], m.index()) << debug(m);
      auto back = decode<Msg>(bytes);
      ASSERT_TRUE(back) << debug(m) << ": " << text(back.error());
      EXPECT_EQ(*back, m);
      // Comparing bytes as well catches what equality can miss: 0.0 and -0.0 compare equal but are
      // encoded differently.
      EXPECT_EQ(encode(*back), bytes) << debug(m);
    }
  }
}

TEST(RoundTrip, EveryClientVariant) { every_variant_round_trips<ClientMsg>(); }
TEST(RoundTrip, EveryServerVariant) { every_variant_round_trips<ServerMsg>(); }

TEST(RoundTrip, EveryCombatEvent) {
  // CombatEvent is a variant inside one ServerMsg alternative, so going through the variants of
  // ServerMsg doesn't by itself reach each kind of event. Here they are generated directly and
  // wrapped.
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    for (const auto& e : samples::every_variant<CombatEvent>(seed)) {
      const ServerMsg m = ServerMsg::Combat{e};
      auto back = decode<ServerMsg>(encode(m));
      ASSERT_TRUE(back) << debug(e);
      EXPECT_EQ(*back, m);
    }
  }
}

// A message cut anywhere short of its end needs more data; it never reads past the cut.
TEST(RoundTrip, EveryProperPrefixRunsOutOfData) {
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    for (const auto& m : samples::every_variant<ServerMsg>(seed)) {
      const Bytes bytes = encode(m);
      // Starts at 0, so empty input counts as a prefix, and stops short of the full length, which
      // would decode. This works because a message has no optional tail: each byte cut off is one
      // the decoder still asks for.
      for (size_t n = 0; n < bytes.size(); ++n) {
        // A heap copy of just the prefix, so a read past the cut is an AddressSanitizer report.
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        auto r = decode<ServerMsg>(cut);
        ASSERT_FALSE(r) << debug(m) << " cut at " << n;
        // A cut inside a varint, a text or a list must also report the end of data and not a
        // malformed value.
        EXPECT_EQ(r.error(), CodecError::decode(WireError::EndOfData)) << debug(m) << " cut at " << n;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Debug form

TEST(Debug, NamesTheVariantAndItsFields) {
  ServerMsg::Hit hit;
  hit.attacker = Actor::Creature{5};
  hit.target = Actor::Player{7};
  hit.damage = 10;
  hit.crit = true;
  // Fields left at their defaults are printed too, and an empty optional shows as None.
  EXPECT_EQ(debug(ServerMsg{hit}),
            "Hit { attacker: Creature { id: 5 }, target: Player { id: 7 }, damage: 10, crit: true, health_left: 0, "
            "ranged: false, ability: None, breakdown: None }");
  EXPECT_EQ(debug(ClientMsg{ClientMsg::Attack{}}), "Attack");
  // An alternative without a name of its own is shown by its index, here #1 for the cave.
  EXPECT_EQ(debug(ClientMsg{ClientMsg::Windgate{WindgateTo{CaveId{5}}}}), "Windgate { to: #1 CaveId(5) }");
  // Enumerations print as numbers, so Global is 1. Quotes and line breaks are escaped, which keeps
  // the text on one line.
  EXPECT_EQ(debug(ClientMsg{ClientMsg::Chat{ChatChannel::Global, "say \"hi\"\n"}}),
            "Chat { channel: 1, text: \"say \\\"hi\\\"\\n\" }");
  EXPECT_EQ(debug(ServerMsg{ServerMsg::Speech{NpcId{3}, {"a", "b"}}}), "Speech { npc: NpcId(3), lines: [\"a\", \"b\"] }");
  FieldView cut;
  cut.cutting = std::pair<uint8_t, uint8_t>{2, 5};
  EXPECT_EQ(debug(ServerMsg{ServerMsg::Field{cut}}),
            "Field { field: FieldView { open: false, extra: 0, has_scythe: false, points: { farming: 0, preparing: "
            "0, cooking: 0 }, beds: [], cutting: Some((2, 5)) } }");

  // Checks only the leading name, because the field values are generated and have no fixed text to
  // compare with.
  for (const auto& m : samples::every_variant<ServerMsg>(3)) EXPECT_TRUE(debug(m).starts_with(alternative_name(m)));
  for (const auto& m : samples::every_variant<ClientMsg>(3)) EXPECT_TRUE(debug(m).starts_with(alternative_name(m)));
}

TEST(Debug, SecretsAreHidden) {
  struct Case {
    std::string shown;
    std::string secret;
    std::string want;
  };
  // For CheckTokens the secret is the prefix both tokens share, so a leak of either one is caught.
  // The list is hidden as a whole, and its length doesn't show either.
  const Case cases[] = {
      {debug(ClientMsg{ClientMsg::Register{"Ann", "hunter2", Class::Windcaller, true}}), "hunter2",
       "Register { name: \"Ann\", password: <hidden>, class: 1, remember: true }"},
      {debug(ClientMsg{ClientMsg::Login{"Ann", "hunter2", false}}), "hunter2",
       "Login { name: \"Ann\", password: <hidden>, remember: false }"},
      {debug(ClientMsg{ClientMsg::Resume{"tok-123"}}), "tok-123", "Resume { token: <hidden> }"},
      {debug(ClientMsg{ClientMsg::ForgetToken{"tok-123"}}), "tok-123", "ForgetToken { token: <hidden> }"},
      {debug(ClientMsg{ClientMsg::CheckTokens{{"tok-1", "tok-2"}}}), "tok-", "CheckTokens { tokens: <hidden> }"},
      {debug(ServerMsg{ServerMsg::LoginToken{"Ann", "tok-123"}}), "tok-123",
       "LoginToken { name: \"Ann\", token: <hidden> }"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.shown, c.want);
    // Still fails if someone edits want to include the secret, when the comparison above would
    // pass.
    EXPECT_EQ(c.shown.find(c.secret), std::string::npos) << c.shown;
  }
}
