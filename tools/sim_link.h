// The symbolic link that gives the simulated module's terminal a fixed name.
#pragma once

#include <string>

class SimLink {
 public:
  // Points `path` at `target`, replacing an older link there but nothing
  // else. Throws std::runtime_error.
  SimLink(std::string path, std::string target);
  // Removes the link unless something has replaced it since.
  ~SimLink();
  SimLink(const SimLink&) = delete;
  SimLink& operator=(const SimLink&) = delete;

 private:
  std::string path_;
  std::string target_;
};
