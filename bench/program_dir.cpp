/*
 * Builds a private folder under /tmp holding ports/com3, a symbolic link to the given device, and
 * a comm.set file with a CR LF line ending, and removes those entries again when it goes.
 */
#include "program_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace {

std::system_error SystemError(const std::string& what) {
  return std::system_error(errno, std::generic_category(), what);
}

}  // namespace

BenchProgramDir::BenchProgramDir(const std::string& device) {
  std::array<char, 64> name{};
  std::snprintf(name.data(), name.size(), "/tmp/tr8640k-bench-XXXXXX");
  // mkdtemp fills in the XXXXXX and creates the folder with mode 0700.
  if (mkdtemp(name.data()) == nullptr) throw SystemError("mkdtemp");
  path_ = name.data();
  if (mkdir((path_ + "/ports").c_str(), 0700) != 0) throw SystemError("mkdir ports");
  if (symlink(device.c_str(), (path_ + "/ports/com3").c_str()) != 0)
    throw SystemError("symlink ports/com3");
  std::ofstream(path_ + "/comm.set", std::ios::binary) << "3,9600\r\n";
}

BenchProgramDir::~BenchProgramDir() {
  // The files go before the folders, since rmdir fails on a folder that is not empty.
  unlink((path_ + "/comm.set").c_str());
  unlink((path_ + "/ports/com3").c_str());
  rmdir((path_ + "/ports").c_str());
  rmdir(path_.c_str());
}
