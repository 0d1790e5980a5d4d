# Bash completion for quorble: its commands, each command's options, the file
# kinds --as takes, folders after -d and files everywhere else.

_quorble()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W 'decode tokenise convert compile --help --version' -- "$cur")
        return
    fi

    local options
    case ${COMP_WORDS[1]} in
        decode) options='-o -d --as --no-tidy --short --help' ;;
        tokenise) options='-o -d --help' ;;
        convert) options='-o -d --as --help' ;;
        compile) options='-o -d --as --reference --fresh --verbose --help' ;;
        *) return ;;
    esac
    case $prev in
        --as)
            local kinds='T eT O eO'
            [[ ${COMP_WORDS[1]} == compile ]] && kinds='O eO'
            mapfile -t COMPREPLY < <(compgen -W "$kinds" -- "$cur")
            return
            ;;
        -d | --reference)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return
            ;;
    esac
    # After "--" every word is a file.
    local word options_ended=0
    for word in "${COMP_WORDS[@]:2:COMP_CWORD - 2}"; do
        [[ $word == -- ]] && options_ended=1
    done
    if [[ $cur == -* && $options_ended == 0 ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    else
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}
complete -F _quorble quorble
