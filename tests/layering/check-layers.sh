#!/usr/bin/env bash
# Checks that the folders of src/ depend one way, as the Layout table of README.md lays them out.
#
#   check-layers.sh [README.md] [src-folder]      (defaults: the project's own, from this file)
#
# The plan is the rows of the table under the "Layout" heading whose first cell is a single
# folder `src/<name>/`, top to bottom; other rows (resources/, tests/, ...) are not part of it.
# Every row is a level of its own. A file in src/<name>/ (at any depth) may include headers of
# its own folder and of folders listed below it, never of one listed above. Files directly in
# src/ (main.cpp) stand above every folder.
#
# Only `#include "..."` lines count (spaces allowed around the '#'); the folder is the first
# part of the written path, or of the path it leads to when it climbs with "../". Includes
# whose first part is not a folder of src/ (<...> headers, bare names such as mmd's own
# "converter.h") say nothing about layers and are skipped.
#
# Also a problem: a folder of src/ holding source files that the table does not place (a new
# folder must get its row), a table row naming a folder that does not exist, and a folder
# named twice. Includes from or into an unplaced folder are not judged until it has its place.
#
# Prints a one-line summary of the plan, then one line per problem, e.g.
#   src/settings/preferences.cpp:5: settings includes app/menubar1.h (app is above settings)
# Exit status: 0 when the tree keeps the plan, 1 when it does not, 2 when there is no plan to
# check against (no README, no Layout section, no src/<name>/ row) or no src folder.
#
# Needs bash 4 and grep only, so it runs on a minimal Debian.
set -uo pipefail
shopt -s nullglob globstar

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
readme=${1:-$root/README.md}
src=${2:-$root/src}
src=${src%/}

die() {
    echo "check-layers: $*" >&2
    exit 2
}

[ -f "$readme" ] || die "no README at $readme"
[ -d "$src" ] || die "no source folder at $src"

# Paths are shown as the source folder's own name followed by the path inside it (src/app/x.h),
# wherever the tree lives.
shown=$(basename "$src")

source_exts=(h hh hpp hxx c cc cpp cxx ipp inl tpp)

# --- The plan ------------------------------------------------------------------------------

plan=()                # folder names, top first
declare -A level=()    # folder name -> row index (0 = top)
problems=()

in_layout=0
in_fence=0
row_re='^[[:space:]]*\|([^|]*)\|'
folder_re='^src/([A-Za-z0-9_][A-Za-z0-9_.-]*)/?$'
while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    if [[ $line =~ ^[[:space:]]*(\`\`\`|~~~) ]]; then
        in_fence=$((1 - in_fence))
        continue
    fi
    ((in_fence)) && continue
    if [[ $line =~ ^#{1,6}[[:space:]] ]]; then
        # The plan is the Layout section only; the next heading ends it.
        if [[ $line =~ ^#{1,6}[[:space:]]+Layout[[:space:]#]*$ ]]; then
            in_layout=1
        else
            ((in_layout)) && break
        fi
        continue
    fi
    ((in_layout)) || continue
    [[ $line =~ $row_re ]] || continue
    cell=${BASH_REMATCH[1]}
    cell=${cell#"${cell%%[![:space:]]*}"}
    cell=${cell%"${cell##*[![:space:]]}"}
    if [[ $cell == \`*\` ]]; then
        cell=${cell#\`}
        cell=${cell%\`}
    fi
    [[ $cell =~ $folder_re ]] || continue
    name=${BASH_REMATCH[1]}
    if [[ -n ${level[$name]+set} ]]; then
        problems+=("$readme: the Layout table names src/$name/ twice")
        continue
    fi
    level[$name]=${#plan[@]}
    plan+=("$name")
done <"$readme"

((${#plan[@]} > 0)) || die "$readme has no Layout table with src/<name>/ rows"

summary="plan from $(basename "$readme"), top to bottom:"
for name in "${plan[@]}"; do
    summary+=" $name >"
done
echo "${summary% >} (${#plan[@]} folders)"

# --- The folders that are there --------------------------------------------------------------

declare -A present=() # folder name -> 1 for every folder of src/, with sources or not
for dir in "$src"/*/; do
    name=${dir%/}
    name=${name##*/}
    present[$name]=1
    files=()
    for ext in "${source_exts[@]}"; do
        files+=("$dir"**/*."$ext")
    done
    if ((${#files[@]} > 0)) && [[ -z ${level[$name]+set} ]]; then
        problems+=("$shown/$name/: has source files but no row in the Layout table of $(basename "$readme")")
    fi
done
for name in "${plan[@]}"; do
    [[ -n ${present[$name]+set} ]] \
        || problems+=("$readme: the Layout table names src/$name/, which does not exist")
done

# --- The includes ------------------------------------------------------------------------------

# Prints the folder of src/ that `path` (written in a file of folder `from_dir`, relative to
# src/) lands in when it climbs with "..", or nothing when it leaves src/ or lands directly in it.
climbed_folder() {
    local from_dir=$1 path=$2 part
    local -a parts=()
    [ -n "$from_dir" ] && IFS=/ read -r -a parts <<<"$from_dir"
    local -a written
    IFS=/ read -r -a written <<<"$path"
    for part in "${written[@]}"; do
        case $part in
            "" | .) ;;
            ..)
                ((${#parts[@]} > 0)) || return 0
                unset 'parts[${#parts[@]}-1]'
                ;;
            *) parts+=("$part") ;;
        esac
    done
    ((${#parts[@]} > 1)) && echo "${parts[0]}"
}

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
for file in "$src"/**/*; do
    [ -f "$file" ] || continue
    case ${file##*.} in
        h | hh | hpp | hxx | c | cc | cpp | cxx | ipp | inl | tpp) ;;
        *) continue ;;
    esac
    rel=${file#"$src"/}
    [[ $rel == */* ]] || continue # directly in src/: above every folder
    from=${rel%%/*}
    [[ -n ${level[$from]+set} ]] || continue # unplaced: reported above
    lineno=0
    while IFS= read -r line || [ -n "$line" ]; do
        lineno=$((lineno + 1))
        [[ $line =~ $include_re ]] || continue
        path=${BASH_REMATCH[1]}
        if [[ $path == */* && $path != ./* && $path != ../* && $path != */../* ]]; then
            to=${path%%/*}
        else
            to=$(climbed_folder "$(dirname "$rel")" "$path")
        fi
        [ -n "$to" ] || continue
        [[ -n ${present[$to]+set} || -n ${level[$to]+set} ]] || continue # not a folder of src/
        [[ -n ${level[$to]+set} ]] || continue # unplaced: reported above
        if ((level[$to] < level[$from])); then
            problems+=("$shown/$rel:$lineno: $from includes $path ($to is above $from)")
        fi
    done <"$file"
done

for problem in "${problems[@]}"; do
    echo "$problem"
done
if ((${#problems[@]} > 0)); then
    echo "${#problems[@]} layering problem(s): a folder may include only itself and the folders below it."
    exit 1
fi
exit 0
