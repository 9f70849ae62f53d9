/*
 * Announces the engine's UCI options and carries out "setoption" on them. A command is split into
 * a name and a value, the name picks a branch, and a helper checks the value before it is stored.
 * Hash sizes and table clearing act on the engine's transposition table at once, while the other
 * accepted values are only kept in fields. Nothing is printed while setting: each refusal or
 * adjustment becomes a sentence in the returned list, and an empty list means the command was
 * taken as written.
 */
#include "driver/uci_options.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>

#include "driver/command_text.h"

namespace kestrova {

namespace {

// Folds only ASCII A to Z, so the result does not depend on the locale. The sizes must be compared
// first, because std::equal reads as many characters from `b` as `a` has.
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
    // A rest that begins with the word "value" has an empty name, which a search for " value" with
    // its leading blank would miss. For "name Hash value 64" the rest is "Hash value 64" and the
    // blank is found at 4, giving "Hash" and "64".
    const std::size_t valueWord = rest == "value" || rest.starts_with("value ") ? 0 : rest.find(" value");
    if (valueWord == std::string_view::npos) {
        name = rest;
        value.clear();
    } else {
        name = rest.substr(0, valueWord);
        // Skips "value" alone (5) at the start, or the blank and the word (6) elsewhere; joinWords
        // then drops the blank left before the value.
        value = joinWords(rest.substr(valueWord).substr(valueWord == 0 ? 5 : 6));
    }
    return true;
}

// A spin option's value: a number, taken into [least, most]. A number too
// long to read lies beyond the end its sign points to.
std::optional<int> spinValue(std::string_view name, std::string_view value, int least, int most,
                             std::vector<std::string>& said) {
    const std::string range = std::to_string(least) + " to " + std::to_string(most);
    std::int64_t number = 0;
    if (!parseNumber(value, number)) {
        // Parsing also fails for a number too long for 64 bits, so what follows one optional sign
        // is tested: digits alone mean too long, anything else is refused.
        const std::string_view digits = value.substr(value.starts_with('-') || value.starts_with('+') ? 1 : 0);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
            said.push_back("option " + std::string(name) + " takes a number from " + range + ", not " + quoted(value));
            return std::nullopt;
        }
        // Twenty nines become INT64_MAX and are then clamped to `most`; with a minus sign they end
        // at `least`. Either way the clamp below differs from `number`, so the change is reported.
        number = value.starts_with('-') ? INT64_MIN : INT64_MAX;
    }
    const std::int64_t taken = std::clamp<std::int64_t>(number, least, most);
    if (taken != number)
        said.push_back("option " + std::string(name) + " takes " + range + ": " + quoted(value) + " is taken as " +
                       std::to_string(taken));
    return static_cast<int>(taken);
}

// Returns nullopt, not false, for any other word, an empty value included, so that the caller can
// leave the setting as it was.
std::optional<bool> checkValue(std::string_view name, std::string_view value, std::vector<std::string>& said) {
    if (sameLetters(value, "true")) return true;
    if (sameLetters(value, "false")) return false;
    said.push_back("option " + std::string(name) + " takes true or false, not " + quoted(value));
    return std::nullopt;
}

// The table takes whole megabytes; a size the machine cannot give leaves
// it as it was, entries and all.
void resizeHash(int megabytes, Engine& engine, int& hashMb, std::vector<std::string>& said) {
    // `hashMb` changes only once the resize has succeeded, so it keeps matching the table and the
    // refusal can name the size still in use.
    if (engine.search().transpositionTable().resize(megabytes)) {
        hashMb = megabytes;
        return;
    }
    said.push_back("Hash " + std::to_string(megabytes) + " MB is more memory than there is: it stays " +
                   std::to_string(hashMb) + " MB");
}

}  // namespace

// The defaults are constants, not current values, so a later "uci" prints the same text. The
// ranges must agree with those that set() clamps to, some of which are written as plain numbers in
// both places.
void UciOptions::announce(std::ostream& out) {
    out << "option name Hash type spin default " << DEFAULT_HASH_MB << " min 0 max " << MOST_HASH_MB << '\n'
        << "option name Clear Hash type button\n"
        // The search runs on one thread; testers that set Threads find it
        // all the same.
        << "option name Threads type spin default 1 min 1 max 1\n"
        << "option name MultiPV type spin default 1 min 1 max " << MAX_LINES << '\n'
        << "option name Ponder type check default false\n"
        << "option name Move Overhead type spin default " << DEFAULT_MOVE_OVERHEAD_MS << " min 0 max "
        << MOST_MOVE_OVERHEAD_MS << '\n'
        << "option name OwnBook type check default true\n"
        << "option name UCI_LimitStrength type check default false\n"
        << "option name UCI_Elo type spin default " << StrengthLevel::FULL_ELO << " min " << StrengthLevel::LEAST_ELO
        << " max " << StrengthLevel::FULL_ELO << '\n'
        << "option name Seed type spin default 0 min 0 max " << MOST_SEED << '\n'
        << "option name UCI_Chess960 type check default false\n";
}

// Names are matched without regard to case, as UCI asks.
std::vector<std::string> UciOptions::set(std::string_view arguments, Engine& engine) {
    std::vector<std::string> said;
    std::string name, value;
    if (!splitOption(arguments, name, value)) {
        said.emplace_back("setoption needs: name NAME [value VALUE]");
    } else if (sameLetters(name, "Hash")) {
        if (const auto megabytes = spinValue("Hash", value, 0, MOST_HASH_MB, said))
            resizeHash(*megabytes, engine, hashMb, said);
    } else if (sameLetters(name, "Clear Hash")) {
        engine.search().transpositionTable().clear();
    } else if (sameLetters(name, "Threads")) {
        // The result is dropped because one thread is the only choice; the call is made for its
        // messages, so 4 is reported as taken as 1.
        spinValue("Threads", value, 1, 1, said);
    } else if (sameLetters(name, "MultiPV")) {
        if (const auto lines = spinValue("MultiPV", value, 1, MAX_LINES, said)) multiPv = *lines;
    } else if (sameLetters(name, "Ponder")) {
        if (const auto on = checkValue("Ponder", value, said)) ponder = *on;
    } else if (sameLetters(name, "Move Overhead")) {
        if (const auto ms = spinValue("Move Overhead", value, 0, MOST_MOVE_OVERHEAD_MS, said)) moveOverheadMs = *ms;
    } else if (sameLetters(name, "OwnBook")) {
        if (const auto on = checkValue("OwnBook", value, said)) ownBook = *on;
    } else if (sameLetters(name, "UCI_LimitStrength")) {
        if (const auto on = checkValue("UCI_LimitStrength", value, said)) strength.limited = *on;
    } else if (sameLetters(name, "UCI_Elo")) {
        // The rating is stored whether or not UCI_LimitStrength is on, so the two options may
        // arrive in either order.
        if (const auto elo = spinValue("UCI_Elo", value, StrengthLevel::LEAST_ELO, StrengthLevel::FULL_ELO, said))
            strength.elo = *elo;
    } else if (sameLetters(name, "Seed")) {
        if (const auto seed = spinValue("Seed", value, 0, MOST_SEED, said))
            strength.seed = static_cast<std::uint64_t>(*seed);
    } else if (sameLetters(name, "UCI_Chess960")) {
        if (const auto on = checkValue("UCI_Chess960", value, said)) chess960 = *on;
    } else {
        said.push_back("no option named " + quoted(name));
    }
    return said;
}

}  // namespace kestrova
