// The effect line of every skill at every rank.
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <string>

#include "base/numeric.hpp"
#include "character/skills.hpp"

namespace tarvoln::skills {

namespace {

using abilities::Effect;
using Reals = std::array<float, 7>;
using Whole = std::array<uint32_t, 7>;
using Reach = std::array<int32_t, 7>;  // −1: the whole room

// Rows read at R = min(rank, 6) (innate nodes, whose rank-0 column is real) or at
// S = min(max(rank, 1), 6) (every other row).
size_t r_index(uint8_t rank) { return rank < MAX_RANK ? rank : MAX_RANK; }
// Rank 0 reads column 1 and a rank above 6 reads column 6, so the leading entry of a row read this
// way is a filler that is never shown.
size_t s_index(uint8_t rank) { return rank < 1 ? 1 : r_index(rank); }

// The rank itself, counted as at least 1.
uint32_t at_least_one(uint8_t rank) { return rank < 1 ? 1 : rank; }

std::string real(float v) { return num::shortest(v); }
std::string decimals(float v, int n) { return num::fixed(static_cast<double>(v), n); }
std::string percent(float v) { return decimals(v, 0) + "%"; }
std::string secs(float v) { return decimals(v, 1) + "s"; }
std::string whole(uint32_t v) { return std::to_string(v); }
std::string reach(int32_t v) { return v == -1 ? std::string("the room") : fmt::format("{} tiles", v); }

constexpr float THIRD = 0.33333334f;

// Writes the effect line of an active skill. The cases keep their own tables, with one column per
// rank, and format the column picked by `s`; Mend alone uses `r`, as its rank 0 is real. The
// tables serve the text only, so editing a column here changes what is shown and nothing else in
// this function's reach.
std::string effect_text(Effect effect, uint8_t rank) {
  const size_t s = s_index(rank);
  const size_t r = r_index(rank);
  auto x100 = [](float v) { return v * 100.0f; };
  // Durations are stored in tenths of a second: 55 becomes 5.5.
  auto tenths = [](uint32_t v) { return static_cast<float>(v) / 10.0f; };

  switch (effect) {
    // Rank 0 has its own column: 50 or 0.18% of max Health for 0.10% of max Mana. `share` is a
    // fraction and is scaled by 100, while `cost` is already a percentage and must not be.
    case Effect::Mend: {
      static constexpr Whole least = {50, 95, 140, 185, 230, 255, 280};
      static constexpr Reals share = {0.0018f, 0.0034f, 0.005f, 0.0066f, 0.0082f, 0.0092f, 0.01f};
      static constexpr Reals cost = {0.1f, 0.13f, 0.16f, 0.19f, 0.22f, 0.24f, 0.25f};
      return fmt::format("heals {} or {}% of max Health, for {}% of max Mana", whole(least[r]),
                         decimals(x100(share[r]), 2), decimals(cost[r], 2));
    }
    case Effect::Ultimate: return "every 90s";
    case Effect::Fury: {
      static constexpr Reals swings = {0, 2, 2.4f, 2.8f, 3.2f, 3.6f, 4};
      return fmt::format("swings ×{}", real(swings[s]));
    }
    // Rank 6 reads −1 and so prints the room, with 6.0% of max Mana. The floor of 15 is the same
    // at every rank and is not in a table.
    case Effect::Taunt: {
      static constexpr Reach reaches = {0, 4, 5, 6, 8, 10, -1};
      static constexpr Reals share = {0, 0.03f, 0.035f, 0.04f, 0.045f, 0.05f, 0.06f};
      return fmt::format("reach {}, {}% of max Mana (at least {}) a creature", reach(reaches[s]),
                         decimals(x100(share[s]), 1), 15);
    }
    case Effect::Slash: {
      static constexpr Reach line = {0, 1, 2, 3, 4, 5, -1};
      return fmt::format("line of {}", reach(line[s]));
    }
    // Gets better with rank on both counts: reach grows while the wait shrinks, from 3 tiles every
    // 5.0s at rank 1 to the whole room every 1.0s at rank 6.
    case Effect::Leap: {
      static constexpr Reach reaches = {0, 3, 4, 5, 6, 8, -1};
      static constexpr Whole every = {0, 50, 40, 30, 20, 15, 10};
      return fmt::format("reach {}, every {}", reach(reaches[s]), secs(tenths(every[s])));
    }
    case Effect::Berserk: {
      static constexpr Reals mult = {0, 2.25f, 3.6f, 5.1f, 6.6f, 7.8f, 9};
      return fmt::format("{}× max Health", real(mult[s]));
    }
    case Effect::Potence: {
      static constexpr Whole dmg = {0, 2, 4, 6, 8, 10, 12};
      return fmt::format("+{} damage a swing", whole(dmg[s]));
    }
    case Effect::Invincible: {
      static constexpr Whole len = {0, 50, 55, 60, 65, 70, 80};
      return fmt::format("immune for {}", secs(tenths(len[s])));
    }
    case Effect::Invisible: {
      static constexpr Reals mult = {0, 2, 3, 4.5f, 6, 7.5f, 9};
      return fmt::format("next swing ×{}", real(mult[s]));
    }
    case Effect::Ambush: {
      static constexpr Reach reaches = {0, 1, 2, 3, 4, 5, 6};
      return fmt::format("reach {}", reach(reaches[s]));
    }
    case Effect::Shadow: {
      static constexpr Whole len = {0, 500, 560, 620, 680, 740, 800};
      static constexpr Whole finesse = {0, 3, 6, 9, 12, 15, 18};
      return fmt::format("lasts {}, +{} Finesse", secs(tenths(len[s])), whole(finesse[s]));
    }
    case Effect::Trap: {
      static constexpr Whole traps = {0, 3, 5, 7, 9, 11, 14};
      static constexpr Whole mana = {0, 20, 80, 200, 250, 400, 1200};
      return fmt::format("{} traps for {} Mana", whole(traps[s]), whole(mana[s]));
    }
    // Shown with one decimal because the steps are smaller than a percent: ranks 1 and 2 read 1.0%
    // and 1.4%.
    case Effect::Venom: {
      static constexpr Reals share = {0, 0.01f, 0.014f, 0.018f, 0.022f, 0.026f, 0.03f};
      static constexpr Whole ac = {0, 10, 14, 18, 22, 26, 30};
      return fmt::format("{}% of max Health every 1.5s, +{} AC", decimals(x100(share[s]), 1), whole(ac[s]));
    }
    // At rank 6 the win is 100% of max Mana and the loss 20% of Health; both rows rise together,
    // so a higher rank also costs more on a loss.
    case Effect::Chance: {
      static constexpr Reals win = {0, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1};
      static constexpr Reals lose = {0, 0.1f, 0.12f, 0.14f, 0.16f, 0.18f, 0.2f};
      return fmt::format("win {} of max Mana, lose {} of Health", percent(x100(win[s])), percent(x100(lose[s])));
    }
    case Effect::DeathTrap: {
      static constexpr Whole bombs = {0, 2, 3, 4, 5, 6, 7};
      static constexpr Reals share = {0, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1};
      return fmt::format("{} bombs, {} of max Health", whole(bombs[s]), percent(x100(share[s])));
    }
    case Effect::Invoke: {
      static constexpr Whole every = {0, 260, 240, 220, 200, 180, 160};
      return fmt::format("every {}", secs(tenths(every[s])));
    }
    // The last column breaks the pattern: rank 6 costs 0 Mana and its reach turns from 10 tiles
    // into the whole room. The 0 there is a real value, unlike the one in column 0.
    case Effect::Approach: {
      static constexpr Whole mana = {0, 30, 25, 20, 15, 10, 0};
      static constexpr Whole every = {0, 50, 42, 34, 28, 22, 15};
      static constexpr Reach reaches = {0, 10, 10, 10, 10, 10, -1};
      return fmt::format("{} Mana, every {}, reach {}", whole(mana[s]), secs(tenths(every[s])), reach(reaches[s]));
    }
    // Worded for the Mana held at the moment, unlike Phoenix and Hail below, which quote max Mana.
    case Effect::Hellfire: {
      static constexpr Reals mult = {0, 0.75f, 1.1f, 1.45f, 1.79f, 2.14f, 2.49f};
      return fmt::format("{}× the Mana you have", real(mult[s]));
    }
    case Effect::Phoenix: {
      static constexpr Reals mult = {0, 0.28f, 0.41f, 0.53f, 0.67f, 0.79f, 0.92f};
      static constexpr Reach spread = {0, 2, 3, 4, 5, 6, 8};
      return fmt::format("{}× max Mana, spreads {}", real(mult[s]), reach(spread[s]));
    }
    // The suffix tests the rank itself, which agrees with the table because every rank from 6 up
    // reads column 6.
    case Effect::Hail: {
      static constexpr Reals mult = {0, 0.66f, 0.97f, 1.28f, 1.59f, 1.9f, 2.21f};
      return fmt::format("{}× max Mana over two{}", real(mult[s]), rank >= 6 ? ", and the room" : "");
    }
    case Effect::Vex: {
      static constexpr Whole ac = {0, 6, 11, 16, 21, 26, 30};
      static constexpr Whole len = {0, 100, 120, 140, 160, 180, 200};
      return fmt::format("+{} AC for {}{}", whole(ac[s]), secs(tenths(len[s])), rank >= 6 ? ", everything near" : "");
    }
    case Effect::DeathCall: {
      static constexpr Whole calls = {0, 2, 3, 4, 5, 6, 8};
      return fmt::format("calls {}", whole(calls[s]));
    }
    // `weapon` stores the bonus over 1, so 1 is added for display: 0.4 at rank 2 reads ×1.40.
    case Effect::Enchant: {
      static constexpr Reals weapon = {0, 0.25f, 0.4f, 0.55f, 0.7f, 0.85f, 1};
      static constexpr Whole ac = {0, 10, 14, 18, 22, 26, 30};
      return fmt::format("weapon ×{}, sunders +{} AC", decimals(weapon[s] + 1.0f, 2), whole(ac[s]));
    }
    // The stage is the rank itself with no upper limit, while the tables stop at column 6: rank 8
    // would read stage 8 with rank 6 figures. Armor is still 0 at ranks 1 and 2.
    case Effect::Rage: {
      static constexpr Whole swings = {0, 8, 14, 20, 26, 36, 81};
      static constexpr Whole armor = {0, 0, 0, 5, 15, 30, 50};
      static constexpr Reals lost = {0, 0.2f, 0.2f, 0.2f, 0.4f, 0.6f, 0.9f};
      return fmt::format("up to stage {}: swings ×{}, armor +{} AC, {} Health lost at the end", at_least_one(rank),
                         whole(swings[s]), whole(armor[s]), percent(x100(lost[s])));
    }
    // The `slam` column is cut to a third for the figure of one slam: 2.25 at rank 1 reads 0.75×.
    case Effect::Push: {
      static constexpr Reach reaches = {0, 4, 5, 6, 8, 10, -1};
      static constexpr Reals slam = {0, 2.25f, 3.6f, 5.1f, 6.6f, 7.8f, 9};
      static constexpr Whole shoves = {0, 1, 1, 1, 2, 3, 3};
      return fmt::format("reach {}, {}× max Health a slam, shoves {}", reach(reaches[s]), real(slam[s] * THIRD),
                         whole(shoves[s]));
    }
    case Effect::Whirlwind: {
      static constexpr Reals mult = {0, 3.5f, 4.2f, 4.9f, 5.6f, 6.3f, 7};
      static constexpr Whole count = {0, 4, 8, 12, 16, 20, 24};
      static constexpr Reach within = {0, 1, 4, 6, 8, 10, -1};
      return fmt::format("{}× max Health to {} within {}", real(mult[s]), whole(count[s]), reach(within[s]));
    }
    // `every` is in thousandths of a second here, not tenths, so it skips `tenths` and is divided
    // by 1000: 933 reads 0.93s. The 80% of a swing is fixed for all ranks.
    case Effect::Troop: {
      // By the rank, at least 1; a rank past the list reads the Captain.
      static constexpr std::string_view crew[] = {"Deckhand", "Deckhand", "Deckhand", "Rigger",
                                                  "Rigger",   "Bosun",    "Captain"};
      static constexpr Reals health = {0, 0.03f, 0.04f, 0.05f, 0.06f, 0.08f, 0.12f};
      static constexpr Whole every = {1000, 1000, 1000, 933, 933, 867, 733};
      return fmt::format("a {}: {} of its Health or {}% of your swing, every {}s", crew[s],
                         percent(x100(health[s])), 80, decimals(static_cast<float>(every[s]) / 1000.0f, 2));
    }
    case Effect::Fear: {
      static constexpr Whole count = {0, 3, 4, 5, 6, 7, 8};
      static constexpr Whole ac = {0, 6, 11, 16, 21, 26, 30};
      static constexpr Whole len = {0, 100, 120, 140, 160, 180, 200};
      return fmt::format("{} creatures, +{} AC for {}", whole(count[s]), whole(ac[s]), secs(tenths(len[s])));
    }
    case Effect::Assault: {
      static constexpr Reals mult = {0, 6, 7.2f, 8.4f, 9.6f, 10.8f, 12};
      return fmt::format("{}× max Health each", real(mult[s]));
    }
    case Effect::Rampage: {
      static constexpr Whole len = {0, 60, 70, 80, 90, 100, 110};
      return fmt::format("up to {}", secs(tenths(len[s])));
    }
    // The second number is a worked sample at one Mana level. Rank 1 gives 3 × 8.826812 = 26.48,
    // floored to 26; rank 6 gives 158. The cap of 5,000,000 lies far above what the table can
    // reach here.
    case Effect::Fortitude: {
      static constexpr Whole swing = {0, 2, 4, 6, 8, 10, 12};
      static constexpr Reals factor = {0, 3, 6, 9, 12, 15, 18};
      // The Mana-drawn part at 10,000 max Mana: (10,000 / 1800) ^ 1.27 is 8.826812.
      float drawn = std::min(std::floor(factor[s] * 8.826812f), 5000000.0f);
      return fmt::format("+{} a swing and {} from 10,000 Mana", whole(swing[s]), whole(num::sat_cast<uint32_t>(drawn)));
    }
    // `taken` is the multiplier on incoming hits, so lower is better; it stops falling at 0.35
    // from rank 4 on while the swings keep rising.
    case Effect::Cunning: {
      static constexpr Whole swings = {0, 6, 7, 9, 10, 12, 14};
      static constexpr Reals taken = {1, 0.6f, 0.52f, 0.43f, 0.35f, 0.35f, 0.35f};
      return fmt::format("up to stage {}: swings ×{}, hits on you ×{}", at_least_one(rank), whole(swings[s]),
                         real(taken[s]));
    }
    case Effect::CarveArrow: {
      static constexpr Whole arrows = {0, 1, 1, 3, 3, 3, 3};
      static constexpr Reals mult = {0, 0.5f, 0.65f, 0.8f, 0.95f, 1.1f, 1.25f};
      return fmt::format("{} arrow(s), {}× max Mana", whole(arrows[s]), real(mult[s]));
    }
    case Effect::DrainRoom: {
      static constexpr Reals each = {0, 0.02f, 0.028f, 0.036f, 0.044f, 0.052f, 0.06f};
      static constexpr Reals boss = {0, 0.008f, 0.011f, 0.014f, 0.017f, 0.021f, 0.025f};
      return fmt::format("{}% of each one's max Health ({}% a boss)", decimals(x100(each[s]), 1),
                         decimals(x100(boss[s]), 1));
    }
    case Effect::Desperate: {
      static constexpr Reals health = {0, 1.6f, 1.8f, 2, 2.2f, 2.3f, 2.4f};
      static constexpr Reals mana = {0, 3.5f, 4.2f, 4.9f, 5.6f, 6.3f, 7};
      return fmt::format("{}× Health + {}× Mana", real(health[s]), real(mana[s]));
    }
    case Effect::Lethal: {
      static constexpr Reals mana = {0, 1.25f, 1.5f, 1.75f, 2, 2.25f, 2.5f};
      return fmt::format("half your Health + {}× Mana", real(mana[s]));
    }
    case Effect::TreeBark: {
      static constexpr Whole len = {0, 70, 80, 90, 100, 110, 120};
      return fmt::format("immune for {}", secs(tenths(len[s])));
    }
    // The Mana multiplier is a quarter of the Health one in every used column, as in 0.9 and
    // 0.225, and the limit of 5 does not change with rank.
    case Effect::Blitz: {
      static constexpr Reals health = {0, 0.9f, 1.08f, 1.26f, 1.44f, 1.62f, 1.8f};
      static constexpr Reals mana = {0, 0.225f, 0.27f, 0.315f, 0.36f, 0.405f, 0.45f};
      return fmt::format("{}× Health + {}× Mana, up to {}", real(health[s]), real(mana[s]), 5);
    }
    case Effect::Misery: {
      static constexpr Whole ac = {0, 10, 12, 14, 16, 18, 20};
      return fmt::format("+{} AC for 20s", whole(ac[s]));
    }
    case Effect::FocusedBlow: {
      static constexpr Reals mult = {0, 2, 3.2f, 4.4f, 5.6f, 6.8f, 8};
      return fmt::format("{}× Health each", real(mult[s]));
    }
    // `fire` improves by rising, `drain` and `fall` by falling, so the rows run in opposite
    // directions.
    case Effect::Ascent: {
      static constexpr Reals fire = {1, 2, 2.4f, 2.8f, 3.2f, 3.6f, 4};
      static constexpr Reals drain = {0, 0.05f, 0.048f, 0.046f, 0.044f, 0.042f, 0.04f};
      static constexpr Reals fall = {0, 0.12f, 0.1f, 0.08f, 0.07f, 0.05f, 0.04f};
      return fmt::format("fire ×{}, {} of max Mana a second, {} to fall", real(fire[s]), percent(x100(drain[s])),
                         percent(x100(fall[s])));
    }
    // Below rank 6 the length is the rank itself, counted from 1, so rank 4 reads 4 tiles along;
    // from 6 up the room replaces the tile count.
    case Effect::Inferno: {
      static constexpr Reals mult = {0, 0.33f, 0.49f, 0.64f, 0.79f, 0.94f, 1.09f};
      std::string along = rank >= 6 ? std::string("the room") : fmt::format("{} tiles along", at_least_one(rank));
      return fmt::format("{}× the Mana you have, {}", real(mult[s]), along);
    }
    // Two decimals are needed for shares such as 0.0285, or 2.85%. The freeze note starts at rank
    // 4, a threshold that lives in the test and not in a table.
    case Effect::Frostbite: {
      static constexpr Whole hit = {0, 20, 26, 32, 38, 44, 50};
      static constexpr Reals share = {0, 0.019f, 0.0285f, 0.038f, 0.0475f, 0.076f, 0.152f};
      return fmt::format("hit chance −{}, {}% of max Health every 1.5s{}", whole(hit[s]), decimals(x100(share[s]), 2),
                         rank >= 4 ? ", may freeze" : "");
    }
    case Effect::Solace: {
      static constexpr Reals heal = {0, 0.1f, 0.12f, 0.14f, 0.16f, 0.18f, 0.2f};
      return fmt::format("heals {} of max Health", percent(x100(heal[s])));
    }
    case Effect::SkarrowCurse: {
      static constexpr Whole len = {0, 30, 36, 42, 48, 54, 60};
      return fmt::format("+{} AC for {}", 15, secs(tenths(len[s])));
    }
    case Effect::DoomsFire: {
      static constexpr Reals mult = {0, 4.5f, 5.4f, 6.3f, 7.2f, 8.1f, 9};
      return fmt::format("{}× the Mana you have", real(mult[s]));
    }
  }
  // Reached only by a value outside the cases above. Leaving out a default lets a compiler warn
  // about an `Effect` without a case.
  return {};
}

// Writes the line of a passive, chosen by its number. Only case 2 reads column 0; the others treat
// rank 0 as rank 1.
std::string passive_text(uint8_t passive, uint8_t rank) {
  const size_t s = s_index(rank);
  const size_t r = r_index(rank);
  auto x100 = [](float v) { return v * 100.0f; };
  switch (passive) {
    case 0:
    case 1: {
      // Computed instead of looked up, at 20% a rank with no upper limit: rank 3 gives 60.
      // Rounding comes before the cast, which could otherwise turn a float just under 60 into 59.
      float pct = static_cast<float>(at_least_one(rank)) * 0.2f * 100.0f;
      return fmt::format("+{}% damage", whole(num::sat_cast<uint32_t>(num::round_half_away(pct))));
    }
    // Has figures for rank 0 too: 15% of max Mana every 2.4s. `every` is in tenths of a second.
    case 2: {
      static constexpr Reals share = {0.154f, 0.196f, 0.308f, 0.427f, 0.539f, 0.658f, 0.77f};
      static constexpr Whole every = {24, 20, 18, 16, 14, 13, 12};
      return fmt::format("{} of max Mana every {}", percent(x100(share[r])),
                         secs(static_cast<float>(every[r]) / 10.0f));
    }
    case 3: {
      static constexpr Reals share = {0, 0.012f, 0.016f, 0.02f, 0.024f, 0.028f, 0.032f};
      return fmt::format("{}% of each husk's max Health", decimals(x100(share[s]), 1));
    }
    // `cut` is the part taken off a hit, so 0.5 reads −50%, unlike the Cunning row, which stores
    // what remains.
    case 4: {
      static constexpr Reals cut = {0, 0.5f, 0.53f, 0.56f, 0.59f, 0.62f, 0.65f};
      static constexpr Whole healing = {0, 15, 30, 45, 60, 75, 90};
      return fmt::format("hits on you −{}, +{} Healing", percent(x100(cut[s])), whole(healing[s]));
    }
    case 5: {
      static constexpr Reals swings = {0, 1.1f, 1.16f, 1.22f, 1.28f, 1.34f, 1.4f};
      return fmt::format("swings ×{} while Brightedge is up", real(swings[s]));
    }
    case 6: {
      static constexpr Reals cut = {0, 0.35f, 0.41f, 0.47f, 0.53f, 0.59f, 0.65f};
      static constexpr Reals ice = {0, 0.15f, 0.28f, 0.41f, 0.54f, 0.67f, 0.8f};
      return fmt::format("hits on you −{}, ice up to +{} standing still", percent(x100(cut[s])),
                         percent(x100(ice[s])));
    }
    case 7: {
      static constexpr Whole souls = {0, 3, 4, 5, 6, 8, 10};
      static constexpr Reals mult = {0, 0.1f, 0.13f, 0.16f, 0.19f, 0.22f, 0.25f};
      return fmt::format("{} souls, each spell ×{}", whole(souls[s]), decimals(mult[s] + 1.0f, 2));
    }
    case 8: {
      static constexpr Reals rise = {0, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f};
      static constexpr Whole at_once = {0, 1, 1, 2, 2, 3, 4};
      static constexpr Reals mana = {0, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1};
      return fmt::format("{} to rise, {} at once, {} of max Mana", percent(x100(rise[s])), whole(at_once[s]),
                         percent(x100(mana[s])));
    }
    case 9: {
      static constexpr Reals factor = {0, 0.125f, 0.15f, 0.175f, 0.2f, 0.225f, 0.25f};
      return fmt::format("{}% × doublings of your Mana past 320,000", decimals(x100(factor[s]), 1));
    }
    // The number is a bare uint8_t, so one without a case is possible and gives an empty line.
    default: return {};
  }
}

}  // namespace

// Picks the source of the line by node kind. An ultimate reads the same at every rank, a passive
// is chosen by the `grant` number, and an active node is looked up through its ability.
std::string rank_text(const Node& n, uint8_t rank) {
  switch (n.kind) {
    case SkillKind::Ultimate: return "every 90s";
    case SkillKind::Passive: return passive_text(n.grant, rank);
    case SkillKind::Active: break;
  }
  const abilities::AbilityDef* a = n.ability();
  // An active node without an ability shows an empty line instead of following a null pointer.
  if (a == nullptr) return {};
  return effect_text(a->effect, rank);
}

}  // namespace tarvoln::skills
