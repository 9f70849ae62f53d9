/*
 * Turns option text, from a "setoption" line or the command line, into calls of the function held
 * by each table row, which writes the option values or acts on the engine. Both ways in find their
 * row by name in the one table and hold the number to a range before the row sees it, so the row
 * functions check nothing themselves. Command-line settings are read first and applied later,
 * since they are parsed before an engine exists. What went wrong or was adjusted comes back as
 * lines for the caller to word; only the command-line reader writes to a stream of its own.
 */
#include "driver/options.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "driver/command_text.h"
#include "driver/engine.h"

namespace kestrova {

namespace {

using Said = std::vector<std::string>;

// The table takes whole megabytes; a size the machine cannot give leaves it
// as it was, entries and all.
void setHash(std::int64_t megabytes, OptionValues& values, Engine& engine, Said& said) {
    // The stored size changes only after the engine has taken the new one, so the message below
    // can still name the old size.
    if (engine.resizeHash(static_cast<int>(megabytes))) {
        values.hashMb = static_cast<int>(megabytes);
        return;
    }
    said.push_back("Hash " + std::to_string(megabytes) + " MB is more memory than there is: it stays " +
                   std::to_string(values.hashMb) + " MB");
}

// The threads are made as the option is set; a machine that cannot start
// them all searches on those it could.
void setThreads(std::int64_t count, OptionValues& values, Engine& engine, Said& said) {
    // Keeps the count the engine really made, not the one asked for: asked for 16 where 10 could
    // start, the value becomes 10 and the message names both.
    values.threads = engine.setThreads(static_cast<int>(count));
    if (values.threads < count)
        said.push_back("Threads " + std::to_string(count) + " is more threads than the machine can start: it is " +
                       std::to_string(values.threads));
}

// The helpers help through the transposition table alone, so a search
// without one runs on one thread, whatever Threads says.
void sayWhetherThreadsShareATable(const OptionValues& values, Said& said) {
    if (values.threads > 1 && values.hashMb == 0)
        said.push_back("Threads " + std::to_string(values.threads) +
                       " share the transposition table, and Hash is 0: searches run on one thread until it is set");
}

// Compares exactly, because the name comes from the table and not from the user; a renamed row
// must be renamed here too.
bool concernsThreads(const OptionRow& row) { return row.name == "Threads" || row.name == "Hash"; }

// The count must match the rows: a larger one would leave blank rows at the end with a null
// function to call. The default column is only printed, never applied, so it has to agree by hand
// with the initialisers in OptionValues, as 1 for OwnBook does with ownBook = true. The casts to
// int rely on each row's upper bound fitting an int.
constexpr std::array<OptionRow, 12> ROWS = {{
    {"Hash", OptionKind::SPIN, 0, OptionValues::MOST_HASH_MB, OptionValues::DEFAULT_HASH_MB, setHash},
    {"Clear Hash", OptionKind::BUTTON, 0, 0, 0,
     [](std::int64_t, OptionValues&, Engine& engine, Said&) { engine.clearHash(); }},
    {"Threads", OptionKind::SPIN, 1, MOST_THREADS, 1, setThreads},
    {"MultiPV", OptionKind::SPIN, 1, MAX_LINES, 1,
     [](std::int64_t lines, OptionValues& values, Engine&, Said&) { values.multiPv = static_cast<int>(lines); }},
    {"Ponder", OptionKind::CHECK, 0, 1, 0,
     [](std::int64_t on, OptionValues& values, Engine&, Said&) { values.ponder = on != 0; }},
    {"Move Overhead", OptionKind::SPIN, 0, OptionValues::MOST_MOVE_OVERHEAD_MS, OptionValues::DEFAULT_MOVE_OVERHEAD_MS,
     [](std::int64_t ms, OptionValues& values, Engine&, Said&) { values.moveOverheadMs = static_cast<int>(ms); }},
    {"OwnBook", OptionKind::CHECK, 0, 1, 1,
     [](std::int64_t on, OptionValues& values, Engine&, Said&) { values.ownBook = on != 0; }},
    {"UCI_LimitStrength", OptionKind::CHECK, 0, 1, 0,
     [](std::int64_t on, OptionValues& values, Engine&, Said&) { values.strength.limited = on != 0; }},
    {"UCI_Elo", OptionKind::SPIN, StrengthLevel::LEAST_ELO, StrengthLevel::FULL_ELO, StrengthLevel::FULL_ELO,
     [](std::int64_t elo, OptionValues& values, Engine&, Said&) { values.strength.elo = static_cast<int>(elo); }},
    {"Seed", OptionKind::SPIN, 0, OptionValues::MOST_SEED, 0,
     [](std::int64_t seed, OptionValues& values, Engine&, Said&) {
         // The row's range starts at 0, so a negative number never reaches this cast to unsigned.
         values.strength.seed = static_cast<std::uint64_t>(seed);
     }},
    {"UCI_Chess960", OptionKind::CHECK, 0, 1, 0,
     [](std::int64_t on, OptionValues& values, Engine&, Said&) { values.chess960 = on != 0; }},
    {"UCI_ShowWDL", OptionKind::CHECK, 0, 1, 0,
     [](std::int64_t on, OptionValues& values, Engine&, Said&) { values.showWdl = on != 0; }},
}};

// Folds ASCII letters only, whatever the locale. The sizes must be compared first, since
// std::equal reads as many characters from b as a has.
bool sameLetters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// "name N [value V]": the name and the value, each with single blanks
// between its words; false without the word "name" first.
bool splitOption(std::string_view arguments, std::string& name, std::string& value) {
    const std::string words = joinWords(arguments);
    if (!words.starts_with("name ")) return false;
    const std::string_view rest = std::string_view(words).substr(5);
    // A rest that starts with the word "value" has an empty name, which no row matches. Otherwise
    // the first " value" ends the name, so names of several words such as "Clear Hash" stay whole.
    const std::size_t valueWord = rest == "value" || rest.starts_with("value ") ? 0 : rest.find(" value");
    if (valueWord == std::string_view::npos) {
        name = rest;
        value.clear();
    } else {
        name = rest.substr(0, valueWord);
        // Skips "value" alone (5) when it stands first, or the blank and the word (6) otherwise.
        // From "Hash value 64" the split is at 4, the name is "Hash", and " 64" is joined to "64".
        value = joinWords(rest.substr(valueWord).substr(valueWord == 0 ? 5 : 6));
    }
    return true;
}

std::string rangeOf(const OptionRow& row) { return std::to_string(row.least) + " to " + std::to_string(row.most); }

// A spin's value is a number taken into its range; a check's is true or
// false; a button takes none.
std::optional<std::int64_t> valueFor(const OptionRow& row, std::string_view value, Said& said) {
    // An empty optional means the value was refused and the option must stay as it is; the reason
    // has then been added to what is said.
    const std::string name(row.name);
    switch (row.kind) {
        // Any value given to a button is ignored, and the 0 only serves to let the row's function
        // run.
        case OptionKind::BUTTON: return 0;
        case OptionKind::CHECK:
            if (sameLetters(value, "true")) return 1;
            if (sameLetters(value, "false")) return 0;
            said.push_back("option " + name + " takes true or false, not " + quoted(value));
            return std::nullopt;
        case OptionKind::SPIN: break;
    }
    const BoundedNumber<std::int64_t> read = readBoundedNumber(value, row.least, row.most);
    if (read.reading == BoundedNumber<std::int64_t>::NOT_A_NUMBER) {
        said.push_back("option " + name + " takes a number from " + rangeOf(row) + ", not " + quoted(value));
        return std::nullopt;
    }
    // Out of range is not a refusal here: 9000 for Move Overhead is said and then set as 5000.
    if (read.reading != BoundedNumber<std::int64_t>::IN_RANGE)
        said.push_back("option " + name + " takes " + rangeOf(row) + ": " + quoted(value) + " is taken as " +
                       std::to_string(read.value));
    return read.value;
}

// The command line's options: the row each sets, the least value it takes
// there (a seed of 0, a seed drawn for the run, is what no --seed gives), and
// whether a value beyond the row's range is refused or taken as the nearest.
struct CommandLineOption {
    std::string_view flag;
    std::string_view row;
    std::int64_t least;
    bool refusesOutOfRange;
    std::string_view turnsOn;  // a check row the option turns on with it, if any
};

// Each row and turnsOn name must exist in the table above, since the reader below uses the rows it
// finds without a test for null.
constexpr CommandLineOption COMMAND_LINE_OPTIONS[] = {
    {"--elo", "UCI_Elo", StrengthLevel::LEAST_ELO, false, "UCI_LimitStrength"},
    {"--seed", "Seed", 1, true, ""},
    {"--hash", "Hash", 0, false, ""},
    {"--threads", "Threads", 1, false, ""},
};

}  // namespace

std::span<const OptionRow> optionRows() { return ROWS; }

// The pointer goes into a table that lasts for the whole run, so settings can keep it.
const OptionRow* findOption(std::string_view name) {
    for (const OptionRow& row : ROWS)
        if (sameLetters(row.name, name)) return &row;
    return nullptr;
}

// The range is printed for spins alone, and a button has no default either. Move Overhead gives
// "option name Move Overhead type spin default 30 min 0 max 5000".
void Options::announce(std::ostream& out) {
    for (const OptionRow& row : ROWS) {
        out << "option name " << row.name << " type ";
        switch (row.kind) {
            case OptionKind::SPIN:
                out << "spin default " << row.byDefault << " min " << row.least << " max " << row.most;
                break;
            case OptionKind::CHECK: out << "check default " << (row.byDefault != 0 ? "true" : "false"); break;
            case OptionKind::BUTTON: out << "button"; break;
        }
        out << '\n';
    }
}

// Each step runs only if the one before succeeded, so a bad line, an unknown name or a refused
// value changes nothing and returns its one message.
std::vector<std::string> Options::set(std::string_view arguments) {
    Said said;
    std::string name, value;
    if (!splitOption(arguments, name, value)) {
        said.emplace_back("setoption needs: name NAME [value VALUE]");
    } else if (const OptionRow* row = findOption(name); row == nullptr) {
        // This tests whether a value was read, not whether it is nonzero: a check set to false and
        // a button both give 0 and must still be carried out.
        said.push_back("no option named " + quoted(name));
    } else if (const std::optional<std::int64_t> taken = valueFor(*row, value, said)) {
        row->set(*taken, current, engine, said);
        // Comes after the row's function because it reads the values just set, including a thread
        // count lower than asked for.
        if (concernsThreads(*row)) sayWhetherThreadsShareATable(current, said);
    }
    return said;
}

// Takes the values as they are, without a range check, so they must come already bounded, as
// commandLineSettings gives them.
std::vector<std::string> Options::apply(std::span<const OptionSetting> settings) {
    Said said;
    for (const OptionSetting& setting : settings) setting.row->set(setting.value, current, engine, said);
    // Judged once after the last setting, so the order of "--threads" and "--hash" does not
    // matter: the note depends on what the whole list leaves.
    if (std::any_of(settings.begin(), settings.end(), [](const OptionSetting& s) { return concernsThreads(*s.row); }))
        sayWhetherThreadsShareATable(current, said);
    return said;
}

// Matches by prefix, so "--hash=64" counts as an option here and is then refused by
// commandLineSettings, which wants the flag exactly.
bool namesACommandLineOption(std::string_view argument) {
    return std::any_of(std::begin(COMMAND_LINE_OPTIONS), std::end(COMMAND_LINE_OPTIONS),
                       [&](const CommandLineOption& option) { return argument.starts_with(option.flag); });
}

std::optional<std::vector<OptionSetting>> commandLineSettings(std::span<const char* const> arguments,
                                                              std::ostream& err) {
    // With no arguments this stays empty and is still returned as a list, which the caller must
    // tell apart from none, the refusal.
    std::vector<OptionSetting> settings;
    std::vector<std::string_view> given;
    // Arguments go in pairs, a flag and then its value.
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        const std::string_view flag = arguments[i];
        const auto option = std::find_if(std::begin(COMMAND_LINE_OPTIONS), std::end(COMMAND_LINE_OPTIONS),
                                         [&](const CommandLineOption& o) { return o.flag == flag; });
        // A flag given twice is refused with the same message as an unknown one.
        if (option == std::end(COMMAND_LINE_OPTIONS) || std::find(given.begin(), given.end(), flag) != given.end()) {
            err << "kestrova: unknown argument " << flag << '\n';
            return std::nullopt;
        }
        given.push_back(flag);
        const OptionRow& row = *findOption(option->row);
        const std::string_view text = i + 1 < arguments.size() ? arguments[i + 1] : "";
        // The lower bound is the command line's own and the upper one the row's. So "--seed 0" is
        // below 1 and refused, though the row allows 0, while "--threads 0" is taken as 1 with a
        // note.
        const BoundedNumber<std::int64_t> read = readBoundedNumber(text, option->least, row.most);
        if (read.reading == BoundedNumber<std::int64_t>::NOT_A_NUMBER ||
            (option->refusesOutOfRange && read.reading != BoundedNumber<std::int64_t>::IN_RANGE)) {
            err << "kestrova: " << flag << " needs a whole number from " << option->least << " to " << row.most << '\n';
            return std::nullopt;
        }
        if (read.reading != BoundedNumber<std::int64_t>::IN_RANGE)
            err << "kestrova: " << flag << ' ' << quoted(text) << " is taken as " << read.value << '\n';
        settings.push_back({&row, read.value});
        // "--elo" thus yields two settings, the rating and the check that makes it count; they
        // write separate fields, so their order is free.
        if (!option->turnsOn.empty()) settings.push_back({findOption(option->turnsOn), 1});
    }
    return settings;
}

}  // namespace kestrova
