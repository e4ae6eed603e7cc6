# Sourced by the end-to-end scripts that run a program for its status.

# Exits 1 with a message unless the command ($2...) exits with status $1; its
# error stream is left in err.txt.
expect_status() {
  local want=$1 status=0
  shift
  "$@" 2>err.txt || status=$?
  if [[ $status != "$want" ]]; then
    echo "$* exited $status, not $want:"
    cat err.txt
    exit 1
  fi
}
