# Sourced by the test scripts that start processes of their own.

# Ends a process of ours by its PID, by force if it does not end within five
# seconds, and reaps it.
end_process() {
  local pid=$1 i
  kill -TERM "$pid" 2>/dev/null
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
