/*
 * Maps the engine's verdict on the position to a fixed result line, where an empty line stands for
 * a game still going on.
 */
#include "driver/xboard_result.h"

#include <ostream>
#include <string_view>

namespace kestrova {

namespace {

std::string_view resultLine(GameEnd end) {
    switch (end) {
        case GameEnd::NONE: break;
        case GameEnd::WHITE_MATED: return "0-1 {White mated}\n";
        case GameEnd::BLACK_MATED: return "1-0 {Black mated}\n";
        case GameEnd::STALEMATE: return "1/2-1/2 {Stalemate}\n";
        case GameEnd::REPETITION: return "1/2-1/2 {Draw by repetition}\n";
        case GameEnd::FIFTY_MOVES: return "1/2-1/2 {Draw by fifty move rule}\n";
        case GameEnd::INSUFFICIENT_MATERIAL: return "1/2-1/2 {Draw insufficient material}\n";
    }
    // Reached through NONE, whose break leaves the switch.
    return {};
}

}  // namespace

bool checkGameEnd(Engine& engine, std::ostream& out) {
    const std::string_view line = resultLine(engine.gameEnd());
    // An empty line writes no characters, but the flush still pushes out whatever was buffered
    // before.
    out << line << std::flush;
    return !line.empty();
}

}  // namespace kestrova
