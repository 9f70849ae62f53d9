#include "driver/command_text.h"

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
    constexpr std::string_view BLANKS = " \t";
    const std::size_t begin = line.find_first_not_of(BLANKS);
    if (begin == std::string_view::npos) return false;
    return line.substr(begin, line.find_last_not_of(BLANKS) + 1 - begin) == "uci";
}

}  // namespace kestrova
