// The options table: the values a row's default sets are the values the
// engine starts with, every row takes its own default without a word, and
// the command line's options resolve against the rows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/engine.h"
#include "driver/options.h"
#include "tests/fixture.h"

namespace kestrova {
namespace {

bool sameValues(const OptionValues& a, const OptionValues& b) {
    return a.hashMb == b.hashMb && a.multiPv == b.multiPv && a.ponder == b.ponder &&
           a.moveOverheadMs == b.moveOverheadMs && a.ownBook == b.ownBook && a.chess960 == b.chess960 &&
           a.strength.limited == b.strength.limited && a.strength.elo == b.strength.elo &&
           a.strength.seed == b.strength.seed;
}

// Turns the number a row holds into the text a controller would send: a CHECK row's 0 reads
// "false" and other numbers "true", while the remaining kinds give plain digits. Button rows carry
// no value, so the test below does not call this for them.
std::string defaultText(const OptionRow& row) {
    if (row.kind == OptionKind::CHECK) return row.byDefault != 0 ? "true" : "false";
    return std::to_string(row.byDefault);
}

// A row whose announced default is not what the engine starts with would
// tell the controller one thing and play another.
TEST(OptionsTable, EveryRowsDefaultIsTakenSilentlyAndIsTheStartingValue) {
    TestEngine test;
    Options options(test.engine);
    for (const OptionRow& row : optionRows()) {
        // Pointers are compared, not contents, so two rows whose names match each other would fail
        // here: one name can lead to only one of them.
        EXPECT_EQ(findOption(row.name), &row);
        EXPECT_GE(row.byDefault, row.least) << row.name;
        EXPECT_LE(row.byDefault, row.most) << row.name;
        // A button is sent as its name alone; another row gets, for instance, " value 1" or "
        // value true" after its name. An empty reply from set() means that the row took the text
        // without complaint.
        const std::string value = row.kind == OptionKind::BUTTON ? "" : " value " + defaultText(row);
        EXPECT_TRUE(options.set("name " + std::string(row.name) + value).empty()) << row.name;
    }
    // Checked once after the loop, on the same options object, so a row that disturbs a value set
    // by an earlier one shows up too.
    EXPECT_TRUE(sameValues(options.values(), OptionValues{}));
}

// Case is ignored, but the name must otherwise match whole: a leading part of it or an added space
// finds nothing.
TEST(OptionsTable, NamesAreFoundWhateverTheirCase) {
    EXPECT_EQ(findOption("move overhead"), findOption("Move Overhead"));
    EXPECT_NE(findOption("UCI_ELO"), nullptr);
    EXPECT_EQ(findOption("Move"), nullptr);
    EXPECT_EQ(findOption("Own Book"), nullptr);
}

// The initialisers are the values expected when an argument is not given, so a row spells out only
// what its arguments change. For a refused command line the fields after the message are not read.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    bool accepted;
    std::string said;  // on standard error
    int elo = StrengthLevel::FULL_ELO;
    bool limited = false;
    std::uint64_t seed = 0;
    int threads = 1;
};

class CommandLineOptions : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineOptions, ResolveAgainstTheRows) {
    const CommandLineCase& c = GetParam();
    std::vector<char*> argv;
    // The parameter is const and argv needs writable characters, so the pointers go into this
    // copy, which has to outlive argv. The loop takes references for the same reason. No program
    // name is put in front.
    std::vector<std::string> texts = c.arguments;
    for (std::string& text : texts) argv.push_back(text.data());
    std::ostringstream err;
    const auto settings = commandLineSettings(argv, err);
    EXPECT_EQ(err.str(), c.said);
    ASSERT_EQ(settings.has_value(), c.accepted);
    // A refused command line has no settings to apply; its message has already been compared
    // above.
    if (!settings) return;
    TestEngine test;
    Options options(test.engine);
    EXPECT_TRUE(options.apply(*settings).empty());
    EXPECT_EQ(options.values().strength.elo, c.elo);
    EXPECT_EQ(options.values().strength.limited, c.limited);
    EXPECT_EQ(options.values().strength.seed, c.seed);
    EXPECT_EQ(options.values().threads, c.threads);
}

// Out-of-range numbers are treated in two ways. Elo and threads move to the nearest bound with a
// note: 50 becomes 600, -2 threads become 1, and twenty nines, too large for 64 bits, still become
// 1990. A seed is refused instead, at 0 and at 2147483648, one past its upper limit. Words and
// missing values are refused, and a repeated option is reported as unknown. Giving an Elo also
// switches the strength limit on, and a seed given before it is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineOptions,
    testing::Values(
        CommandLineCase{"none", {}, true, ""}, CommandLineCase{"elo", {"--elo", "1000"}, true, "", 1000, true},
        CommandLineCase{"seedThenElo", {"--seed", "7", "--elo", "800"}, true, "", 800, true, 7},
        CommandLineCase{"eloAboveTheRows", {"--elo", "1900"}, true, "", 1900, true},
        CommandLineCase{"eloBelow", {"--elo", "50"}, true, "kestrova: --elo 50 is taken as 600\n", 600, true},
        CommandLineCase{"eloFarAbove",
                        {"--elo", "99999999999999999999"},
                        true,
                        "kestrova: --elo 99999999999999999999 is taken as 1990\n",
                        1990,
                        true},
        CommandLineCase{
            "eloWord", {"--elo", "strong"}, false, "kestrova: --elo needs a whole number from 600 to 1990\n"},
        CommandLineCase{"eloMissing", {"--elo"}, false, "kestrova: --elo needs a whole number from 600 to 1990\n"},
        CommandLineCase{
            "seedZero", {"--seed", "0"}, false, "kestrova: --seed needs a whole number from 1 to 2147483647\n"},
        CommandLineCase{"seedTooLarge",
                        {"--seed", "2147483648"},
                        false,
                        "kestrova: --seed needs a whole number from 1 to 2147483647\n"},
        CommandLineCase{"threads", {"--threads", "3", "--hash", "1"}, true, "", StrengthLevel::FULL_ELO, false, 0, 3},
        CommandLineCase{"threadsBelow", {"--threads", "-2"}, true, "kestrova: --threads -2 is taken as 1\n"},
        CommandLineCase{
            "threadsWord", {"--threads", "all"}, false, "kestrova: --threads needs a whole number from 1 to 64\n"},
        CommandLineCase{"twice", {"--elo", "800", "--elo", "900"}, false, "kestrova: unknown argument --elo\n"},
        CommandLineCase{"unknown", {"--frob", "16"}, false, "kestrova: unknown argument --frob\n"}),
    rowName<CommandLineCase>);

}  // namespace
}  // namespace kestrova
