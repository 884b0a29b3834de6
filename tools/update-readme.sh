#!/usr/bin/env bash
# Puts the user documentation of docs/help (the help document the core ships)
# into README.md, between its two markers, so both say the same. The parts and
# their order are the build's (RSDP_HELP_PARTS in package/CMakeLists.txt);
# links to pictures and pages beside the help document get their docs/help/ path.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
readme=$here/README.md
begin='<!-- user documentation: from docs/help, by tools/update-readme.sh -->'
end='<!-- end of user documentation -->'
parts=$(sed -n 's/^set(RSDP_HELP_PARTS \(.*\))$/\1/p' "$here/package/CMakeLists.txt")
if [ -z "$parts" ]; then
    echo "update-readme.sh: no RSDP_HELP_PARTS in package/CMakeLists.txt" >&2
    exit 1
fi
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
{
    awk -v m="$begin" '{ print } $0 == m { exit }' "$readme"
    for part in $parts; do
        sed -E 's#\]\(([a-z_]+\.(png|md))\)#](docs/help/\1)#g' "$here/docs/help/$part"
        echo
    done
    awk -v m="$end" '$0 == m { on = 1 } on { print }' "$readme"
} > "$tmp"
cat "$tmp" > "$readme"
