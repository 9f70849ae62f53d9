#!/usr/bin/env bash
# tools/ci/release_archives.sh
# make dist, then each archive must hold exactly its folder with the program,
# the user's README.txt, the licence and the manual (the page for Linux, its
# text for Windows), and the program unpacked from it must run.
set -euo pipefail
cd "$(dirname "$0")/../.."
make dist JOBS="${JOBS:-$(nproc)}"

version=$(build/release/kestrova --version)
version=${version#Kestrova }
linux=kestrova-$version-linux-x86_64
windows=kestrova-$version-windows-x86_64

check_archive() {
    local archive=$1 expected=$2 listed
    listed=$(python3 -c 'import sys, tarfile, zipfile
name = sys.argv[1]
names = zipfile.ZipFile(name).namelist() if name.endswith(".zip") else tarfile.open(name).getnames()
print(" ".join(sorted(n.rstrip("/") for n in names)))' "$archive")
    if [[ $listed != "$expected" ]]; then
        echo "release_archives.sh: $archive holds $listed, not $expected" >&2
        exit 1
    fi
}
check_archive "build/dist/$linux.tar.gz" "$linux $linux/LICENSE $linux/README.txt $linux/kestrova $linux/kestrova.6"
check_archive "build/dist/$windows.zip" \
    "$windows $windows/LICENSE $windows/MANUAL.txt $windows/README.txt $windows/kestrova.exe"

unpacked=build/dist/unpacked
rm -rf "$unpacked" && mkdir -p "$unpacked"
tar -xzf "build/dist/$linux.tar.gz" -C "$unpacked"
python3 -m zipfile -e "build/dist/$windows.zip" "$unpacked"

# The user's README, not the developer's: it names the archive's own manual
# and says nothing of building the program.
check_readme() {
    local readme=$1 manual=$2
    if ! grep -q "$manual" "$readme" || grep -q "make test" "$readme"; then
        echo "release_archives.sh: $readme is not the user's README naming $manual" >&2
        exit 1
    fi
}
check_readme "$unpacked/$linux/README.txt" kestrova.6
check_readme "$unpacked/$windows/README.txt" MANUAL.txt

export WINEPREFIX="$PWD/build/wine-prefix" WINEDEBUG=-all
for program in "$unpacked/$linux/kestrova" "wine $unpacked/$windows/kestrova.exe"; do
    if [[ $($program --version | tr -d '\r') != "Kestrova $version" ]]; then
        echo "release_archives.sh: $program from the archive does not run as Kestrova $version" >&2
        exit 1
    fi
done
