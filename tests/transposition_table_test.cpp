// The transposition table on its own: what a probe gives back of a store,
// the key check, the replacement rule and the age, mate scores moved
// between plies, sizes the machine cannot give, and threads sharing it.
#include "search/transposition_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace kestrova {
namespace {

// Keys with the same high half share a bucket.
constexpr std::uint64_t inOneBucket(std::uint32_t low) { return std::uint64_t{0x12345678} << 32 | low; }

Move moveOf(int from, int to, int promote = 0) {
    Move move;
    move.from = static_cast<std::int8_t>(from);
    move.to = static_cast<std::int8_t>(to);
    move.promote = static_cast<std::int8_t>(promote);
    return move;
}

class TableTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(table.resize(1)); }
    bool holds(std::uint64_t key) const {
        TableHit hit;
        return table.probe(key, hit);
    }
    TranspositionTable table;
};

TEST_F(TableTest, ProbeGivesBackWhatWasStored) {
    struct Row {
        int depth;
        TableBound bound;
        int score;
        Move move;
    };
    const Row rows[] = {
        {7, TableBound::EXACT, -1234, moveOf(A7, A8, QUEEN)},
        {1, TableBound::LOWER, MATE_SCORE - 3, moveOf(H1, A8)},
        {200, TableBound::UPPER, 0, Move{}},
        {0, TableBound::NONE, 17, moveOf(E2, E4)},
        // A castling carries its rook's square where a promotion has its piece.
        {3, TableBound::EXACT, 5, moveOf(E1, G1, H1)},
    };
    // One bucket each: the key's top bits choose it.
    const auto keyOf = [](std::uint64_t row) { return row << 56 | row; };
    std::uint64_t row = 1;
    for (const Row& r : rows) table.store(keyOf(row++), r.depth, r.bound, r.score, r.move);
    row = 1;
    for (const Row& r : rows) {
        TableHit hit;
        ASSERT_TRUE(table.probe(keyOf(row++), hit));
        EXPECT_EQ(hit.depth, r.depth);
        EXPECT_EQ(hit.bound, r.bound);
        EXPECT_EQ(hit.score, r.score);
        EXPECT_TRUE(hit.move.sameMove(r.move));
    }
}

// A key of the same bucket, or differing in one bit of the low half that
// picks no bucket, finds nothing.
TEST_F(TableTest, KeyCheckRefusesAnotherPositionsEntry) {
    table.store(inOneBucket(1), 5, TableBound::EXACT, 40, moveOf(G1, F3));
    EXPECT_TRUE(holds(inOneBucket(1)));
    EXPECT_FALSE(holds(inOneBucket(3)));
    EXPECT_FALSE(holds(inOneBucket(1) ^ (std::uint64_t{1} << 40)));
}

// A result for a position already held replaces it, keeping the move when
// the new one has none.
TEST_F(TableTest, SamePositionReplacedKeepingItsMove) {
    table.store(inOneBucket(1), 3, TableBound::LOWER, 50, moveOf(D2, D4));
    table.store(inOneBucket(1), 4, TableBound::UPPER, -20, Move{});
    TableHit hit;
    ASSERT_TRUE(table.probe(inOneBucket(1), hit));
    EXPECT_EQ(hit.depth, 4);
    EXPECT_EQ(hit.bound, TableBound::UPPER);
    EXPECT_EQ(hit.score, -20);
    EXPECT_TRUE(hit.move.sameMove(moveOf(D2, D4)));
}

// A full bucket gives up its shallowest entry; after two searches more an
// old deep entry gives way before this search's shallow ones.
TEST_F(TableTest, ReplacementKeepsDeepAndRecentResults) {
    table.newSearch();
    const int depths[] = {9, 2, 12, 6};
    for (std::uint32_t i = 0; i < 4; ++i) table.store(inOneBucket(i + 1), depths[i], TableBound::EXACT, 0, Move{});
    table.store(inOneBucket(5), 5, TableBound::EXACT, 0, Move{});
    EXPECT_FALSE(holds(inOneBucket(2)));
    for (std::uint32_t kept : {1, 3, 4, 5}) EXPECT_TRUE(holds(inOneBucket(kept))) << kept;

    table.newSearch();
    table.newSearch();
    table.store(inOneBucket(6), 1, TableBound::EXACT, 0, Move{});
    table.store(inOneBucket(7), 1, TableBound::EXACT, 0, Move{});
    table.store(inOneBucket(8), 1, TableBound::EXACT, 0, Move{});
    EXPECT_TRUE(holds(inOneBucket(6)) && holds(inOneBucket(7)) && holds(inOneBucket(8)));
    EXPECT_TRUE(holds(inOneBucket(3)));  // twelve plies, two searches old
}

