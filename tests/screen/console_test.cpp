// The text console when its output is not a terminal: each finished line leaves at once.
#include "screen/console.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// What the console writes into a pipe before the process ends without flushing anything itself,
// as it does when it is killed or stops on a file that never comes.
std::string WrittenBeforeAnAbruptEnd(void (*write)()) {
  int fds[2];
  if (::pipe(fds) != 0) return "(no pipe)";
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);  // a pipe's usual, full buffering
    CaptureConsole(nullptr);
    ResetConsole();
    write();
    ::_exit(0);  // leaves the stdio buffer unwritten
  }
  ::close(fds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

TEST(ConsoleToAPipe, EachFinishedLineIsWrittenAtOnce) {
  EXPECT_EQ(WrittenBeforeAnAbruptEnd([] {
              WriteLine("BRUNOK GORVEX v1.0");
              WriteText("- weaponslist...");
              WriteText("42%");
              GotoXY(17, WhereY());
              WriteLine("done.");
              WriteText("- typelist...");  // unfinished: not yet written
            }),
            "BRUNOK GORVEX v1.0\n- weaponslist...done.\n");
}

}  // namespace
