// kestrova-perft "FEN" DEPTH [--divide]
// Counts the leaves of the legal move tree and prints the count, the time and
// the leaves per second; --divide prints the count under each root move.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "board/board.h"
#include "board/perft.h"
#include "board/notation.h"

using namespace kestrova;

int main(int argc, char** argv) {
    int depth = 0;
    const bool divide = argc == 4 && std::strcmp(argv[3], "--divide") == 0;
    if ((argc != 3 && !divide) || std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), depth).ec != std::errc() ||
        depth < 1 || depth >= MAX_PLY) {
        std::fprintf(stderr, "usage: kestrova-perft \"FEN\" DEPTH [--divide]   (1 <= DEPTH < %d)\n", MAX_PLY);
        return 2;
    }
    static HistoryTable history{};
    auto board = std::make_unique<Board>(history);
    if (!board->setBoard(argv[1])) {
        std::fprintf(stderr, "kestrova-perft: cannot use the position \"%s\"\n", argv[1]);
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    std::int64_t leaves = 0;
    if (divide) {
        leaves = perftDivided(*board, depth, [](const Move& move, std::int64_t count) {
            std::printf("%s %lld\n", toText(move).c_str(), static_cast<long long>(count));
        });
    } else {
        leaves = perft(*board, depth);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("leaves %lld  time %.3f s  %.0f leaves/s\n", static_cast<long long>(leaves), seconds,
                seconds > 0 ? leaves / seconds : 0.0);
    return 0;
}
