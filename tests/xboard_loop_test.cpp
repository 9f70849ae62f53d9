// The xboard command loop as a controller sees it: the banner, the order in which a
// line is tested, the settings each command leaves behind, the replies to
// "setboard", the end of the program, and input no controller should send.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "driver/command_text.h"
#include "driver/xboard_loop.h"
#include "tests/fixture.h"
#include "tests/snapshot.h"
#include "tests/thinking_lines.h"
#include "tests/transcript.h"
#include "tests/engine_door.h"

namespace kestrova {
namespace {

// A script of lines and the exact output it must produce.
struct Transcript {
    std::vector<std::string> lines;
    std::string output;
};

void expectTranscripts(const std::vector<Transcript>& cases) {
    for (const Transcript& c : cases) EXPECT_EQ(session(c.lines), c.output) << asInput(c.lines);
}

TEST(Banner, SixLinesThenTheFirstRead) {
    Session s(RawInput{});
    EXPECT_EQ(s.run(), "");
    const std::vector<std::string> banner = linesOf(s.out.str());
    ASSERT_EQ(banner.size(), 6u) << s.out.str();
    EXPECT_EQ(banner[0], "");
    EXPECT_EQ(banner[1], "Kestrova");
    EXPECT_EQ(banner[2], "Version 0.6  Build 210809");
    EXPECT_FALSE(banner[3].empty());
    EXPECT_FALSE(banner[4].empty());
    EXPECT_EQ(banner[5], "");
}

// "Starts with" is a plain prefix test on the line as read: a command word
// followed by anything is that command, a leading blank hides it, "post" and
// "nopost" must match exactly, and what is left is tried as a move when it
// has four characters and is unknown otherwise.
TEST(Dispatch, PrefixRulesAndUnknownLines) {
    expectTranscripts({
        {{"protover 2"}, std::string(FEATURES)},
        {{"protoverx"}, std::string(FEATURES)},
        {{"xboard", "xboardx", "otim 500", "otimx"}, ""},
        {{"post "}, "Unknown command: post \n"},
        {{"nopostx"}, "Unknown command: nopostx\n"},
        {{"pos"}, "Unknown command: pos\n"},
        {{""}, "Unknown command: \n"},
        {{"\t"}, "Unknown command: \t\n"},
        {{"new", " ne"}, "Unknown command:  ne\n"},
        {{"new", " new"}, "Unknown command:  new\n"},
        {{"new", "force", "e2e4x", "e7e5 protover"}, ""},
        // Command words win over a move reading of the same line.
        {{"new", "force", "st e2e4", "undo e2e4", "remove e2e4", "e2e4"}, ""},
        {{"quit", "protover 2"}, ""},
        {{"quitting", "protover 2"}, ""},
    });
}

TEST(Dispatch, NewxIsNewAndStopIsSt) {
    Session s({"force", "st 7", "newx", "stop"});
    EXPECT_EQ(s.run(), "");
    EXPECT_EQ(s.loop.settings().engineSide, BLACK);
    EXPECT_EQ(s.loop.settings().timeMs, 7000) << "stop has one token and sets nothing";
}

// The feature line must reach the controller before the engine waits for the
// next line, whatever the output stream buffers.
class FlushRecorder : public std::stringbuf {
public:
    std::string flushed;

protected:
    int sync() override {
        flushed = str();
        return 0;
    }
};

TEST(Handshake, ProtoverAnswersOnlyTheFeatureLineAndFlushesIt) {
    std::istringstream in;
    FlushRecorder buffer;
    std::ostream out(&buffer);
    XboardLoop loop(in, out);
    loop.handleLine("protover 2");
    EXPECT_EQ(buffer.str(), FEATURES);
    EXPECT_EQ(buffer.flushed, FEATURES);
}

auto fields(const GameSettings& s) {
    return std::tuple(s.engineSide, s.post, s.timeMs, s.incrementMs, s.movesPerControl, s.movesDone, s.maxDepth,
                      s.moveTimeMs);
}

struct SettingsCase {
    std::vector<std::string> lines;
    GameSettings expected;
};

TEST(Settings, EachCommandSetsItsValues) {
    const std::vector<SettingsCase> cases = {
        {{}, {}},
        {{"level 40 5 0"}, {.timeMs = 300000, .movesPerControl = 40}},
        {{"level 0 2:30 12"}, {.timeMs = 150000, .incrementMs = 12000}},
        {{"level\t40 \f5\t0"}, {.timeMs = 300000, .movesPerControl = 40}},
        {{"time 6000"}, {.timeMs = 60000}},
        {{"time -250"}, {.timeMs = -2500}},
        // "st" sets the time of every move, until a "level"; "time" does not
        // touch it, and a time below zero is none at all.
        {{"st 5"}, {.timeMs = 5000, .moveTimeMs = 5000}},
        {{"st +5"}, {.timeMs = 5000, .moveTimeMs = 5000}},
        {{"st 5", "time 100", "new"}, {.engineSide = BLACK, .timeMs = 1000, .moveTimeMs = 5000}},
        {{"st -3"}, {.timeMs = -3000, .moveTimeMs = 0}},
        {{"st 5", "level 40 5 0"}, {.timeMs = 300000, .movesPerControl = 40}},
        {{"sd 3"}, {.maxDepth = 3}},
        {{"sd 3", "sd 0"}, {}},
        {{"sd 2147483647"}, {.maxDepth = DEEPEST_ASKED}},
        {{"nopost"}, {.post = false}},
        {{"nopost", "post"}, {}},
        // The clock is 64 bits wide: the largest 32-bit arguments do not wrap.
        {{"time 2147483647"}, {.timeMs = 21474836470}},
        {{"st 2147483647"}, {.timeMs = 2147483647000, .moveTimeMs = 2147483647000}},
        {{"level 2147483647 2147483647 2147483647"},
         {.timeMs = 128849018820000, .incrementMs = 2147483647000, .movesPerControl = 2147483647}},
        {{"level 1 35791394:2147483647 0"}, {.timeMs = 4294967287000, .movesPerControl = 1}},
        // "new" keeps the clock, the depth and posting.
        {{"level 40 5 0", "sd 3", "nopost", "new"},
         {.engineSide = BLACK, .post = false, .timeMs = 300000, .movesPerControl = 40, .maxDepth = 3}},
    };
    for (const SettingsCase& c : cases) {
        Session s(c.lines);
        EXPECT_EQ(s.run(), "");
        EXPECT_EQ(fields(s.loop.settings()), fields(c.expected)) << asInput(c.lines);
    }
}

// An argument that is missing, not a whole decimal number, or outside the
// 32-bit range makes the loop ignore the command, leaving everything else.
TEST(Settings, BadArgumentsIgnoreTheCommand) {
    const std::vector<std::string> ignored = {
        "st",
        "sd",
        "time",
        "level",
        "level 30",
        "level 30 4",
        "st5",
        "stop",
        "st abc",
        "st 5x",
        "st +",
        "st -",
        "st +-5",
        "st -+5",
        "sd 2.5",
        "time 1e3",
        "time 0x10",
        "st 2147483648",
        "time -2147483649",
        "sd 99999999999",
        "level x 4 0",
        "level 30 x 0",
        "level 30 4 x",
        "level 30 4 0.5",
        "level 30 4 2147483648",
        "level 30 4: 0",
        "level 30 :4 0",
        "level 30 4:3x 0",
        "level 30 1:2:3 0",
        "level 30 4:99999999999 0",
    };
    const GameSettings before{.post = false, .timeMs = 300000, .movesPerControl = 40, .maxDepth = 3};
    for (const std::string& line : ignored) {
        Session s({"level 40 5 0", "sd 3", "nopost", line});
        EXPECT_EQ(s.run(), "");
        EXPECT_EQ(fields(s.loop.settings()), fields(before)) << '"' << line << '"';
    }
}

struct SideCase {
    std::vector<std::string> lines;
    int engineSide;
    int sideToMove;
    bool bookEnabled;
};

TEST(Sides, WhoPlaysWhatAndWhetherTheBookIsOpen) {
    const std::vector<SideCase> cases = {
        {{}, EMPTY, WHITE, true},
        {{"new"}, BLACK, WHITE, true},
        {{"new", "force"}, EMPTY, WHITE, false},
        {{"force", "new"}, BLACK, WHITE, true},
        {{"force", "white"}, BLACK, WHITE, false},
        {{"force", "black"}, WHITE, BLACK, false},
        {{"new", "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1"}, BLACK, WHITE, false},
        {{"new", "force", "e2e4", "undo"}, EMPTY, WHITE, false},
    };
    for (const SideCase& c : cases) {
        Session s(c.lines);
        EXPECT_EQ(s.run(), "");
        EXPECT_EQ(s.loop.settings().engineSide, c.engineSide) << asInput(c.lines);
        EXPECT_EQ(boardOf(s.loop).side, c.sideToMove) << asInput(c.lines);
        EXPECT_EQ(s.loop.bookMayAnswer(), c.bookEnabled) << asInput(c.lines);
    }
}

// "white" and "black" empty the history and regenerate the moves for the side
// now to move; the en-passant square of the last move goes too, since the
// pawn that could take it is no longer the one to move.
TEST(Sides, WhiteAndBlackStartAFreshHistoryForTheNamedSide) {
    expectTranscripts({
        {{"new", "force", "e2e4", "a7a6", "e4e5", "d7d5", "e5d6"}, ""},
        {{"new", "force", "e2e4", "a7a6", "e4e5", "d7d5", "white", "force", "e5d6"}, "Unknown command: e5d6\n"},
        {{"new", "force", "black", "force", "e7e5", "d2d4"}, ""},
    });
    Session s({"new", "force", "e2e4", "e7e5", "black", "force"});
    EXPECT_EQ(s.run(), "");
    EXPECT_EQ(boardOf(s.loop).hply, 0);
    EXPECT_EQ(boardOf(s.loop).ep, -1);
}

// The engine plays black and stands in check with one way out, so that its
// move is known whatever the evaluation thinks.
constexpr const char* ONE_WAY_OUT = "setboard k6R/2K5/8/8/8/8/8/8 b - - 0 1";

TEST(SetBoardCommand, Replies) {
    expectTranscripts({
        {{"force", "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1"}, ""},
        // An overlong first rank: reported once, the rest is read and playable.
        {{"force", "setboard rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4"}, "Bad FEN!\n"},
        {{"force", "setboard ppppppppp/8/8/8/8/8/8/8 w - - 0 1"}, "Bad FEN!\n"},
        // A position the engine cannot play is refused.
        {{"force", "setboard 8/8/8/8/8/8/8/8 w - - 0 1"}, "Bad FEN!\n"},
        {{"force", "setboard 4k3/8/8/8/8/8/8/4K2P w - - 0 1"}, "Bad FEN!\n"},
        {{"force", "setboard x"}, "Bad FEN!\n"},
        // With black to move and the engine playing black, it moves at once.
        {{"new", "sd 1", "nopost", ONE_WAY_OUT}, "move a8a7\n"},
        {{"force", "sd 1", "nopost", ONE_WAY_OUT, "go"}, "move a8a7\n"},
    });
}

// Whatever the reader made of a text it reports as bad, the engine is left in
// the initial position with white to move: as black it waits for white's move.
TEST(SetBoardCommand, ABadTextLeavesTheInitialPosition) {
    for (const char* text : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",
                             "4k3/8/8/8/8/8/PPPPPPPPP/4K3 b - - 0 1", "4k3/8/8/8/8/8/8/4K2P b - - 0 1"}) {
        Session s({"new", "sd 1", "nopost", std::string("setboard ") + text});
        EXPECT_EQ(s.run(), "Bad FEN!\n") << text;
        TestBoard initial;
        EXPECT_EQ(snapshotOf(boardOf(s.loop), ListOrder::AsSets), snapshotOf(*initial, ListOrder::AsSets)) << text;
    }
}

TEST(SetBoardCommand, WithNothingAfterItIsIgnored) {
    for (const char* line : {"setboard", "setboard "}) {
        Session s({"new", "force", "e2e4", line});
        EXPECT_EQ(s.run(), "") << line;
        EXPECT_EQ(boardOf(s.loop).hply, 1) << line;
        EXPECT_EQ(boardOf(s.loop).piece[E4], PAWN) << line;
    }
}

// The engine is to move when "quit" arrives: it plays its move before it
// reads the line, then ends without answering anything else. End of input
// ends the program the same way, also without a final line end.
TEST(Lifecycle, QuitAndEndOfInputEndTheProgram) {
    const std::vector<std::string> toMove = {"new", "sd 1", "nopost", "setboard k7/2K5/8/8/8/8/8/7R w - - 0 1", "h1h8"};
    std::vector<std::string> quitting = toMove;
    quitting.insert(quitting.end(), {"quit", "protover 2"});
    EXPECT_EQ(session(quitting), "move a8a7\n");
    EXPECT_EQ(session(toMove), "move a8a7\n");

    Session unterminated(RawInput{"new\nforce\ne2e4\ne7e5"});
    EXPECT_EQ(unterminated.run(), "");
    EXPECT_EQ(boardOf(unterminated.loop).hply, 2);
}

// Lines ended by CR LF, or by CR alone, read as the same commands; a CR
// followed by CR LF ends an empty line, which is not a command.
TEST(Lifecycle, CarriageReturnLineEnds) {
    for (const char* input :
         {"protover 2\r\nnew\r\nforce\r\nnopost\r\ne2e4\r\npost\r\n", "protover 2\rnew\rforce\rnopost\re2e4\rpost\r",
          "protover 2\rnew\r\nforce\nnopost\re2e4\r\npost"}) {
        Session s(RawInput{input});
        EXPECT_EQ(s.run(), FEATURES) << input;
        EXPECT_TRUE(s.loop.settings().post) << input;
        EXPECT_EQ(boardOf(s.loop).hply, 1) << input;
    }
    Session crBeforeCrLf(RawInput{"protover 2\r\r\nnew\r"});
    EXPECT_EQ(crBeforeCrLf.run(), std::string(FEATURES) + "Unknown command: \n");
}

struct LongLineCase {
    std::string line;
    std::string output;
    int hply;
};

TEST(HostileInput, LinesOfAHundredThousandCharacters) {
    constexpr std::size_t LENGTH = 100000;
    const std::string letters(LENGTH, 'x');
    const std::string blanks(LENGTH, ' ');
    std::string emptyRanks = "setboard ";
    while (emptyRanks.size() < LENGTH) emptyRanks += "8/";
    std::string manyTokens = "level";
    while (manyTokens.size() < LENGTH) manyTokens += " 1";
    const std::vector<LongLineCase> cases = {
        {letters, "Unknown command: " + letters + "\n", 0},
        {blanks, "Unknown command: " + blanks + "\n", 0},
        {"e2e4" + std::string(LENGTH - 4, ' '), "", 1},
        {"st " + std::string(LENGTH - 3, '9'), "", 0},
        {emptyRanks, "Bad FEN!\n", 0},
        {manyTokens, "", 0},
    };
    for (const LongLineCase& c : cases) {
        Session s({"new", "force", c.line, "protover 2"});
        EXPECT_EQ(s.run(), c.output + std::string(FEATURES)) << c.line.substr(0, 20);
        EXPECT_EQ(boardOf(s.loop).hply, c.hply) << c.line.substr(0, 20);
    }
}

// A line over the bound is no command, whatever it starts with: the rest of
// it is lost. What is kept of it is quoted.
TEST(HostileInput, ALineOverTheBoundIsAnUnknownCommand) {
    const std::string overTheBound(LONGEST_LINE + 1, ' ');
    const std::vector<LongLineCase> cases = {
        {"e2e4" + overTheBound, "Unknown command: e2e4" + std::string(36, ' ') + "...\n", 0},
        {"quit" + overTheBound, "Unknown command: quit" + std::string(36, ' ') + "...\n", 0},
        {std::string(LONGEST_LINE + 1, 'x'), "Unknown command: " + std::string(40, 'x') + "...\n", 0},
        {"e2e4" + std::string(LONGEST_LINE - 4, ' '), "", 1},
    };
    for (const LongLineCase& c : cases) {
        Session s({"new", "force", c.line, "protover 2"});
        EXPECT_EQ(s.run(), c.output + std::string(FEATURES)) << c.line.substr(0, 20);
        EXPECT_EQ(boardOf(s.loop).hply, c.hply) << c.line.substr(0, 20);
    }
}

// Random and malformed input: bytes of every value, very long lines, empty
// lines, lone separators, command words with broken arguments, move-like
// texts and broken positions. The searches stay shallow (depth 1 or 2, or a
// clock that allows only the first iteration) so that it stays quick.
class HostileLines {
public:
    explicit HostileLines(unsigned seed) : random(seed) {}

