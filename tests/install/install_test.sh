#!/usr/bin/env bash
# cmake --install of the build tree BUILD into a fresh prefix: the program
# and its manual page land where they belong, the installed program answers
# --version, and man renders the page without a warning.
set -euo pipefail
BUILD=$1
PREFIX=$(mktemp -d /tmp/dov-install.XXXXXX)
trap 'rm -rf "$PREFIX"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
[ -x "$PREFIX/bin/dov" ] || fail "no $PREFIX/bin/dov"
page="$PREFIX/share/man/man1/dov.1"
[ -f "$page" ] || fail "no $page"
installed=$(find "$PREFIX" -type f | sed "s|^$PREFIX/||" | sort | tr '\n' ' ')
[ "$installed" = "bin/dov share/man/man1/dov.1 " ] || fail "installed files: $installed"

version=$("$PREFIX/bin/dov" --version </dev/null)
case "$version" in
  "dov "[0-9]*.[0-9]*.[0-9]*" (built "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]")") ;;
  *) fail "--version says: $version" ;;
esac
number=$(cut -d' ' -f2 <<<"$version")
grep -qF "\"dov $number\"" "$page" || fail "the page's title line does not name version $number"
grep -q '@' "$page" && fail "a placeholder left in the page: $(grep '@' "$page")"

# man's own warnings (-ww to groff) and groff's: none.
warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man failed: $warnings"
[ -z "$warnings" ] || fail "man warns: $warnings"
text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS CONFIGURATION ENVIRONMENT "EXIT STATUS" FILES; do
  grep -q "^$section" <<<"$text" || fail "the page has no section $section"
done
for key in MYHOST MYUSER MYPASSWORD MYPORT MYSOCKET MYTLS MYTLSCA MYTLSCERT MYTLSKEY MYSERVERKEY \
           VERIFY_IDENTITY USERPRIV COLORNORMAL COLORERRORHI MYSQL_UNIX_PORT /etc/dov \
           PgUp Ctrl-S Shift-Tab F5 F8 Alt-C Alt-V "smaller than 80 columns"; do
  grep -q -- "$key" <<<"$text" || fail "the page does not name $key"
done
echo "installed: $installed"
