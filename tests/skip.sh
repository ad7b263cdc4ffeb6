# Sourced by the shell tests that need something this machine may lack (a tool, root, a kernel
# feature): `skip REASON` ends such a test. On a developer's machine it is skipped (exit 77,
# which ctest shows as skipped) and says why; under CI (CI=true), where every test must run, it
# fails (exit 1) and says why, so a green CI never hides a test that did not run.
skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: this test cannot run: $* (under CI a test that cannot run fails)"
    exit 1
  fi
  echo "skipped: $*"
  exit 77
}
