# Bash completion of velimo: the commands and each command's options, read from the program's
# own help so that they never drift from it.
_velimo()
{
    local cur=${COMP_WORDS[COMP_CWORD]} word command= i
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
            --seat|--dsn) ((i++)) ;;
            --*) ;;
            *) command=$word; break ;;
        esac
    done
    case ${COMP_WORDS[COMP_CWORD-1]} in
        --seat) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --out) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --role) COMPREPLY=($(compgen -W 'desk jobs' -- "$cur")); return ;;
        --to)
            # The backup's folder; elsewhere --to is a date.
            if [[ $command == backup ]]; then
                COMPREPLY=($(compgen -d -- "$cur"))
                return
            fi ;;
    esac
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--seat --dsn --help' -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$("${COMP_WORDS[0]}" --help 2>/dev/null |
                sed -n '/^  [a-z]/s/^  \([a-z]*\).*/\1/p')" -- "$cur"))
        fi
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$("${COMP_WORDS[0]}" "$command" --help 2>/dev/null |
            grep -o -- '--[a-z][a-z0-9-]*' | sort -u) --help" -- "$cur"))
    elif [[ $command == config && ${COMP_WORDS[COMP_CWORD-1]} == config ]]; then
        COMPREPLY=($(compgen -W 'show check' -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -F _velimo velimo
