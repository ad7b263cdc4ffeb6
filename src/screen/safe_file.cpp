#include "screen/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/system.h"

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool Fail(std::string& reason, int err) {
  reason = std::strerror(err);
  return false;
}

// Where the text goes, and the mode and owner it keeps when there is a file already.
struct Target {
  std::string path;
  bool exists = false;
  struct stat st {};
};

bool FindTarget(const std::string& path, const SafeWrite& how, Target& t, std::string& reason) {
  t.path = path;
  struct stat own {};
  if (::lstat(path.c_str(), &own) != 0) {
    if (errno == ENOENT) return true;  // made anew
    return Fail(reason, errno);
  }
  if (S_ISLNK(own.st_mode)) {
    if (!how.throughLink) return true;  // the new file takes the link's place
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return Fail(reason, errno);
    t.path = resolved;
    std::free(resolved);
    if (::stat(t.path.c_str(), &own) != 0) return Fail(reason, errno);
  }
  t.st = own;
  t.exists = true;
  if (!S_ISREG(own.st_mode)) {
    reason = "not a regular file";
    return false;
  }
  // A file without any write permission is read-only, as a DOS read-only file is, even for root;
  // otherwise the player's own permission decides.
  if ((own.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
      ::faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0) {
    return Fail(reason, EACCES);
  }
  return true;
}

// The file of its own beside the target: "TARGET.new", or a random name when that is taken (by
// a link someone planted, or another copy of the game writing the same file). It is made with
// `mode` less the umask; the random one with the mode given it afterwards.
int OpenFresh(const std::string& target, mode_t mode, std::string& fresh) {
  fresh = target + ".new";
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd >= 0 || errno != EEXIST) return fd;
  fresh = target + ".XXXXXX";
  const int other = ::mkostemp(fresh.data(), O_CLOEXEC);
  if (other >= 0) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    [[maybe_unused]] const int ignored = ::fchmod(other, mode & ~mask);
  }
  return other;
}

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileSafely(const std::string& path, std::string_view bytes, std::string& reason,
                     const SafeWrite& how) {
  Target target;
  if (!FindTarget(path, how, target, reason)) return false;
  std::string fresh;
  const int fd =
      OpenFresh(target.path, target.exists ? 0600 : static_cast<mode_t>(how.newMode), fresh);
  if (fd < 0) return Fail(reason, errno);
  const auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(fresh.c_str());
    return Fail(reason, err);
  };
  // An existing file keeps its mode (and, where we may, its owner).
  if (target.exists) {
    if (target.st.st_uid != ::geteuid() || target.st.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd, target.st.st_uid, target.st.st_gid);
    }
    if (::fchmod(fd, target.st.st_mode & 07777) != 0) return abandon(errno);
  }
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) return abandon(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(fresh.c_str());
    return Fail(reason, err);
  }
  if (std::rename(fresh.c_str(), target.path.c_str()) != 0) {
    const int err = errno;
    ::unlink(fresh.c_str());
    return Fail(reason, err);
  }
  // The rename itself on disk.
  const int dir = ::open(FolderOf(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void WriteFileOrFail(const std::string& path, std::string_view name, std::string_view bytes,
                     const SafeWrite& how) {
  std::string reason;
  if (!WriteFileSafely(path, bytes, reason, how)) IoError(name, reason);
}

bool AppendingFile::Create(const std::string& path, std::string& reason, unsigned mode) {
  Close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC,
               static_cast<mode_t>(mode));
  if (fd_ < 0) return Fail(reason, errno);
  size_ = 0;
  return true;
}

bool AppendingFile::Append(std::string_view piece, std::string& reason, bool sync) {
  if (fd_ < 0) return Fail(reason, EBADF);
  if (WriteAll(fd_, piece) && (!sync || ::fdatasync(fd_) == 0)) {
    size_ += piece.size();
    return true;
  }
  const int err = errno;
  // What part of the piece got there is taken back (shrinking needs no room on the disk).
  if (::ftruncate(fd_, static_cast<off_t>(size_)) == 0) ::fdatasync(fd_);
  return Fail(reason, err);
}

void AppendingFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
