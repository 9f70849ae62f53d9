#include "driver/uci_position.h"

#include <string>

#include "driver/command_text.h"

namespace kestrova {

namespace {

bool isPieceLetter(char c) { return std::string_view("pnbrqkPNBRQK").find(c) != std::string_view::npos; }

// Eight ranks of eight squares each, written with piece letters and the
// digits 1 to 8. The engine's own reader is more forgiving, as xboard's
// controllers need; a UCI controller sends exact text, and anything else is
// far likelier a mistake than a position.
bool isPlacement(std::string_view text) {
    int ranks = 1, squares = 0;
    for (const char c : text) {
        if (c == '/') {
            if (squares != 8) return false;
            ++ranks;
            squares = 0;
        } else if (c >= '1' && c <= '8') {
            squares += c - '0';
        } else if (isPieceLetter(c)) {
            ++squares;
        } else {
            return false;
        }
        if (squares > 8) return false;
    }
    return ranks == 8 && squares == 8;
}

// Standard chess writes the rights KQkq; Chess960 also by the castling
// rooks' files, A-H for white and a-h for black.
bool isCastlingField(std::string_view text, std::string_view letters) {
    if (text == "-") return true;
    if (text.empty() || text.size() > 4) return false;
    for (const char c : text)
        if (letters.find(c) == std::string_view::npos) return false;
    return true;
}

constexpr std::string_view STANDARD_CASTLING_LETTERS = "KQkq";
constexpr std::string_view CHESS960_CASTLING_LETTERS = "KQkqABCDEFGHabcdefgh";

std::string castlingFieldProblem(std::string_view text, CastlingText castling) {
    if (castling == CastlingText::KING_TAKES_ROOK) {
        if (isCastlingField(text, CHESS960_CASTLING_LETTERS)) return {};
    } else {
        if (isCastlingField(text, STANDARD_CASTLING_LETTERS)) return {};
        if (isCastlingField(text, CHESS960_CASTLING_LETTERS))
            return "the castling field " + quoted(text) + " names rooks by their files, which needs UCI_Chess960";
    }
    return "the castling field " + quoted(text) + " is wrong";
}

bool isEnPassantField(std::string_view text) {
    return text == "-" || (text.size() == 2 && text[0] >= 'a' && text[0] <= 'h' && (text[1] == '3' || text[1] == '6'));
}

bool isCount(std::string_view text) {
    return !text.empty() && text.size() <= 6 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The fields of a Forsyth-Edwards text: placement and side to move, then
// optionally castling, en passant, and the two move counts. The reason when
// the fields are not right, empty when they are.
std::string checkFenFields(const std::string_view (&fields)[6], int count, CastlingText castling) {
    if (count < 2) return "the position needs at least the placement and the side to move";
    if (!isPlacement(fields[0])) return "the placement " + quoted(fields[0]) + " is not eight ranks of eight squares";
    if (fields[1] != "w" && fields[1] != "b") return "the side to move must be w or b";
    if (count > 2) {
        std::string problem = castlingFieldProblem(fields[2], castling);
        if (!problem.empty()) return problem;
    }
    if (count > 3 && !isEnPassantField(fields[3])) return "the en-passant field " + quoted(fields[3]) + " is wrong";
    for (int i = 4; i < count; ++i)
        if (!isCount(fields[i])) return "the move count " + quoted(fields[i]) + " is not a number";
    return {};
}

// Reads the text's fields up to "moves" or the end and sets the board up. A
// Chess960 position has its castling field read again with its rooks' files.
std::string setUpFen(Engine& engine, Words& words, bool& movesFollow, CastlingText castling) {
    std::string_view fields[6];
    int count = 0;
    std::string_view word;
    movesFollow = false;
    while (words.next(word)) {
        if (word == "moves") {
            movesFollow = true;
            break;
        }
        if (count == 6) return "the position has more than six fields";
        fields[count++] = word;
    }
    std::string reason = checkFenFields(fields, count, castling);
    if (!reason.empty()) return reason;
    std::string text(fields[0]);
    for (int i = 1; i < count; ++i) (text += ' ') += fields[i];
    if (!engine.setPosition(text)) return "the engine cannot play the position " + quoted(text);
    if (castling == CastlingText::KING_TAKES_ROOK) return engine.setChess960Castling(count > 2 ? fields[2] : "-");
    return {};
}

// A move must be named exactly as the engine would write it: a promotion
// with its piece letter, anything else without one, castling in the form
// of the variant played.
std::string playMoves(Engine& engine, Words& words, CastlingText castling) {
    std::string_view word;
    // The men of each side after the move before the last are what the
    // evaluation compares against, as the xboard side counts them after the
    // engine's own last move.
    bool baselineDue = false;
    while (words.next(word)) {
        if (baselineDue) engine.noteMenBaseline();
        if (engine.historyFull()) return "more moves than the engine keeps a history for";
        if (engine.playMove(word, true, castling) != MovePlayed::PLAYED)
            return "the move " + quoted(word) + " is not legal here";
        baselineDue = true;
    }
    return {};
}

}  // namespace

PositionSetup setUpPosition(Engine& engine, std::string_view arguments, CastlingText castling) {
    PositionSetup setup;
    Words words(arguments);
    std::string_view word;
    bool movesFollow = false;
    if (!words.next(word)) {
        setup.refusal = "position needs startpos or fen";
    } else if (word == "startpos") {
        engine.newGame();
        setup.fromInitialPosition = true;
        if (words.next(word)) {
            movesFollow = word == "moves";
            if (!movesFollow) setup.refusal = "after startpos only moves may follow, not " + quoted(word);
        }
    } else if (word == "fen") {
        setup.refusal = setUpFen(engine, words, movesFollow, castling);
    } else {
        setup.refusal = "position needs startpos or fen, not " + quoted(word);
    }
    if (setup.refusal.empty() && movesFollow) setup.refusal = playMoves(engine, words, castling);
    return setup;
}

}  // namespace kestrova