    std::string next() {
        switch (below(8)) {
            case 0: return harmless(bytes(below(60)));
            case 1: return separators();
            case 2: return command();
            case 3: return moveLike();
            case 4: return "setboard " + from("pnbrqkPNBRQK12345678/ wb-KQkqe3<=0", below(80));
            case 5: return below(40) == 0 ? harmless(bytes(100000)) : "";
            case 6: return from("abcdefgh12345678nbrqNQ \t", below(8));
            default: return harmless(bytes(4 + below(4)));
        }
    }

private:
    int below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    std::string from(std::string_view alphabet, int length) {
        std::string text;
        for (int i = 0; i < length; ++i) text += alphabet[below(static_cast<int>(alphabet.size()))];
        return text;
    }

    std::string bytes(int length) {
        std::string text;
        for (int i = 0; i < length; ++i) {
            const char c = static_cast<char>(below(256));
            text += c == '\n' ? '\0' : c;
        }
        return text;
    }

    std::string separators() { return from(" \t\r\f", below(6)); }

    // Words that could end the run or start a long search get a mark in front.
    static std::string harmless(std::string line) {
        for (std::string_view word : {"quit", "sd", "st", "time", "level"})
            if (line.starts_with(word)) return "#" + line;
        return line;
    }

    std::string command() {
        static constexpr std::string_view WORDS[] = {"xboard", "new",    "force", "white",  "black",    "level",
                                                     "st",     "sd",     "time",  "otim",   "go",       "hint",
                                                     "undo",   "remove", "post",  "nopost", "setboard", "protover"};
        // Nothing here gives a clock or a depth worth searching for.
        static constexpr std::string_view ARGUMENTS[] = {
            "",           "x",           "-",   "+",   "+-1",  "-+1", "99999999999", "-99999999999",
            "2147483648", "-2147483649", "1.5", "1e9", "0x1f", ":",   "5:",          ":30",
            "1:2:3",      "-1:30",       "\t",  "-1",  "0",    "\xff"};
        const std::string_view word = WORDS[below(std::size(WORDS))];
        std::string line(word);
        const int count = below(5);
        for (int i = 0; i < count; ++i) {
            line += from(" \t", 1 + below(2));
            line += (word == "sd" && below(2) == 0) ? std::string(1, static_cast<char>('1' + below(2)))
                                                    : std::string(ARGUMENTS[below(std::size(ARGUMENTS))]);
        }
        return line;
    }

