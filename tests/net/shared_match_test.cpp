// The host's side of a match across machines, fed through socket pairs: what it passes on to the
// other machines when one of them drops.
#include "net/shared_match.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/game_state.h"
#include "support.h"

namespace {

using net::Message;
using net::Type;

// One end in a Connection of the match, the other the test's, both non-blocking.
int Pair(net::Machine& machine) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return -1;
  for (int fd : fds) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  machine.link = std::make_unique<net::Connection>(fds[0]);
  return fds[1];
}

std::vector<Message> Received(int fd) {
  net::FrameReader reader;
  std::uint8_t buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    reader.Feed(buffer, static_cast<std::size_t>(n));
  }
  std::vector<Message> messages;
  for (Message m; reader.Next(m) == net::FrameReader::Frame;) messages.push_back(m);
  return messages;
}

class HostOfThree : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Players = 3;
    match.hosting = true;
    match.me = net::HostMachine;
    match.machineCount = 3;
    match.machines.resize(3);
    match.seats = {0, 1, 2, 0, 0, 0, 0, 0};  // seat 2 typed at machine 1, seat 3 at machine 2
    typist = Pair(match.machines[1]);
    watcher = Pair(match.machines[2]);
    match.active = true;
  }
  void TearDown() override {
    match.active = false;
    match.machines.clear();
    ::close(typist);
    ::close(watcher);
    GameTest::TearDown();
  }
  net::SharedMatch& match = net::SharedMatch::Instance();
  int typist = -1, watcher = -1;
};

// Machine 1 sends, in one go, a checksum the host knows to be wrong (so it is dropped) and then a
// key for a read it never marked. That key is void with the drop: the other machines hear of the
// drop and never of the key, or machine 1, coming back, would have it entered twice at that read.
TEST_F(HostOfThree, AKeyAfterTheMessageThatDropsItsMachineGoesNowhere) {
  Message check;
  check.type = Type::Check;
  check.machine = 1;
  check.shot = 0;  // decided before the first shot: its checksum cannot be the host's
  check.hash = 1;
  Message key;
  key.type = Type::Key;
  key.machine = 1;
  key.at = 0;
  key.key = {'a', false};
  const std::string bytes = net::Encode(check) + net::Encode(key);
  ASSERT_EQ(::write(typist, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));

  match.Pump(true);

  bool dropped = false;
  for (const Message& m : Received(watcher)) {
    if (m.type == Type::Dropped && m.machine == 1) dropped = true;
    EXPECT_FALSE(m.type == Type::Key && m.machine == 1) << "a void key was passed on";
  }
  EXPECT_TRUE(dropped) << "the watcher was not told of the drop";
}

}  // namespace
