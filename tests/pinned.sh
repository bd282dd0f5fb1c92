#!/usr/bin/env bash
# Runs a check that holds only with the versions of its tool that the project pins: where the
# tool is another version, the check says so and is skipped (status 77), unless REQUIRED is ON.
#   pinned.sh TOOL REQUIRED COMMAND...
set -uo pipefail

tool=$1
required=$2
shift 2
case $tool in
  # The major versions that .clang-format was written for, as its first line says: FIRST to LAST.
  clang-format) pinned=$(sed -n '1s/.*clang-format \([0-9]*\) to \([0-9]*\).*/\1 \2/p' "$(dirname "$0")/../.clang-format") ;;
  *) echo "pinned.sh: no pinned version known for $tool" && exit 2 ;;
esac
read -r first last <<<"$pinned"
version=$("$1" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ -z "$version" ] || [ "$version" -lt "$first" ] || [ "$version" -gt "$last" ]; then
  echo "$tool is version ${version:-unknown}, and this check is for versions $first to $last"
  case $required in ON | TRUE | YES | 1) exit 1 ;; esac
  echo "skipped"
  exit 77
fi
exec "$@"
