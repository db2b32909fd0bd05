/*
 * Ties a symbolic link to a SimLink's lifetime. The constructor makes the link through a temporary
 * name, and the destructor removes it only while it still points at the stored target, so a link
 * that another run has since replaced is left alone.
 */
#include "sim_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

std::runtime_error Failure(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

SimLink::SimLink(std::string path, std::string target)
    : path_(std::move(path)), target_(std::move(target)) {
  struct stat existing {};
  if (lstat(path_.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
    throw std::runtime_error(path_ + " exists and is not a symbolic link");
  }
  // A temporary link renamed over the old one, so the name never dangles
  // for a tool that is polling it.
  const std::string temporary = path_ + ".tmp" + std::to_string(getpid());
  // Removes a temporary left behind by an earlier process with the same pid, which would make
  // symlink fail.
  unlink(temporary.c_str());
  if (symlink(target_.c_str(), temporary.c_str()) != 0) throw Failure("symlink " + temporary);
  if (rename(temporary.c_str(), path_.c_str()) != 0) {
    const auto failure = Failure("rename to " + path_);
    unlink(temporary.c_str());
    throw failure;
  }
}

SimLink::~SimLink() {
  std::array<char, 4096> current{};
  const ssize_t length = readlink(path_.c_str(), current.data(), current.size() - 1);
  if (length < 0 || target_ != std::string(current.data(), static_cast<std::size_t>(length))) {
    return;
  }
  unlink(path_.c_str());
}
