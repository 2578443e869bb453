# bash completion for aseviewer, aseinfo and aseconvert: installed once under
# each program's name, so that bash-completion loads it for whichever is typed
# first. The options are those of each program's --help (a test holds them
# together).

# Model files (.ase, .asc, .ask in any letter case) and folders.
_aseviewer_models() {
    local IFS=$'\n'
    COMPREPLY+=($(compgen -f -X '!*.[aA][sS][eEcCkK]' -- "$1") $(compgen -d -- "$1"))
}

# The word being completed and the option before it; `--mode=tex` is split
# by bash at the `=`, and the option is the word before it.
_aseviewer_words() {
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    if [ "$cur" = "=" ]; then
        cur=
    elif [ "$prev" = "=" ] && [ "$COMP_CWORD" -gt 1 ]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi
    # After `--`, every word is a file.
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [ "${COMP_WORDS[i]}" = "--" ]; then prev=--; return; fi
    done
}

_aseviewer() {
    local cur prev
    _aseviewer_words
    COMPREPLY=()
    case $prev in
        --mode) COMPREPLY=($(compgen -W 'textured wireframe plain' -- "$cur")); return ;;
        --normals) COMPREPLY=($(compgen -W 'file groups' -- "$cur")); return ;;
        --smoothing) COMPREPLY=($(compgen -W 'zero-is-group zero-is-flat' -- "$cur")); return ;;
        --lights) COMPREPLY=($(compgen -W 'camera scene' -- "$cur")); return ;;
        --background) COMPREPLY=($(compgen -W 'file' -- "$cur")); return ;;
        --lod) COMPREPLY=($(compgen -W 'off auto' -- "$cur")); return ;;
        --size) COMPREPLY=($(compgen -W '640x480 800x600 1024x768 1280x720 1920x1080 256x256' -- "$cur")); return ;;
        --textures) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --output)
            local IFS=$'\n'
            COMPREPLY=($(compgen -f -X '!*.png' -- "$cur") $(compgen -d -S / -- "$cur"))
            return ;;
        --angle|--object|--elevation|--frame|--frames|--camera|--uv-channel) return ;;
    esac
    if [ "$prev" != "--" ] && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--mode -r --recursive --unlit --size --no-fit --output --status --watch
            --angle --object --elevation --textures --frame --frames --camera --normals --uv-channel
            --collision --smoothing --lights --background --lod --help -h --version' -- "$cur"))
        return
    fi
    _aseviewer_models "$cur"
}

_aseinfo() {
    local cur prev
    _aseviewer_words
    COMPREPLY=()
    case $prev in
        --textures) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    esac
    if [ "$prev" != "--" ] && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-r --strict --brief --json --textures --help --version --' -- "$cur"))
        return
    fi
    _aseviewer_models "$cur"
}

_aseconvert() {
    local cur prev
    _aseviewer_words
    COMPREPLY=()
    case $prev in
        -o|--textures) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --format) COMPREPLY=($(compgen -W 'glb gltf' -- "$cur")); return ;;
        --smoothing) COMPREPLY=($(compgen -W 'zero-is-group zero-is-flat' -- "$cur")); return ;;
        --normals) COMPREPLY=($(compgen -W 'file groups' -- "$cur")); return ;;
        -j) COMPREPLY=($(compgen -W "$(seq 1 "$(nproc 2>/dev/null || echo 1)")" -- "$cur")); return ;;
    esac
    if [ "$prev" != "--" ] && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-o -r -j --format --textures --collision --smoothing --normals
            --help -h --version --' -- "$cur"))
        return
    fi
    _aseviewer_models "$cur"
    # IN.ase OUT.glb: the output beside the models.
    local IFS=$'\n'
    COMPREPLY+=($(compgen -f -X '!*.glb' -- "$cur") $(compgen -f -X '!*.gltf' -- "$cur"))
}

complete -o filenames -F _aseviewer aseviewer
complete -o filenames -F _aseinfo aseinfo
complete -o filenames -F _aseconvert aseconvert
