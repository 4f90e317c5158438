#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file of the tree names its licence in a one-line comment near its top:
#   // SPDX-License-Identifier: MIT       (C, C++, JavaScript)
#   # SPDX-License-Identifier: MIT        (CMake, shell, awk, make, desktop entry, lists)
#   /* ... */, <!-- ... -->, .\" ...      (CSS; HTML and XML; manual pages)
# after a #! line, an <?xml ...?> declaration or an <!doctype ...> where the file has one.
#
#   scripts/spdx.sh check   names every file that lacks the line (exit code 1 if one does)
#   scripts/spdx.sh add     gives the line to every file that lacks it
#
# The files are those git tracks, with the untracked ones it does not ignore (every file under
# the top but the build folders, outside a git checkout). A file of a kind this script does not
# know fails the check until its comment syntax is added below or it is listed as exempt.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case "$mode" in
  check|add) ;;
  *) echo "usage: scripts/spdx.sh check|add" >&2; exit 2 ;;
esac

identifier="SPDX-License-Identifier: MIT"

# Files that carry no such line: documents and the licence itself, formats without comments
# (JSON, Debian's changelog, control and copyright files, the source format), lintian's
# overrides (whose comments become the explanation lintian prints), pictures, and fuzz
# inputs, which must stay byte for byte as found. debian/copyright covers debian/.
exempt() {
  case "$1" in
    LICENSE|*.md|*.json|*.png) return 0 ;;
    debian/changelog|debian/control|debian/copyright|debian/source/*) return 0 ;;
    debian/*.lintian-overrides) return 0 ;;
    tests/fuzz/regressions/*) return 0 ;;
  esac
  return 1
}

# The comment that carries the line in a file of this kind, or nothing for an unknown kind.
comment_for() {
  case "$1" in
    *.c|*.cc|*.cpp|*.h|*.hpp|*.js|*.mjs|*.ts) echo "// $identifier" ;;
    *.css) echo "/* $identifier */" ;;
    *.html|*.xml|*.xml.in) echo "<!-- $identifier -->" ;;
    *.[1-8]) echo ".\\\" $identifier" ;;
    CMakeLists.txt|*/CMakeLists.txt|*.cmake|*.cmake.in|*/Doxyfile|*.sh|*.sh.in|*.awk|*.py|*.yml|*.yaml|*.toml) echo "# $identifier" ;;
    *.desktop|*.dict|.gitignore|*/.gitignore) echo "# $identifier" ;;
    .ci/*|debian/rules|debian/*.install|debian/*.docs|debian/*.examples|debian/not-installed|debian/tests/*) echo "# $identifier" ;;
    .clang-format|.editorconfig) echo "# $identifier" ;;
  esac
}

list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do [ -f "$file" ] && printf '%s\n' "$file"; done
  else
    find . -path ./.git -prune -o -path './build' -prune -o -path './build-*' -prune -o \
      -type f -print | sed 's|^\./||'
  fi
}

# The line counts where it stands within a file's first three lines.
names_licence() { head -n 3 -- "$1" | grep -q "SPDX-License-Identifier: [A-Za-z0-9]"; }

# The line goes first, or second after a line that must stay first.
add_line() {
  local file=$1 comment=$2 first
  first=$(head -n 1 -- "$file")
  local tmp
  tmp=$(mktemp "$file.XXXXXX")
  case "$first" in
    '#!'*|'<?xml'*|'<!doctype'*|'<!DOCTYPE'*)
      { printf '%s\n%s\n' "$first" "$comment"; tail -n +2 -- "$file"; } >"$tmp" ;;
    *)
      { printf '%s\n' "$comment"; cat -- "$file"; } >"$tmp" ;;
  esac
  chmod --reference="$file" "$tmp"
  mv -- "$tmp" "$file"
}

lacking=0
unknown=0
while IFS= read -r file; do
  exempt "$file" && continue
  names_licence "$file" && continue
  comment=$(comment_for "$file")
  if [ -z "$comment" ]; then
    echo "spdx: $file: a kind of file this script does not know; add its comment syntax or exempt it" >&2
    unknown=$((unknown + 1))
  elif [ "$mode" = add ]; then
    add_line "$file" "$comment"
    echo "spdx: added to $file"
  else
    echo "spdx: $file lacks \"$identifier\" in its first three lines" >&2
    lacking=$((lacking + 1))
  fi
done < <(list_files)

if [ "$lacking" -gt 0 ] || [ "$unknown" -gt 0 ]; then
  [ "$mode" = check ] && [ "$lacking" -gt 0 ] && echo "spdx: scripts/spdx.sh add gives them the line" >&2
  exit 1
fi
