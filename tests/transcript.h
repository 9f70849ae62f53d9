// Running the command loop over a script of input lines, as a controller
// would, for tests that compare what it writes with what a transcript says.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/xboard_loop.h"

namespace kestrova {

inline constexpr std::string_view FEATURES =
    "feature myname=\"Kestrova 0.6\" setboard=1 variants=\"normal\" done=1\n";
inline constexpr int BANNER_LINES = 6;

inline std::string asInput(const std::vector<std::string>& lines) {
    std::string input;
    for (const std::string& line : lines) input += line + '\n';
    return input;
}

// Input given as it arrives, for what a list of lines cannot say.
struct RawInput {
    std::string text;
};

// A command loop that reads the given input to its end, as the engine reads
// its standard input, and stays around to be inspected afterwards.
struct Session {
    explicit Session(const RawInput& input) : in(input.text) {}
    explicit Session(const std::vector<std::string>& lines) : in(asInput(lines)) {}

    // Runs the loop; returns everything it wrote after the banner.
    std::string run() {
        loop.run();
        const std::string all = out.str();
        std::size_t bannerEnd = 0;
        for (int i = 0; i < BANNER_LINES; ++i) bannerEnd = all.find('\n', bannerEnd) + 1;
        return all.substr(bannerEnd);
    }

    std::istringstream in;
    std::ostringstream out;
    XboardLoop loop{in, out};
};

inline std::string session(const std::vector<std::string>& lines) { return Session(lines).run(); }

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace kestrova
