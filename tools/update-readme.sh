#!/usr/bin/env bash
# Puts the user documentation of docs/help (the help document the core ships)
# into README.md, between its two markers, so both say the same.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
readme=$here/README.md
begin='<!-- user documentation: from docs/help, by tools/update-readme.sh -->'
end='<!-- end of user documentation -->'
tmp=$(mktemp)
{
    awk -v m="$begin" '{ print } $0 == m { exit }' "$readme"
    for part in options module estimate; do
        sed 's|](\([a-z_]*\.png\))|](docs/help/\1)|g' "$here/docs/help/$part.md"
        echo
    done
    awk -v m="$end" '$0 == m { on = 1 } on { print }' "$readme"
} > "$tmp"
mv "$tmp" "$readme"
