#!/usr/bin/env bash
# Installs the build into a fresh folder, as `make install DESTDIR=...` would,
# and checks what a user of the installed command gets: the manual pages,
# the script language's among them, and its example scripts are there and
# the pages render without a warning, quorble(1) names every command, option and file
# kind that `quorble --help` names and every exit status, and the completion
# is where bash looks for it.
# install_test.sh BUILD_DIR
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
for file in bin/quorble share/man/man1/quorble.1 share/bash-completion/completions/quorble; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
if [ -f "$prefix/bin/quorble-decoder" ]; then
    [ -f "$prefix/share/man/man1/quorble-decoder.1" ] || fail "quorble-decoder.1 is not installed"
fi

[ -f "$prefix/share/man/man5/quorble-script.5" ] || fail "quorble-script.5 is not installed"
[ -f "$prefix/share/doc/quorble/examples/O.WALKER.txt" ] || fail "the example scripts are not installed"
for page in "$prefix"/share/man/man1/*.1 "$prefix"/share/man/man5/*.5; do
    # Wide lines, so that no option is hyphenated across two of them.
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$(basename "$page") renders with warnings: $warnings"
done

text=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$prefix/share/man/man1/quorble.1" 2>/dev/null)
help=$("$prefix/bin/quorble" --help)
commands=$(grep -oE '^  quorble [a-z]+' <<<"$help" | awk '{print $2}')
options=$(grep -oE '(^|[][ (|])--?[a-z][a-z-]*' <<<"$help" | tr -d '][ (|' | sort -u)
kinds=$(grep -oE -- '--as [A-Za-z]+(\|[A-Za-z]+)+' <<<"$help" | head -1 | cut -d' ' -f2 | tr '|' ' ')
[ -n "$commands" ] && [ -n "$options" ] && [ -n "$kinds" ] || fail "cannot read commands, options and kinds from --help"
for word in $commands $options; do
    grep -qE -- "(^|[^a-z-])$word([^a-z-]|$)" <<<"$text" || fail "quorble.1 does not name $word"
done
for kind in $kinds; do
    grep -qF -- "$kind.NAME" <<<"$text" || fail "quorble.1 does not name the kind $kind"
done
for status in 0 1 2; do
    sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$text" | grep -qE "^ +$status\$" || fail "quorble.1 does not give exit status $status"
done
grep -q '^EXAMPLES' <<<"$text" || fail "quorble.1 has no examples"

if ((failures > 0)); then
    echo "$failures install checks failed"
    exit 1
fi
echo "install checks passed"
