#!/usr/bin/env bash
# Keeps docs/ARCHITECTURE.md true over the files on disk, so that an exported
# tree is checked as well as a clone: every path the page names exists, its
# diagram draws the layers of tests/repo/layers.txt, and every include line
# and every library link of those layers points only where the table lets it.
# A library (tvk_library in a folder's CMakeLists.txt) holds the sources of
# its own folder; what they include it must link, directly or through its
# deps. tests/ and bench/ may use every layer and are not checked.
#
#   check-architecture.sh [ROOT]    ROOT: the tree to check (default: this one)
set -u
root=${1:-"$(dirname "$0")/../.."}
cd "$root" 2>/dev/null || {
  echo "check-architecture: $root is no folder"
  exit 1
}
doc=docs/ARCHITECTURE.md
table=tests/repo/layers.txt
for f in "$doc" "$table"; do
  [ -f "$f" ] || {
    echo "check-architecture: $root has no $f"
    exit 1
  }
done
failed=0
fail() {
  echo "check-architecture: $*"
  failed=1
}

# The table: layers top first, what each may use, the rule it keeps (on
# the layer's line or the next, after a "|").
layers=()
declare -A uses rule refusal
while IFS= read -r line; do
  [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
  if [[ $line =~ ^[[:space:]]+\| ]]; then
    [ ${#layers[@]} -gt 0 ] && read -r "rule[${layers[-1]}]" <<<"${line#*|}"
    continue
  fi
  read -r name list <<<"${line%%|*}"
  [ "$list" = - ] && list=
  layers+=("$name")
  uses[$name]=$list
  [[ $line == *'|'* ]] && read -r "rule[$name]" <<<"${line#*|}"
done <"$table"
for name in "${layers[@]}"; do
  [ -n "${rule[$name]:-}" ] || fail "$table: $name has no rule"
  allowed=
  for e in ${uses[$name]}; do
    known=0
    for l in "${layers[@]}"; do [[ $l == "$e" || $l == "$e"/* ]] && known=1; done
    [ $known -eq 1 ] || fail "$table: $name may use $e, which is no layer"
    allowed+=" $e/"
  done
  refusal[$name]="$name/ may use ${allowed:+only$allowed}"
  [ -n "$allowed" ] || refusal[$name]="$name/ may use nothing but itself"
  refusal[$name]+=": ${rule[$name]:-}"
done
mapfile -t by_length < <(printf '%s\n' "${layers[@]}" | awk '{ print length($0), $0 }' | sort -rn | cut -d' ' -f2)

# REPLY: the layer that holds path $1 (the innermost), or nothing.
layer_of() {
  local l
  for l in "${by_length[@]}"; do
    if [[ $1 == "$l"/* ]]; then
      REPLY=$l
      return 0
    fi
  done
  REPLY=
  return 1
}

# Layer $1 may include and link layer $2.
may_use() {
  local e
  [[ $2 == "$1" ]] && return 0
  for e in ${uses[$1]}; do
    [[ $2 == "$e" || $2 == "$e"/* ]] && return 0
  done
  return 1
}

# REPLY: path $1 without "." and ".." parts; fails when it leaves the root.
normalize() {
  local - part IFS=/
  local -a kept=()
  set -f
  for part in $1; do
    case $part in
      '' | .) ;;
      ..)
        ((${#kept[@]})) || return 1
        unset 'kept[-1]'
        ;;
      *) kept+=("$part") ;;
    esac
  done
  REPLY="${kept[*]}"
}

# REPLY: what file $1 includes as $2, spelled from the root (a quoted name
# is looked for beside the file first); fails for a header of another tree.
resolve() {
  if [[ $2 != /* && -e ${1%/*}/$2 ]]; then
    normalize "${1%/*}/$2" || return 1
  else
    normalize "$2" || return 1
  fi
  [[ $REPLY == */* && -d ${REPLY%%/*} ]]
}

# The diagram: the first block of the page, the folders that start its lines.
drawn=$(awk '/^```/ { if (inside) exit; inside = 1; next }
  inside { for (i = 1; i <= NF && $i ~ /\/$/; i++) { sub(/\/$/, "", $i); printf "%s ", $i } }' "$doc")
[ "$drawn" = "${layers[*]} " ] ||
  fail "the diagram of $doc draws ${drawn:-no layers}but $table has ${layers[*]}"

# Paths: backticked words with at least one slash inside (build outputs and
# placeholders aside).
while read -r path; do
  case "$path" in build/* | *'<'* | *'*'* | *'$'*) continue ;; esac
  [ -e "$path" ] || fail "$doc names $path, which does not exist"
done < <(grep -o '`[A-Za-z0-9_.-][^` ]*/[^` ]*`' "$doc" | tr -d '`' | sort -u)

# Sources: every one in a layer, or in tests/ or bench/.
sources=(-name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' -o -name '*.h' -o -name '*.hh'
  -o -name '*.hpp' -o -name '*.inc' -o -name '*.ipp')
declare -A top
shopt -s nullglob
for l in "${layers[@]}"; do [ -d "${l%%/*}" ] && top[${l%%/*}]=1; done
for d in */; do
  d=${d%/}
  case $d in build | tests | bench) continue ;; esac
  [ -n "${top[$d]:-}" ] && continue
  found=$(find "$d" -type f \( "${sources[@]}" \) -print -quit)
  [ -z "$found" ] || fail "$d/ holds sources ($found) but is no layer of $table"
done
files=()
[ ${#top[@]} -gt 0 ] && mapfile -t files < <(find "${!top[@]}" -type f \( "${sources[@]}" \) | sort)
if [ ${#files[@]} -eq 0 ]; then
  fail "no sources in the layers of $table under $root"
  exit 1
fi
for f in "${files[@]}"; do
  layer_of "$f" || fail "$f is in no layer of $table"
done

# Libraries: name, folder and CMakeLists of each tvk_library, then what each
# links (its DEPS and any target_link_libraries of it).
declare -A lib_dir lib_file lib_of_dir deps reached
links=()
while read -r kind name what file; do
  if [ "$kind" = lib ]; then
    lib_dir[$name]=$what
    lib_file[$name]=$file
    lib_of_dir[$what]=$name
  else
    links+=("$name $what $file")
  fi
done < <(find "${!top[@]}" -name CMakeLists.txt | sort | xargs -r awk '
  { sub(/#.*/, ""); text[FILENAME] = text[FILENAME] " " $0 }
  END { for (f in text) scan(f, text[f]) }
  function scan(f, t,    dir, call, kind, n, w, i, name, mode) {
    dir = f
    sub(/\/CMakeLists\.txt$/, "", dir)
    while (match(t, /(tvk_library|target_link_libraries)[ \t]*\([^)]*\)/)) {
      call = substr(t, RSTART, RLENGTH)
      t = substr(t, RSTART + RLENGTH)
      kind = call ~ /^tvk_library/ ? "lib" : "link"
      sub(/^[^(]*\(/, "", call)
      sub(/\)$/, "", call)
      n = split(call, w, /[ \t]+/)
      name = ""
      mode = kind == "lib" ? "" : "deps"
      for (i = 1; i <= n; i++) {
        if (w[i] == "") continue
        if (name == "") {
          name = w[i]
          if (kind == "lib") print "lib", name, dir, f
        } else if (w[i] == "DEPS" || w[i] == "SOURCES") {
          mode = w[i] == "DEPS" ? "deps" : ""
        } else if (mode == "deps" && w[i] !~ /^(PUBLIC|PRIVATE|INTERFACE)$/) {
          print "dep", name, w[i], f
        }
      }
    }
  }')
for link in "${links[@]}"; do
  read -r name dep file <<<"$link"
  [ -n "${lib_dir[$name]:-}" ] || continue # a program, not a library
  if [ -z "${lib_dir[$dep]:-}" ]; then
    [[ $dep == tvk_* ]] && fail "$file: $name links $dep, which no tvk_library makes"
    continue
  fi
  layer_of "${lib_dir[$name]}/" || continue # its sources are refused already
  from=$REPLY
  layer_of "${lib_dir[$dep]}/"
  if may_use "$from" "$REPLY"; then
    deps[$name]+=" $dep"
  else
    fail "$file: $name links $dep of $REPLY/: ${refusal[$from]}"
  fi
done

# Library $1 links $2, directly or through its deps.
reaches() {
  local key="$1 $2" l d
  [ -n "${reached[$key]:-}" ] && return "${reached[$key]}"
  local -A seen=()
  local -a todo=("$1")
  reached[$key]=1
  while ((${#todo[@]})); do
    l=${todo[-1]}
    unset 'todo[-1]'
    for d in ${deps[$l]:-}; do
      if [ "$d" = "$2" ]; then
        reached[$key]=0
        return 0
      fi
      [ -n "${seen[$d]:-}" ] || todo+=("$d")
      seen[$d]=1
    done
  done
  return 1
}

# Includes, spelled from the root or beside the file, quoted or in <>.
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  no=${rest%%:*}
  included=${rest#*:}
  included=${included#*[\"<]}
  included=${included%%[\">]*}
  layer_of "$file" || continue
  from=$REPLY
  resolve "$file" "$included" || continue
  target=$REPLY
  if ! layer_of "$target"; then
    fail "$file:$no: includes $included, which is in no layer: ${refusal[$from]}"
    continue
  fi
  if ! may_use "$from" "$REPLY"; then
    fail "$file:$no: includes $included: ${refusal[$from]}"
    continue
  fi
  lib=${lib_of_dir[${file%/*}]:-}
  [ -n "$lib" ] || continue # a program's source
  [ "${target%/*}" = "${file%/*}" ] && continue
  held_by=${lib_of_dir[${target%/*}]:-}
  if [ -z "$held_by" ]; then
    fail "$file:$no: includes $included, which no library holds, so $lib cannot link it"
  elif ! reaches "$lib" "$held_by"; then
    fail "$file:$no: includes $included of $held_by, which $lib does not link (${lib_file[$lib]})"
  fi
done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]*/' "${files[@]}")

[ $failed -eq 0 ] &&
  echo "check-architecture: ${#files[@]} sources in ${#layers[@]} layers, ${#lib_dir[@]} libraries: paths, includes and links as documented"
exit $failed
