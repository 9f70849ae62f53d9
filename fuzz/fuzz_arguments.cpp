// Arbitrary bytes as the command line that starts a protocol: one argument
// per line, read as the program reads "--elo", "--seed" and "--hash". What is
// taken must lie within the range of the option it sets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "driver/options.h"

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
    std::vector<const char*> arguments;
    for (std::size_t i = 1; i < words.size(); ++i) arguments.push_back(words[i].c_str());
    std::ostringstream said;
    const auto settings = kestrova::commandLineSettings(arguments, said);
    if (!settings) return 0;
    for (const kestrova::OptionSetting& setting : *settings)
        if (setting.value < setting.row->least || setting.value > setting.row->most) std::abort();
    return 0;
}
