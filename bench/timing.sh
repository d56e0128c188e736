# Timing whole runs, sourced by bench/run-whole and bench/run-compare. The
# script sets `work` (a scratch folder holding name.txt, the name a program
# reads on its standard input) and `runs` (the rounds) before using these.

declare -A walls mems cpus

# once NAME PREPARE COMMAND...: runs PREPARE (a shell command, not timed),
# then COMMAND in $work with the typed name on standard input, and appends
# its wall seconds, peak KiB and processor seconds (user and system, all
# threads) to walls[NAME], mems[NAME] and cpus[NAME].
once() {
  local name=$1 prepare=$2; shift 2
  bash -c "$prepare"
  local start end
  start=$EPOCHREALTIME
  (cd "$work" && /usr/bin/time -f "%M %U %S" -o "$work/mem.txt" "$@" <"$work/name.txt" >/dev/null 2>"$work/err.txt") || {
    echo "$(basename "$0"): $name failed:" >&2; cat "$work/err.txt" >&2; exit 1; }
  end=$EPOCHREALTIME
  walls[$name]+="$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}') "
  mems[$name]+="$(tail -n 1 "$work/mem.txt" | awk '{print $1}') "
  cpus[$name]+="$(tail -n 1 "$work/mem.txt" | awk '{print $2 + $3}') "
}

median() { printf '%s\n' $1 | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
wall_of() { median "${walls[$1]}"; }
cpu_of() { median "${cpus[$1]}"; }
mem_of() { awk -v k="$(median "${mems[$1]}")" 'BEGIN {printf "%.1f", k / 1024}'; }

# side_by_side NAME PREPARE COMMAND -- NAME PREPARE COMMAND -- ...: RUNS
# rounds, each running every command once, in turn.
side_by_side() {
  local specs=("$@")
  for ((r = 0; r < runs; r++)); do
    local i=0
    while ((i < ${#specs[@]})); do
      local name=${specs[i]} prepare=${specs[i + 1]} cmd=()
      i=$((i + 2))
      while ((i < ${#specs[@]})) && [ "${specs[i]}" != -- ]; do cmd+=("${specs[i]}"); i=$((i + 1)); done
      i=$((i + 1))
      once "$name" "$prepare" "${cmd[@]}"
    done
  done
}

report() { printf '%-44s %9.3f s %10s MiB\n' "$1" "$(wall_of "$1")" "$(mem_of "$1")"; }
ratio() { awk -v a="$(wall_of "$1")" -v b="$(wall_of "$2")" 'BEGIN {printf "%.3f", a / b}'; }
cpu_ratio() { awk -v a="$(cpu_of "$1")" -v b="$(cpu_of "$2")" 'BEGIN {printf "%.3f", a / b}'; }

