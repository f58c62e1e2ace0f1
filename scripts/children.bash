# The programs a script starts end with the script: sourced by the scripts.
#
#   av_run COMMAND...
#     Runs COMMAND (a program or a function of the script) in a process group
#     of its own, with the script's standard input, waits for it and returns
#     its exit status.
#   av_start COMMAND...
#     The same without the wait (the caller waits: wait -n); its process
#     group is in av_started.
#
#   A SIGTERM, SIGINT or SIGHUP to the script while it waits ends every group
#   it started: each is sent SIGTERM (our programs end their own children by
#   their own road), given AV_STOP_GRACE seconds (default 10) together, then
#   whatever is left is killed; the script then exits with 128 + the signal.
#   A bash script does not take a signal while a command runs in the
#   foreground, which is why the commands run in groups of their own that the
#   script waits for; the terminal's Ctrl-C reaches the script, which ends them.

av_started=()

# Whether any process of group $1 still runs (an ended one waiting to be
# reaped does not count).
av_group_runs() {
  ps -e -o pgid=,stat= 2>/dev/null | awk -v g="$1" '$1 == g && $2 !~ /^Z/ { found = 1 } END { exit !found }'
}

av_end_children() {  # SIGNAL-NUMBER
  trap '' TERM INT HUP
  local group left=() grace=${AV_STOP_GRACE:-10}
  for group in ${av_started[@]+"${av_started[@]}"}; do
    kill -TERM -- "-$group" 2>/dev/null && left+=("$group")
  done
  local tenths=$((grace * 10))
  while [ "${#left[@]}" -gt 0 ] && [ "$tenths" -gt 0 ]; do
    local still=()
    for group in "${left[@]}"; do av_group_runs "$group" && still+=("$group"); done
    left=(${still[@]+"${still[@]}"})
    [ "${#left[@]}" -eq 0 ] || sleep 0.1
    tenths=$((tenths - 1))
  done
  for group in ${left[@]+"${left[@]}"}; do kill -KILL -- "-$group" 2>/dev/null; done
  exit $((128 + $1))
}
trap 'av_end_children 15' TERM
trap 'av_end_children 2' INT
trap 'av_end_children 1' HUP

av_start() {
  # Job control gives the command a process group of its own, its standard
  # input, and SIGINT as it is (an asynchronous command otherwise ignores it).
  set -m
  "$@" <&0 &
  av_started+=("$!")
  set +m
}

av_run() {
  av_start "$@"
  local rc=0
  wait "$!" || rc=$?
  return "$rc"
}
