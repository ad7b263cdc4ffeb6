/*
 * Turns a command line that asks for a match across machines into lobby options and runs the lobby
 * with them. Values are layered: the option defaults, then the environment, then the switches. A
 * bad value or a failed lobby prints one line to stderr and exits with status 1, so the code after
 * each check can rely on it. StartRequestedNetMatch is the second half, called once the screen is
 * open.
 */
#include "shell/net_command.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "net/net_match.h"
#include "net/transport.h"

std::vector<std::string> TakeNetArguments(const std::vector<std::string>& args) {
  bool any = false;
  // The whole list is searched, but the mode itself must stand first: "--name A --host" gets the
  // usage line. An empty list leaves here, so args[0] below exists.
  for (const std::string& a : args) any = any || a == "--host" || a == "--join";
  if (!any) return args;
  const auto refuse = [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(1);
  };
  net::LobbyOptions o;
  const auto usage = [&] {
    refuse("usage: brunok --host [PORT] [--name NAME] [--machines N] [--seats LIST]  or  "
           "brunok --join HOST[:PORT] [--name NAME]");
  };
  std::size_t next = 1;
  if (args[0] == "--host") {
    o.host = true;
    if (args.size() >= 2 && args[1].rfind("--", 0) != 0) {
      std::string host;
      // The "x:" lends the port a host part, so "7000" is parsed as "x:7000" under the same rules
      // as --join; the host that comes back is dropped.
      if (!net::ParseAddress("x:" + args[1], host, o.port)) refuse("--host: a port is 1 to 65535");
      next = 2;
    }
  } else if (args[0] == "--join" && args.size() >= 2 && args[1].rfind("--", 0) != 0) {
    if (!net::ParseAddress(args[1], o.address, o.port)) refuse("--join: HOST or HOST:PORT");
    next = 2;
  } else {
    usage();
  }
  // The environment gives the lobby's facts; the switches after it win.
  const char* name = std::getenv("BRUNOK_NET_NAME");
  o.name = name && *name ? name : (o.host ? "Host" : "Guest");
  std::string machines = std::getenv("BRUNOK_NET_MACHINES") ? std::getenv("BRUNOK_NET_MACHINES") : "";
  if (const char* s = std::getenv("BRUNOK_NET_SEATS")) o.seats = s;
  for (std::size_t i = next; i < args.size(); i += 2) {
    // Switches come in pairs, so a last one without its value is refused.
    if (i + 1 >= args.size()) usage();
    const std::string& value = args[i + 1];
    if (args[i] == "--name") {
      o.name = value;
    } else if (args[i] == "--machines" && o.host) {
      machines = value;
    } else if (args[i] == "--seats" && o.host) {
      o.seats = value;
    } else {
      usage();
    }
  }
  if (!machines.empty()) {
    const bool digits = machines.size() == 1 && machines[0] >= '2' && machines[0] <= '8';
    if (!digits) refuse("--machines (BRUNOK_NET_MACHINES): 2 to 8 machines");
    o.machines = machines[0] - '0';
  }
  // Seats: a machine's number (0 the host, joiners from 1 in the order they joined) or c, a
  // computer player run by the host, for seat 1, 2, ... in turn.
  std::size_t start = 0;
  while (!o.seats.empty() && start <= o.seats.size()) {
    // Without a further comma find gives npos, which min cuts to the length. For "0,1,c" start
    // runs 0, 2, 4 and then 6, which ends the loop; "0," leaves an empty last item, which is
    // refused.
    const std::size_t end = std::min(o.seats.find(',', start), o.seats.size());
    const std::string item = o.seats.substr(start, end - start);
    const bool ok = item == "c" || item == "C" || (item.size() == 1 && item[0] >= '0' && item[0] <= '7');
    if (!ok) refuse("--seats (BRUNOK_NET_SEATS): a list like 0,1,c of machine numbers or c");
    start = end + 1;
  }
  std::string error;
  if (!net::RunLobby(o, error)) refuse("network: " + error);
  return {};
}

void StartRequestedNetMatch() { net::BeginSharedPlay(); }
