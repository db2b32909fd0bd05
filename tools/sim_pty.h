// The pseudo-terminal pair standing in for the serial line.
#pragma once

#include <string>

namespace sim {

class PtyPair {
 public:
  // Opens the pair with the slave side raw and the master non-blocking.
  // Throws std::system_error.
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int MasterFd() const { return masterFd_; }
  // Held open for the pair's life: with no slave open the master reads EIO,
  // and the tool closes and reopens its port freely.
  int SlaveFd() const { return slaveFd_; }
  const std::string& SlavePath() const { return slavePath_; }

  // Closes both ends, as a pulled USB adapter would. The path stays known.
  void Close();

 private:
  int masterFd_ = -1;
  int slaveFd_ = -1;
  std::string slavePath_;
};

}  // namespace sim
