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

}  // namespace kestrova
