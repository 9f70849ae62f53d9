#!/usr/bin/env bash
# tools/ci/windows_tests.sh
# The Windows program, cross-built with mingw-w64 and warnings as errors
# (build/windows-test), run under wine in a prefix of its own with no display:
# it may need no DLL but those every Windows has; the unit tests; the bench
# signature; a UCI and an xboard session that must answer as the Linux build
# in build/release does; the command-line test; and two games inside xboard.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
export WINEPREFIX="$PWD/build/wine-prefix" WINEDEBUG=-all

tree=build/windows-test
cmake -S . -B "$tree" --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release -DKESTROVA_WERROR=ON
cmake --build "$tree" -j "$jobs"
engine=$tree/kestrova.exe

dlls=$(x86_64-w64-mingw32-objdump -p "$engine" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')
if [[ $dlls != "KERNEL32.dll msvcrt.dll " ]]; then
    echo "windows_tests.sh: $engine needs $dlls, not only KERNEL32.dll and msvcrt.dll" >&2
    exit 1
fi
(cd "$tree" && ctest --output-on-failure)
tools/ci/check_bench.sh wine "$engine"
tools/compare_sessions.py build/release/kestrova "wine $engine"

# The command-line test (arguments, exit statuses, "quit" during a search with
# the input still open), its CR LF line ends made LF for the test's patterns.
# Standard error is passed on once the program has ended, so that the test
# reads all of it.
lf_launcher="$PWD/$tree/kestrova-lf-under-wine"
cat >"$lf_launcher" <<LAUNCHER
#!/bin/bash
set -o pipefail
errors=\$(mktemp)
wine "$PWD/$engine" "\$@" 2>"\$errors" | tr -d '\r'
status=\$?
tr -d '\r' <"\$errors" >&2
rm -f "\$errors"
exit \$status
LAUNCHER
chmod +x "$lf_launcher"
bash tests/command_line_test.sh "$lf_launcher"

# Two games inside xboard against Fairy-Max, the Windows program under wine as
# xboard's engine: its moves, clock and SIGINTs as a Windows user's interface
# would see them.
wine_launcher="$PWD/$tree/kestrova-under-wine"
printf '#!/bin/sh\nexec wine "%s"\n' "$PWD/$engine" >"$wine_launcher"
chmod +x "$wine_launcher"
python3 tools/match.py -n 2 -m 40 -t 0:20 -o "$tree/xboard_games" "$wine_launcher" fairymax