// A mate two plies beyond a node at ply 5 is stored as mate in two; read at
// ply 3 it is mate at ply 5, the same two plies on.
TEST(TableScores, MateScoresAreStoredFromTheNode) {
    EXPECT_EQ(scoreToTable(MATE_SCORE - 7, 5), MATE_SCORE - 2);
    EXPECT_EQ(scoreFromTable(MATE_SCORE - 2, 3), MATE_SCORE - 5);
    EXPECT_EQ(scoreToTable(6 - MATE_SCORE, 4), 2 - MATE_SCORE);
    EXPECT_EQ(scoreFromTable(2 - MATE_SCORE, 9), 11 - MATE_SCORE);
    EXPECT_EQ(scoreFromTable(scoreToTable(-321, 7), 2), -321);
}

// Clear and a new size empty the table; a size the machine cannot give, or
// outside the range, leaves it as it was; zero is no table.
TEST_F(TableTest, SizesAndClearing) {
    table.store(inOneBucket(1), 5, TableBound::EXACT, 40, Move{});
    for (std::int64_t refused : {std::int64_t{-1}, std::int64_t{TranspositionTable::MOST_MB} + 1})
        EXPECT_FALSE(table.resize(refused)) << refused;
    EXPECT_TRUE(holds(inOneBucket(1)));
    table.clear();
    EXPECT_FALSE(holds(inOneBucket(1)));
    EXPECT_TRUE(table.enabled());
    ASSERT_TRUE(table.resize(0));
    EXPECT_FALSE(table.enabled());
    EXPECT_EQ(table.hashfull(), 0);
}

// Per mille of the sampled entries this search wrote.
TEST_F(TableTest, HashfullCountsThisSearchsEntries) {
    table.newSearch();
    EXPECT_EQ(table.hashfull(), 0);
    // One entry in each of the first 250 of a one-megabyte table's 16384
    // buckets: a quarter of the thousand entries sampled.
    for (std::uint64_t bucket = 0; bucket < 250; ++bucket)
        table.store(((bucket << 18) + 1) << 32 | 1, 1, TableBound::EXACT, 0, Move{});
    EXPECT_EQ(table.hashfull(), 250);
    table.newSearch();
    EXPECT_EQ(table.hashfull(), 0);
}

// Threads that store and probe the same bucket at once, as search threads
// sharing the table do, without a lock: each word is read and written whole
// (ThreadSanitizer, which runs this, reports any plain access to them), and
// an entry whose words two stores wrote fails the key check, so every hit is
// one that some thread stored for that key. Each key's results are told by
// the key, so a hit that is not the key's own would show.
TEST(TableThreads, ConcurrentStoresAndProbesGiveOnlyAKeysOwnEntry) {
    TranspositionTable table;
    ASSERT_TRUE(table.resize(1));
    constexpr std::uint32_t KEYS = 12;  // three times what a bucket holds
    const auto depthOf = [](std::uint32_t low) { return static_cast<int>(low * 5 % 64); };
    const auto scoreOf = [](std::uint32_t low) { return static_cast<int>(low * 977 % 2000) - 1000; };
    const auto moveFor = [](std::uint32_t low) { return moveOf(static_cast<int>(low), static_cast<int>(low + 20)); };
    std::vector<std::thread> threads;
    std::vector<int> wrongHits(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (std::uint32_t i = 0; i < 200000; ++i) {
                const std::uint32_t low = 1 + (i * 7 + static_cast<std::uint32_t>(t) * 3) % KEYS;
                if ((i + static_cast<std::uint32_t>(t)) % 2 == 0) {
                    table.store(inOneBucket(low), depthOf(low), TableBound::EXACT, scoreOf(low), moveFor(low));
                    continue;
                }
                TableHit hit;
                if (table.probe(inOneBucket(low), hit) &&
                    (hit.depth != depthOf(low) || hit.score != scoreOf(low) || !hit.move.sameMove(moveFor(low))))
                    ++wrongHits[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrongHits, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace kestrova
