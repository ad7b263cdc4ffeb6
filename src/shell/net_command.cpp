#include "shell/net_command.h"

#include <cstdio>
#include <cstdlib>

#include "net/net_match.h"
#include "net/transport.h"

std::vector<std::string> TakeNetArguments(const std::vector<std::string>& args) {
  bool any = false;
  for (const std::string& a : args) any = any || a == "--host" || a == "--join";
  if (!any) return args;
  const auto refuse = [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(1);
  };
  net::LobbyOptions o;
  if (args[0] == "--host" && args.size() <= 2) {
    o.host = true;
    if (args.size() == 2) {
      std::string host;
      if (!net::ParseAddress("x:" + args[1], host, o.port)) refuse("--host: a port is 1 to 65535");
    }
  } else if (args[0] == "--join" && args.size() == 2) {
    if (!net::ParseAddress(args[1], o.address, o.port)) refuse("--join: HOST or HOST:PORT");
  } else {
    refuse("usage: brunok --host [PORT]  or  brunok --join HOST[:PORT]");
  }
  const char* name = std::getenv("BRUNOK_NET_NAME");
  o.name = name && *name ? name : (o.host ? "Host" : "Guest");
  if (const char* n = std::getenv("BRUNOK_NET_MACHINES")) o.machines = std::atoi(n);
  if (o.machines < 2 || o.machines > 8) refuse("BRUNOK_NET_MACHINES: 2 to 8 machines");
  if (const char* s = std::getenv("BRUNOK_NET_SEATS")) o.seats = s;
  std::string error;
  if (!net::RunLobby(o, error)) refuse("network: " + error);
  return {};
}

void StartRequestedNetMatch() { net::BeginSharedPlay(); }
