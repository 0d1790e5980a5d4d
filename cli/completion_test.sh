#!/usr/bin/env bash
# Runs the completion function as bash does, with COMP_WORDS and COMP_CWORD
# set, in a folder of a few files, and checks the words it offers.
# completion_test.sh COMPLETION_SCRIPT
set -u
source "$1"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir disk out
touch -- O.GAME T.GAME 'eO.TWO WORDS' notes.txt -p

failures=0
# expect "WORD|WORD..." WORDS...: completes the last of WORDS.
expect()
{
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _quorble
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd'|')
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$*' offered '$got', not '$expected'"
        failures=$((failures + 1))
    fi
}

expect '--help|--version|compile|convert|decode|tokenise' quorble ''
expect 'decode' quorble de
expect 'compile|convert' quorble co
expect '--as|--help|--no-tidy|--short' quorble decode O.GAME --
expect '--help|-d|-o' quorble tokenise -
expect '--as|--help|-d|-o' quorble convert -
expect 'O|T|eO|eT' quorble decode --as ''
expect 'eO|eT' quorble convert --as e
expect 'O|eO' quorble compile O.GAME.txt --as ''
expect '--as|--fresh|--help|--reference|--verbose|-d|-o' quorble compile -
expect 'disk|out' quorble decode O.GAME -d ''
expect 'O.GAME' quorble decode O
expect 'eO.TWO WORDS' quorble convert -d out e
expect 'notes.txt' quorble tokenise n
expect '-p' quorble decode -- -
expect '' quorble frobnicate ''

if ((failures > 0)); then
    echo "$failures completion checks failed"
    exit 1
fi
echo "completion checks passed"
