// The transposition table: what the search learnt of positions it has met,
// by their key (board/zobrist.h), so that a position reached again by
// another order of moves, or searched again one iteration deeper, starts
// from what is known of it. Sized in megabytes when the controller asks,
// never while a search runs; zero megabytes is no table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "board/types.h"
#include "search/score.h"

namespace kestrova {

// What a stored score is of the position's true score: an upper bound (the
// search found no move reaching alpha), a lower bound (a move reached beta)
// or the score itself. NONE keeps only the move: a score that a draw of the
// line leading to the node shaped is no score of the position.
enum class TableBound : std::uint8_t { NONE = 0, UPPER = 1, LOWER = 2, EXACT = 3 };

constexpr bool boundsFromAbove(TableBound bound) { return (static_cast<int>(bound) & 1) != 0; }
constexpr bool boundsFromBelow(TableBound bound) { return (static_cast<int>(bound) & 2) != 0; }

// A mate is stored as the distance from the node that found it, and read
// back as the distance from the root of the search that reads it, so that
// the same position at another ply scores its mate as near as it is.
constexpr int scoreToTable(int score, int ply) {
    return score > MATE_FOUND ? score + ply : score < -MATE_FOUND ? score - ply : score;
}
constexpr int scoreFromTable(int score, int ply) {
    return score > MATE_FOUND ? score - ply : score < -MATE_FOUND ? score + ply : score;
}

struct TableHit {
    Move move;  // squares and promotion only; empty when none was stored
    int score = 0;
    int depth = 0;
    TableBound bound = TableBound::NONE;
};

class TranspositionTable {
public:
    static constexpr int DEFAULT_MB = 16;
#ifdef __EMSCRIPTEN__
    // The WebAssembly module's memory grows to wasm32's 4 GB at most, one
    // allocation there stays under 2 GB, and a table being resized lives
    // beside the new one until that is made.
    static constexpr int MOST_MB = 1024;
#else
    static constexpr int MOST_MB = 4096;
#endif

    TranspositionTable() = default;

    // Replaces the table by an empty one of this many megabytes (0: none).
    // False, with the table as it was, when the machine cannot give it.
    bool resize(std::int64_t megabytes);
    void clear();
    bool enabled() const { return bucketCount > 0; }

    // Each search is one age older than the one before: results of earlier
    // searches are still read, but give way to this one's.
    void newSearch() { age = (age + 1) & AGE_MASK; }

    // Probe and store only while enabled().
    // The entry of this key, if there is one.
    bool probe(std::uint64_t key, TableHit& hit) const;
    // Keeps a node's result; a result of a position already held replaces
    // it, keeping its move when the new result has none.
    void store(std::uint64_t key, int depth, TableBound bound, int score, const Move& move);

    // Per mille of the entries in use by this search, from the first
    // thousand entries.
    int hashfull() const;

private:
    // An entry is two words: the data, and the key exclusive-or the data.
    // Each is written and read whole, so an entry whose two words were
    // written by two different stores (by search threads sharing the table)
    // fails the key check as another position's entry does.
    struct Entry {
        std::uint64_t check;
        std::uint64_t data;
    };
    static constexpr int BUCKET_ENTRIES = 4;
    // A bucket is one cache line: a probe costs one memory access.
    struct alignas(64) Bucket {
        Entry entries[BUCKET_ENTRIES];
    };
    static_assert(sizeof(Bucket) == 64);

    static constexpr std::uint64_t AGE_MASK = 63;

    Bucket& bucketOf(std::uint64_t key) const;
    static std::uint64_t pack(int depth, TableBound bound, int score, const Move& move, std::uint64_t age);
    int worth(std::uint64_t data) const;

    // Zeroed memory straight from the system, so that a large table costs
    // no time until it is used, with the buckets from its first cache line
    // boundary on.
    struct FreeMemory {
        void operator()(void* memory) const;
    };
    std::unique_ptr<void, FreeMemory> memory;
    Bucket* buckets = nullptr;
    std::size_t bucketCount = 0;
    std::uint64_t age = 0;
};

}  // namespace kestrova