    std::string moveLike() {
        std::string move = from("abcdefgh", 1) + from("12345678", 1) + from("abcdefgh", 1) + from("12345678", 1);
        return move + from("nbrqxQ 9", below(2));
    }

    std::mt19937 random;
};

bool isKnownReply(const std::string& line) {
    for (std::string_view start :
         {"Unknown command: ", "Illegal move: ", "move ", "Hint: ", "feature ", "1-0 {", "0-1 {", "1/2-1/2 {"})
        if (line.starts_with(start)) return true;
    return line == "Bad FEN!" || isThinkingLine(line);
}

TEST(HostileInput, RandomLinesNeitherCrashNorHang) {
    HostileLines source(20240617);
    std::vector<std::string> lines = {"force", "sd 1", "nopost"};
    for (int i = 0; i < 3000; ++i) lines.push_back(source.next());
    lines.push_back("protover 2");
    Session s(lines);
    const std::string out = s.run();
    EXPECT_TRUE(out.ends_with(FEATURES)) << "the loop still answers after the noise";
    for (const std::string& line : linesOf(out)) EXPECT_TRUE(isKnownReply(line)) << line.substr(0, 80);
    EXPECT_TRUE(boardOf(s.loop).isConsistent());
    EXPECT_EQ(boardOf(s.loop).ply, 0);
}

}  // namespace
}  // namespace kestrova
