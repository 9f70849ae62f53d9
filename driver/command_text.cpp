#include "driver/command_text.h"

#include <algorithm>
#include <iostream>

namespace kestrova {

bool readCommandLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) {
        if (in.bad()) std::cerr << "kestrova: reading the input failed\n";
        return false;
    }
    if (line.ends_with('\r')) line.pop_back();
    return true;
}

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
    constexpr std::size_t MOST = 40;
    return text.size() <= MOST ? std::string(text) : std::string(text.substr(0, MOST)) + "...";
}

}  // namespace kestrova
