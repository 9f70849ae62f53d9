// Arbitrary bytes as the command line that starts a protocol: one argument
// per line, read as the program reads "--elo", "--seed" and "--hash". What is
// taken must lie within what the engine can play at and allocate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "driver/program.h"
#include "search/transposition_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t MOST_ARGUMENTS = 16;
    std::vector<std::string> words = {"kestrova"};
    std::string word;
    for (std::size_t i = 0; i <= size && words.size() < MOST_ARGUMENTS; ++i) {
        if (i == size || data[i] == '\n') {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    std::vector<const char*> argv;
    for (const std::string& argument : words) argv.push_back(argument.c_str());
    std::ostringstream said;
    const auto options = kestrova::readStartArguments(static_cast<int>(argv.size()), argv.data(), said);
    if (!options) return 0;
    const bool levelSound = options->level.elo >= kestrova::StrengthLevel::LEAST_ELO &&
                            options->level.elo <= kestrova::StrengthLevel::FULL_ELO;
    const bool tableSound =
        !options->hashMb || (*options->hashMb >= 0 && *options->hashMb <= kestrova::TranspositionTable::MOST_MB);
    if (!levelSound || !tableSound) std::abort();
    return 0;
}
