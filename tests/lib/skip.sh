# Sourced by the test scripts that need a program of the machine: without
# it a test says so and is skipped (77), except under CI, where it fails.
skip() {
  echo "$1"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
}
