// The engine's options, declared once: one row each, with its name, its
// kind, its range and default, and what setting it does. UCI's "uci" lists
// them and "setoption" sets them from this table, and the command line's
// options resolve against it. A value outside an option's range is taken as
// the nearest one it allows, and a value that is no value of the option
// leaves it as it was; either is said.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/helper_threads.h"
#include "search/limits.h"
#include "search/transposition_table.h"

namespace kestrova {

class Engine;

// What the options set that the front ends read when they fill a search's
// limits.
struct OptionValues {
    // The transposition table's sizes; the WebAssembly module's largest is
    // the one it can always give (search/transposition_table.h).
    static constexpr int DEFAULT_HASH_MB = TranspositionTable::DEFAULT_MB;
    static constexpr int MOST_HASH_MB = TranspositionTable::MOST_MB;
    // A controller reads its clock a little after the engine answers and
    // pipes take their time: taken off every budget, this many milliseconds
    // keep a controller with no margin of its own from seeing a late move.
    static constexpr int DEFAULT_MOVE_OVERHEAD_MS = 30;
    static constexpr int MOST_MOVE_OVERHEAD_MS = 5000;
    static constexpr int MOST_SEED = 2147483647;

    int hashMb = DEFAULT_HASH_MB;
    // The threads searches run on; with no table (Hash 0) there is one.
    int threads = 1;
    int multiPv = 1;
    bool ponder = false;
    int moveOverheadMs = DEFAULT_MOVE_OVERHEAD_MS;
    bool ownBook = true;
    // Chess960 positions and castling written as king takes rook.
    bool chess960 = false;
    // Win/draw/loss chances after each score in UCI's info lines.
    bool showWdl = false;
    // UCI_LimitStrength, UCI_Elo and Seed (0: a seed drawn for the run).
    StrengthLevel strength;
};

enum class OptionKind { SPIN, CHECK, BUTTON };

// One option. A check's value is 0 or 1, a button's is 0. What setting does
// acts on the values and, for the cache, on the engine; it adds what is to be
// said, if anything.
struct OptionRow {
    std::string_view name;
    OptionKind kind;
    std::int64_t least;
    std::int64_t most;
    std::int64_t byDefault;
    void (*set)(std::int64_t value, OptionValues& values, Engine& engine, std::vector<std::string>& said);
};

// Every option, in the order "uci" lists them.
std::span<const OptionRow> optionRows();
// The row of that name, matched without regard to case; none when no option
// has it.
const OptionRow* findOption(std::string_view name);

// A value for a row, read and held into its range, to be set later.
struct OptionSetting {
    const OptionRow* row = nullptr;
    std::int64_t value = 0;
};

// The options of one run: their values, and the engine they act on.
class Options {
public:
    explicit Options(Engine& actedOn) : engine(actedOn) {}

    const OptionValues& values() const { return current; }

    // The "option" lines of the answer to "uci".
    static void announce(std::ostream& out);
    // Carries out "setoption" with its arguments (the line after the word).
    // Returns what is to be said in info strings.
    std::vector<std::string> set(std::string_view arguments);
    // Sets values read before the engine was built (the command line's).
    std::vector<std::string> apply(std::span<const OptionSetting> settings);

private:
    Engine& engine;
    OptionValues current;
};

// Whether a program argument is one of the command line's options (which
// start a protocol) rather than a command of its own.
bool namesACommandLineOption(std::string_view argument);
// The command line's options, "--elo N", "--seed N", "--hash MB" and
// "--threads N", in any
// order, each at most once, as settings of their rows ("--elo" turns
// UCI_LimitStrength on as well). A rating or a size outside its range is
// taken as the nearest one, and said so on `err`; anything else is refused
// there, and none is returned.
std::optional<std::vector<OptionSetting>> commandLineSettings(std::span<const char* const> arguments,
                                                              std::ostream& err);

}  // namespace kestrova
