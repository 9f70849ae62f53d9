#include "driver/command_text.h"

#include <algorithm>
#include <ios>
#include <iostream>

namespace kestrova {

namespace {

// A slot of every stream's own storage that remembers whether the last line
// read from it ended with a CR. A console may end its lines with CR alone, and
// that line is handled at once, without waiting to see whether an LF follows;
// an LF that does follow belongs to the same line end (CR LF) and is dropped
// when the next line is read.
int crEndedSlot() {
    static const int slot = std::ios_base::xalloc();
    return slot;
}

// How much of a line cut short is kept: as much as a reply quotes.
constexpr std::size_t QUOTED_LENGTH = 40;
constexpr char CUT_MARK = '\n';

// What is kept of a line too long to hold.
void cutShort(std::string& line) {
    line.resize(QUOTED_LENGTH);
    line.insert(line.begin(), CUT_MARK);
    line += "...";
    line.shrink_to_fit();
}

}  // namespace

bool readCommandLine(std::istream& in, std::string& line) {
    line.clear();
    long& crEnded = in.iword(crEndedSlot());
    std::istream::int_type c = in.get();
    if (crEnded != 0 && c == '\n') c = in.get();
    crEnded = 0;
    bool tooLong = false;
    for (; c != std::istream::traits_type::eof(); c = in.get()) {
        if (c == '\n' || c == '\r') break;
        if (line.size() < LONGEST_LINE) line += std::istream::traits_type::to_char_type(c);
        else tooLong = true;
    }
    if (c == '\r') crEnded = 1;
    if (c == std::istream::traits_type::eof()) {
        if (in.bad()) {
            std::cerr << "kestrova: reading the input failed\n";
            return false;
        }
        if (line.empty()) return false;  // a last line without a line end is still a line
    }
    if (tooLong) cutShort(line);
    return true;
}

bool isCutShort(std::string_view line) { return line.starts_with(CUT_MARK); }

std::string_view sentText(std::string_view line) { return isCutShort(line) ? line.substr(1) : line; }

bool isUciCommand(std::string_view line) {
    Words words(line);
    std::string_view word;
    return words.next(word) && word == "uci" && !words.next(word);
}

bool Words::next(std::string_view& word) {
    const std::size_t begin = remaining.find_first_not_of(BLANKS);
    if (begin == std::string_view::npos) {
        remaining = {};
        return false;
    }
    remaining.remove_prefix(begin);
    const std::size_t end = std::min(remaining.find_first_of(BLANKS), remaining.size());
    word = remaining.substr(0, end);
    remaining.remove_prefix(end);
    return true;
}

std::string joinWords(std::string_view text) {
    std::string joined;
    Words words(text);
    for (std::string_view word; words.next(word);) {
        if (!joined.empty()) joined += ' ';
        joined += word;
    }
    return joined;
}

std::string quoted(std::string_view text) {
    return text.size() <= QUOTED_LENGTH ? std::string(text) : std::string(text.substr(0, QUOTED_LENGTH)) + "...";
}

}  // namespace kestrova
