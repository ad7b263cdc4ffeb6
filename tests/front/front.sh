# Sourced by the match server's tests: server processes on loopback and nginx in front of them, as
# plain processes in the work folder $work (not the system's services). Needs $server (the
# brunok-server program) and fail(). Every process started here is ended by its id at the end.
front_pids=()
front_cleanup() { for p in "${front_pids[@]}"; do kill "$p" 2>/dev/null; done; }

# needs_tools: nginx, openssl and Debian's python3-websockets, or the test cannot run (a failure
# under CI, a skip elsewhere: scripts/setup.sh installs them).
PY=/usr/bin/python3
needs_tools() {
  local missing=()
  [ -x /usr/sbin/nginx ] || missing+=(nginx)
  command -v openssl >/dev/null || missing+=(openssl)
  $PY -c 'import websockets' 2>/dev/null || missing+=(python3-websockets)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "missing: ${missing[*]} (scripts/setup.sh installs them)"
    [ "${CI:-}" = true ] && exit 1
    exit 77
  fi
}

free_port() { $PY -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# listening PORT: waits (up to 20 s) until something takes connections on the port.
listening() {
  for _ in $(seq 200); do
    $PY -c "import socket,sys; socket.create_connection(('127.0.0.1', $1), 0.5)" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# start_server NAME: a server process on a free port, its output in NAME.out, its figures in
# NAME.stats; sets server_pid and server_port.
start_server() {
  server_port=$(free_port)
  "$server" --listen 127.0.0.1:$server_port --stats "$work/$1.stats" >"$work/$1.out" 2>&1 &
  server_pid=$!
  disown $server_pid  # its end, killed by a test, is no news
  front_pids+=($server_pid)
  listening $server_port || fail "the server $1 did not listen on $server_port"
}

# start_nginx UPSTREAM_PORT...: a self-signed certificate and nginx with the shipped site in front
# of the ports, on two free ports: front_port (TLS, for the page) and plain_port (plain HTTP, for
# the native game); sets cert (the certificate to trust).
start_nginx() {
  local dir="$work/nginx"
  mkdir -p "$dir"
  cert="$dir/cert.pem"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj /CN=localhost -addext subjectAltName=DNS:localhost -keyout "$dir/key.pem" -out "$cert" \
    >"$dir/openssl.log" 2>&1 || fail "openssl made no certificate: $(cat "$dir/openssl.log")"
  front_port=$(free_port)
  plain_port=$(free_port)
  $PY "$front_dir/site_conf.py" "$front_dir/../../packaging/brunok-server.nginx" "$dir" $front_port $plain_port \
    "$cert" "$dir/key.pem" "$@" || fail "the shipped site did not make a configuration"
  /usr/sbin/nginx -t -p "$dir" -c "$dir/nginx.conf" >"$dir/check.log" 2>&1 ||
    fail "nginx refused the configuration: $(cat "$dir/check.log")"
  /usr/sbin/nginx -p "$dir" -c "$dir/nginx.conf" -g 'daemon off;' >"$dir/nginx.out" 2>&1 &
  front_pids+=($!)
  listening $front_port && listening $plain_port || fail "nginx did not listen: $(cat "$dir/error.log")"
}
front_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
