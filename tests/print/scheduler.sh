# shellcheck shell=bash
# A private CUPS scheduler for the print tests, sourced by print_tests.sh.
# Everything it needs lives in one temporary folder: its configuration,
# spool, logs, a Unix socket instead of a TCP port, and the queues, each a
# file device writing what would reach the paper to DIR/QUEUE.out. Nothing
# system-wide is read or changed, so several tests can run at once.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# cupsd, lpadmin and cupsfilter live in /usr/sbin, which is not on a
# Debian user's PATH.
PATH=$PATH:/usr/sbin

# Ends the test as skipped, or as failed where the caller insists that the
# print tests run (VELLIX_PRINT_TESTS=required, as in CI).
skip() {
  if [ "${VELLIX_PRINT_TESTS:-}" = required ]; then
    echo "print test cannot run: $*" >&2
    exit 1
  fi
  echo "print test skipped: $*"
  exit 77
}

# Skips unless every named command is on the PATH.
need_commands() {
  local missing=() cmd
  for cmd in "$@"; do
    command -v "$cmd" >/dev/null 2>&1 || missing+=("$cmd")
  done
  [ ${#missing[@]} -eq 0 ] ||
    skip "no ${missing[*]} (Debian: apt-get install --no-install-recommends" \
      "cups cups-daemon cups-client cups-filters poppler-utils)"
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Makes the test's folder, removed again when the test ends. Filters run as
# the user lp when the scheduler runs as root, so the folder is open to
# others; it is made under /tmp because a socket path must stay short.
make_work_folder() {
  work=$(mktemp -d /tmp/vellix-print.XXXXXX)
  chmod 755 "$work"
  trap cleanup EXIT
  # A test stopped by a signal (a CTest timeout) still ends its scheduler.
  trap 'exit 143' TERM INT HUP
}

cleanup() {
  if [ -n "${cupsd_pid:-}" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}

# Starts the scheduler in the foreground of a background job and waits for
# its socket; lp and lpadmin find it through CUPS_SERVER.
start_scheduler() {
  local cups=$work/cups
  # The scheduler makes none of its folders; its filters write to TempDir.
  mkdir -p "$cups"/{spool,tmp,cache,state}
  chmod 1777 "$cups/tmp"
  cat >"$cups/cupsd.conf" <<CONF
Listen $cups/cups.sock
LogLevel debug
Browsing No
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$cups/cups-files.conf" <<CONF
ServerRoot $cups
RequestRoot $cups/spool
TempDir $cups/tmp
CacheDir $cups/cache
StateDir $cups/state
ErrorLog $cups/error_log
AccessLog $cups/access_log
PageLog $cups/page_log
Printcap $cups/printcap
FileDevice Yes
CONF
  log=$cups/error_log
  cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" &
  cupsd_pid=$!
  export CUPS_SERVER=$cups/cups.sock
  # Nor do lp and lpadmin read the system's or the user's client settings
  # and default options.
  export CUPS_SERVERROOT=$cups HOME=$work
  local _
  for _ in $(seq 1 100); do
    [ -S "$CUPS_SERVER" ] && return 0
    kill -0 "$cupsd_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -f "$log" ] && tail -n 20 "$log" >&2
  skip "the private CUPS scheduler did not start"
}

# Adds an enabled queue NAME printing to the file $work/NAME.out.
add_queue() {
  lpadmin -p "$1" -E -v "file://$work/$1.out" -P "$here/test-sheet.ppd" 2>/dev/null ||
    fail "lpadmin could not add the queue $1"
}

# Prints standard input (or the files named after the options) with
# `lp -d QUEUE OPTIONS...` and prints the job's number.
submit() {
  local answer
  answer=$(lp -d "$@") || fail "lp -d $* was refused"
  answer=${answer#request id is *-}
  echo "${answer%% *}"
}

# Waits until the scheduler's log says that job ID is done. Polling the
# log, rather than lpstat, adds nothing to it.
wait_job() {
  local _
  for _ in $(seq 1 600); do
    if grep -q "\[Job $1\] Job completed" "$log"; then
      return 0
    fi
    if grep -q -E "\[Job $1\] Job (stopped|aborted|canceled)" "$log"; then
      break
    fi
    sleep 0.05
  done
  grep "\[Job $1\]" "$log" | tail -n 30 >&2
  if [ -e /sys/kernel/security/apparmor/profiles ] &&
    grep -q cupsd /sys/kernel/security/apparmor/profiles 2>/dev/null; then
    echo "AppArmor confines cupsd here; its profile may keep the filters" \
      "from the test's folder" >&2
  fi
  fail "job $1 did not complete"
}

# The number of pages (sheets) of a PDF file.
sheets() {
  pdfinfo "$1" | awk '/^Pages:/ { print $2 }'
}

# The page size of a PDF file in points, such as "612 x 792".
sheet_size() {
  pdfinfo "$1" | sed -n 's/^Page size: *\([0-9.]* x [0-9.]*\) pts.*/\1/p'
}
