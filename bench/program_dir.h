// A throw-away program folder as the tool expects it next to its executable:
// comm.set asking for port 3 at 9600 baud, and ports/com3 leading to the
// simulated module's terminal.
#pragma once

#include <string>

class BenchProgramDir {
 public:
  // Throws std::system_error.
  explicit BenchProgramDir(const std::string& device);
  ~BenchProgramDir();
  BenchProgramDir(const BenchProgramDir&) = delete;
  BenchProgramDir& operator=(const BenchProgramDir&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
