// Reading the controller's lines, shared by both protocols: one line at a
// time without its line end, the words of a line, numbers checked whole, and
// quoting what is refused.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kestrova {

// What separates the words of a command.
constexpr std::string_view BLANKS = " \t\f\v\n\r";

// The most one line may hold: 4 MiB. A command needs far less (a game of a
// thousand moves is 5 KB of "position ... moves"), and a line of this size is
// held at no risk on any platform the engine runs on, the WebAssembly module's
// memory included.
constexpr std::size_t LONGEST_LINE = std::size_t{4} << 20;

// The next line without its line end. A line ends with LF, CR LF or CR
// alone, whichever the controller sends. False at the end of input, and a
// failed read is reported on standard error. A line longer than LONGEST_LINE
// is read to its end but not kept: it comes back cut short (see isCutShort).
bool readCommandLine(std::istream& in, std::string& line);

// Whether readCommandLine cut the line short. Such a line is no command,
// whatever words it starts with, since the rest of them is lost: it holds an
// LF, which no line read otherwise can, then the line's first bytes and
// "...", to be quoted where it is answered as an unknown command.
bool isCutShort(std::string_view line);
// The text of a line as the controller sent it; of a line cut short, its
// start as kept.
std::string_view sentText(std::string_view line);

// Whether a run's first line chooses UCI: "uci", with blanks around it or not.
bool isUciCommand(std::string_view line);

// Steps through the blank-separated words of a text.
class Words {
public:
    explicit Words(std::string_view text) : remaining(text) {}
    // The next word; false when none is left.
    bool next(std::string_view& word);
    // What follows the last word taken.
    std::string_view rest() const { return remaining; }

private:
    std::string_view remaining;
};

// The words of a text joined by single blanks.
std::string joinWords(std::string_view text);

// A text to quote in a reply, cut short: a line may be a megabyte long.
std::string quoted(std::string_view text);

// A whole token as a signed decimal number. from_chars reads a minus but not
// a plus, so a plus is skipped by hand; only one sign may lead.
template <typename Integer>
bool parseNumber(std::string_view text, Integer& value) {
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// A number read against the bounds it is wanted in. A text of digits too long
// for the type lies beyond the end its sign points to; the value is then, as
// for any number outside the bounds, the nearest bound.
template <typename Integer>
struct BoundedNumber {
    enum Reading { IN_RANGE, BELOW, ABOVE, NOT_A_NUMBER };
    Reading reading = NOT_A_NUMBER;
    bool tooLong = false;  // digits past what the type holds
    Integer value = 0;     // held into the bounds; 0 when not a number
};

template <typename Integer>
BoundedNumber<Integer> readBoundedNumber(std::string_view text, Integer least, Integer most) {
    using Read = BoundedNumber<Integer>;
    Read read;
    Integer number = 0;
    if (!parseNumber(text, number)) {
        const bool negative = text.starts_with('-');
        const std::string_view digits = text.substr(negative || text.starts_with('+') ? 1 : 0);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return read;
        read.tooLong = true;
        read.reading = negative ? Read::BELOW : Read::ABOVE;
    } else {
        read.reading = number < least ? Read::BELOW : number > most ? Read::ABOVE : Read::IN_RANGE;
    }
    read.value = read.reading == Read::BELOW ? least : read.reading == Read::ABOVE ? most : number;
    return read;
}

}  // namespace kestrova
