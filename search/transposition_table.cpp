// The table's entries and buckets, and its replacement rule.
#include "search/transposition_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kestrova {

namespace {

// Each word of an entry is read and written whole (relaxed atomic accesses,
// plain moves on the machines the engine is built for). The compilers'
// builtins serve where the standard library has no std::atomic_ref yet
// (libc++ 14, emscripten's).
std::uint64_t load(const std::uint64_t& word) { return __atomic_load_n(&word, __ATOMIC_RELAXED); }
void save(std::uint64_t& word, std::uint64_t value) { __atomic_store_n(&word, value, __ATOMIC_RELAXED); }

// The data word: the move's squares and its promotion field (the piece, or
// a castling's rook square), the score, the depth, the bound and the age of
// the search that stored it.
constexpr int SCORE_SHIFT = 18;
constexpr int DEPTH_SHIFT = 34;
constexpr int BOUND_SHIFT = 42;
constexpr int AGE_SHIFT = 44;
constexpr std::uint64_t MOVE_MASK = (std::uint64_t{1} << 18) - 1;
constexpr int DEEPEST_STORED = 255;

constexpr std::uint64_t packMove(const Move& move) {
    return static_cast<std::uint64_t>(move.from) | static_cast<std::uint64_t>(move.to) << 6 |
           static_cast<std::uint64_t>(move.promote & 63) << 12;
}
constexpr Move unpackMove(std::uint64_t data) {
    Move move;
    move.from = static_cast<std::int8_t>(data & 63);
    move.to = static_cast<std::int8_t>(data >> 6 & 63);
    move.promote = static_cast<std::int8_t>(data >> 12 & 63);
    return move;
}
constexpr int depthOf(std::uint64_t data) { return static_cast<int>(data >> DEPTH_SHIFT & 0xff); }
constexpr std::uint64_t ageOf(std::uint64_t data) { return data >> AGE_SHIFT & 63; }

}  // namespace

bool TranspositionTable::resize(std::int64_t megabytes) {
    if (megabytes < 0 || megabytes > MOST_MB) return false;
    const std::uint64_t count = (static_cast<std::uint64_t>(megabytes) << 20) / sizeof(Bucket);
    if (count >= SIZE_MAX / sizeof(Bucket)) return false;
    std::unique_ptr<void, FreeMemory> fresh;
    if (count > 0) {
        fresh.reset(std::calloc(static_cast<std::size_t>(count) + 1, sizeof(Bucket)));
        if (!fresh) return false;
    }
    memory = std::move(fresh);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(memory.get());
    buckets = count > 0 ? reinterpret_cast<Bucket*>((address + alignof(Bucket) - 1) & ~(alignof(Bucket) - 1)) : nullptr;
    bucketCount = static_cast<std::size_t>(count);
    age = 0;
    return true;
}

void TranspositionTable::FreeMemory::operator()(void* allocated) const { std::free(allocated); }

// Between searches only, with no search thread reading.
void TranspositionTable::clear() {
    if (bucketCount > 0) std::memset(buckets, 0, bucketCount * sizeof(Bucket));
    age = 0;
}

// The key's high half scaled to the bucket count: any number of buckets,
// not only a power of two, and the low bits stay free for the key check.
TranspositionTable::Bucket& TranspositionTable::bucketOf(std::uint64_t key) const {
    return buckets[static_cast<std::size_t>((key >> 32) * bucketCount >> 32)];
}

std::uint64_t TranspositionTable::pack(int depth, TableBound bound, int score, const Move& move, std::uint64_t age) {
    return packMove(move) | static_cast<std::uint64_t>(static_cast<std::uint16_t>(score)) << SCORE_SHIFT |
           static_cast<std::uint64_t>(std::clamp(depth, 0, DEEPEST_STORED)) << DEPTH_SHIFT |
           static_cast<std::uint64_t>(bound) << BOUND_SHIFT | age << AGE_SHIFT;
}

bool TranspositionTable::probe(std::uint64_t key, TableHit& hit) const {
    for (const Entry& entry : bucketOf(key).entries) {
        const std::uint64_t data = load(entry.data);
        if ((load(entry.check) ^ data) != key || data == 0) continue;
        hit.move = unpackMove(data);
        hit.score = static_cast<std::int16_t>(data >> SCORE_SHIFT & 0xffff);
        hit.depth = depthOf(data);
        hit.bound = static_cast<TableBound>(data >> BOUND_SHIFT & 3);
        return true;
    }
    return false;
}

// Deep results cost the most to find again and recent ones are the likeliest
// to be met again: an entry is worth its depth, less eight plies for every
// search since it was stored. An empty entry is worth the least of all.
int TranspositionTable::worth(std::uint64_t data) const {
    if (data == 0) return -1000;
    return depthOf(data) - 8 * static_cast<int>((age - ageOf(data)) & AGE_MASK);
}

void TranspositionTable::store(std::uint64_t key, int depth, TableBound bound, int score, const Move& move) {
    Bucket& bucket = bucketOf(key);
    Entry* replaced = &bucket.entries[0];
    int leastWorth = worth(load(replaced->data));
    for (Entry& entry : bucket.entries) {
        const std::uint64_t data = load(entry.data);
        if ((load(entry.check) ^ data) == key && data != 0) {
            replaced = &entry;
            break;
        }
        if (const int w = worth(data); w < leastWorth) {
            leastWorth = w;
            replaced = &entry;
        }
    }
    std::uint64_t data = pack(depth, bound, score, move, age);
    if (move.isEmpty()) {
        const std::uint64_t old = load(replaced->data);
        if ((load(replaced->check) ^ old) == key) data |= old & MOVE_MASK;
    }
    save(replaced->data, data);
    save(replaced->check, key ^ data);
}

int TranspositionTable::hashfull() const {
    const std::size_t sampled = std::min<std::size_t>(bucketCount, 1000 / BUCKET_ENTRIES);
    if (sampled == 0) return 0;
    int inUse = 0;
    for (std::size_t i = 0; i < sampled; ++i)
        for (const Entry& entry : buckets[i].entries) {
            const std::uint64_t data = load(entry.data);
            if (data != 0 && ageOf(data) == age) ++inUse;
        }
    return static_cast<int>(inUse * 1000 / (sampled * BUCKET_ENTRIES));
}

}  // namespace kestrova
