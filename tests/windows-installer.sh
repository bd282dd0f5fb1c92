#!/usr/bin/env bash
# The Windows installers of two releases, the whole way a player meets them, under wine with the
# msiexec of each installer's word size, in a wine prefix of the test's own: the older installed
# silently (its files, the game played from them, the Start menu shortcut and the uninstall
# entry's fields), the newer over it (one entry, the newer files), the older refused, the newer
# again (still one entry, and a file the player deleted put back), uninstalled (nothing left of
# it: no file, shortcut or registry key), and uninstalled after the player deleted its folder by
# hand; then the x64 installer over the x86 one of the same version, which it replaces. CASE.in played gives CASE.out, with Windows' line ends.
#   tests/windows-installer.sh OLDER_DIST NEWER_DIST CASE
set -uo pipefail

repo=$(realpath "$(dirname "$0")/..")
. "$repo/tests/util.sh"
[ $# -eq 3 ] || {
  echo "usage: tests/windows-installer.sh OLDER_DIST NEWER_DIST CASE" >&2
  exit 2
}
older=$(realpath "$1")
newer=$(realpath "$2")
case=$3

export TICTACTOE_WINEPREFIX=$work/wine WINEPREFIX=$work/wine
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
wine_run() { "$repo/scripts/wine-run" "$@"; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
sed 's/$/\r/' "$case.out" >"$work/out.crlf"

# property MSI NAME: one of the installer's properties.
property() { msiinfo export "$1" Property | awk -F'\t' -v name="$2" '$1 == name { print $2 }' | tr -d '\r'; }
# query KEY: reg's listing of the key and all below it, empty where it is not there.
query() {
  local listing
  listing=$(wine_run "$windows/system32/reg.exe" query "$1" /s 2>/dev/null) && tr -d '\r' <<<"$listing"
}
# entries: the uninstall entries of the game, wherever this Windows keeps them, one a line.
entries() {
  local root
  for root in 'HKLM\Software' 'HKLM\Software\Wow6432Node' 'HKCU\Software'; do
    query "$root\\Microsoft\\Windows\\CurrentVersion\\Uninstall" | grep -i '\\Uninstall\\{' || true
  done | while read -r key; do
    query "$key" | grep -q "DisplayName *REG_SZ *tictactoe$" && echo "$key"
  done
}
# field ENTRY NAME: a value of an uninstall entry.
field() { query "$1" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p" | head -n 1; }
# install NAME MSI: msiexec /i, silent, as winget runs it, its log in $work/NAME.log; its status
# in $status.
install() {
  local started=$SECONDS
  wine_run "$msiexec" /i "$(windows_path "$2")" /qn /l*v "$(windows_path "$work/$1.log")" >/dev/null 2>&1
  status=$?
  echo "  $1: msiexec /i $(basename "$2") /qn, status $status, $((SECONDS - started)) s"
}
# expect_files MSI: the installed files are those of MSI, byte for byte.
expect_files() {
  rm -rf "$work/extracted" && mkdir "$work/extracted"
  (cd "$work/extracted" && msiextract "$1" >/dev/null) || fail "msiextract $1"
  for file in tictactoe.exe README.txt LICENSE.txt; do
    cmp -s "$(find "$work/extracted" -name "$file")" "$folder/$file" || fail "$folder/$file is not that of $(basename "$1")"
  done
}
# nothing_left: no file, shortcut, registry key or entry of the game in the prefix.
nothing_left() {
  local found
  [ -z "$(entries)" ] || fail "$1: an uninstall entry is left: $(entries)"
  [ -z "$(query 'HKCU\Software\tictactoe')" ] || fail "$1: HKCU\\Software\\tictactoe is left"
  wineserver -k && wineserver -w # the registry is written out as the server ends
  found=$(find "$WINEPREFIX/drive_c" -iname '*tictactoe*'; grep -i -H tictactoe "$WINEPREFIX"/*.reg)
  [ -z "$found" ] || fail "$1: left behind:"$'\n'"$found"
}

for arch in x86 x64; do
  old_msi=$(ls "$older"/tictactoe-*-windows-$arch.msi)
  new_msi=$(ls "$newer"/tictactoe-*-windows-$arch.msi)
  old_version=$(property "$old_msi" ProductVersion)
  new_version=$(property "$new_msi" ProductVersion)
  if [ "$arch" = x86 ] && ! wine_run --can-run-32-bit; then
    echo "skipped: the x86 installer, as this machine cannot start 32-bit programs"
    continue
  fi
  started=$SECONDS
  wine_run --prefix >/dev/null
  windows=$WINEPREFIX/drive_c/windows
  msiexec=$windows/system32/msiexec.exe
  [ "$arch" = x64 ] || msiexec=$windows/syswow64/msiexec.exe
  user=$(wine_run "$windows/system32/cmd.exe" /c echo %USERNAME% 2>/dev/null | tr -d '\r')
  folder=$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/tictactoe
  shortcut="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/tictactoe.lnk"
  echo "the $arch installers, $old_version and $new_version:"

  install "$old_version" "$old_msi"
  [ "$status" -eq 0 ] || fail "$arch $old_version did not install: status $status"$'\n'"$(tail -n 30 "$work/$old_version.log")"
  expect_files "$old_msi"
  timeout 60 "$repo/scripts/wine-run" "$folder/tictactoe.exe" <"$case.in" >"$work/played" 2>/dev/null
  cmp -s "$work/played" "$work/out.crlf" || fail "the installed $arch game does not play as it should"
  [ -f "$shortcut" ] || fail "no Start menu shortcut $shortcut"
  grep -a -q -i 'AppData\\Local\\Programs\\tictactoe\\tictactoe.exe' <(tr -d '\0' <"$shortcut") ||
    fail "the shortcut does not start the installed game: $(strings "$shortcut" | head -n 5)"
  entry=$(entries)
  [ "$(wc -l <<<"$entry")" -eq 1 ] || fail "$old_version installed, the uninstall entries are: $entry"
  product=$(property "$old_msi" ProductCode)
  [[ $entry == *"\\$product" ]] || fail "the uninstall entry $entry is not of the product $product"
  for expected in "DisplayName=tictactoe" "DisplayVersion=$old_version" "Publisher=The tictactoe developers" \
    "UninstallString=MsiExec.exe /X$product" "InstallLocation=C:\\users\\$user\\AppData\\Local\\Programs\\tictactoe\\"; do
    [ "$(field "$entry" "${expected%%=*}")" = "${expected#*=}" ] ||
      fail "the uninstall entry's ${expected%%=*} is '$(field "$entry" "${expected%%=*}")', not '${expected#*=}'"
  done
  size=$(field "$entry" Size)
  [ "${size:-0}" -gt 0 ] || size=$(($(field "$entry" EstimatedSize)))
  [ "$size" -gt 0 ] || fail "the uninstall entry gives no size"
  # Settings > Apps shows the icon that Windows Installer registers with the product.
  packed=$(query 'HKCU\Software\Microsoft\Installer\Products' | grep -o 'Products\\[0-9A-F]*$' | head -n 1)
  icon=$(query "HKCU\\Software\\Microsoft\\Installer\\$packed" | sed -n 's/^ *ProductIcon *REG_SZ *//p')
  [ -n "$icon" ] && [ -f "$WINEPREFIX/drive_c/$(sed 's/^C:\\//; s/\\/\//g' <<<"$icon")" ] ||
    fail "the product has no icon: '$icon'"
  echo "  the entry: $entry; $(query "$entry" | grep -E ' (DisplayName|DisplayVersion|Publisher|InstallLocation|UninstallString|Size|EstimatedSize) ' | sed 's/^ *//; s/  */ /g' | paste -sd';' | sed 's/;/; /g')"
  echo "  the icon: $icon; the shortcut: ${shortcut#"$WINEPREFIX/"}"

  install "$new_version" "$new_msi"
  [ "$status" -eq 0 ] || fail "$arch $new_version did not install over $old_version: status $status"
  entry=$(entries)
  [ "$(wc -l <<<"$entry")" -eq 1 ] && [ "$(field "$entry" DisplayVersion)" = "$new_version" ] ||
    fail "$new_version over $old_version leaves the entries: $entry"
  expect_files "$new_msi"

  # The older one is refused, silent or not, with the reason: 1603, which wine's exit status
  # gives modulo 256.
  install "$old_version-again" "$old_msi"
  [ "$status" -eq $((1603 % 256)) ] || fail "$old_version over $new_version: status $status, not 1603"
  [ "$(field "$(entries)" DisplayVersion)" = "$new_version" ] || fail "$old_version over $new_version changed the entry"
  expect_files "$new_msi"
  # Why, in the log: the newer product found; Windows shows the launch condition's message.
  grep -a -q "WIX_DOWNGRADE_DETECTED = $(property "$new_msi" ProductCode)" "$work/$old_version-again.log" ||
    fail "the log of the refusal does not name the newer product:"$'\n'"$(head -n 30 "$work/$old_version-again.log")"
  msiinfo export "$old_msi" LaunchCondition | grep -q "^NOT WIX_DOWNGRADE_DETECTED"$'\t'"A newer version of tictactoe is installed already" ||
    fail "the refusal has no message"

  # The same version again puts back what the player deleted, and adds no entry.
  rm "$folder/tictactoe.exe"
  install "$new_version-again" "$new_msi"
  [ "$status" -eq 0 ] && [ "$(entries | wc -l)" -eq 1 ] || fail "$new_version again: status $status, entries $(entries)"
  expect_files "$new_msi"

  started_uninstall=$SECONDS
  wine_run "$msiexec" /x "$(property "$new_msi" ProductCode)" /qn >/dev/null 2>&1 || fail "the $arch uninstall failed"
  echo "  uninstalled, msiexec /x, $((SECONDS - started_uninstall)) s"
  nothing_left "uninstalled"

  # Uninstalled after the player deleted its folder: the entry and the shortcut go all the same.
  install "$new_version-deleted" "$new_msi"
  rm -rf "$folder"
  wine_run "$msiexec" /x "$(windows_path "$new_msi")" /qn >/dev/null 2>&1 || fail "the uninstall of a deleted folder failed"
  nothing_left "uninstalled after its folder was deleted"
  echo "ok: the $arch installers, in $((SECONDS - started)) s"
done

# The other word size of the same version takes the place of the one installed: one entry.
if wine_run --can-run-32-bit; then
  install "$new_version-x86" "$newer/tictactoe-$new_version-windows-x86.msi"
  install "$new_version-x64" "$new_msi"
  entry=$(entries)
  [ "$(wc -l <<<"$entry")" -eq 1 ] && [[ $entry == *"\\$(property "$new_msi" ProductCode)" ]] ||
    fail "x64 $new_version over x86 $new_version leaves the entries: $entry"
  wine_run "$msiexec" /x "$(windows_path "$new_msi")" /qn >/dev/null 2>&1 || fail "the x64 uninstall failed"
  nothing_left "x64 over x86, uninstalled"
  echo "ok: the x64 installer takes the place of the x86 one of the same version"
fi
