#pragma once
// One game per data folder: an exclusive lock on the folder itself (flock), held while the
// object lives, so that a second copy of the game on the same folder can tell before it reads
// or writes anything there. It needs no file of its own, so it works in a read-only folder
// too, and the system drops it when the process ends, however it ends.
#include <string>

namespace qf {

class DataFolderLock {
 public:
  explicit DataFolderLock(const std::string& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // False only when another process holds the folder; a folder that cannot be locked at all
  // (a file system without locks) is reported in error() and counts as ours.
  bool acquired() const { return acquired_; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  bool acquired_ = false;
  std::string error_;
};

}  // namespace qf
