#include "engine/platform/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qf {

DataFolderLock::DataFolderLock(const std::string& folder) {
  // Close-on-exec: a browser started by the game must not keep the folder locked after it.
  fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = "cannot open " + folder + ": " + std::strerror(errno);
    acquired_ = true;
    return;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    acquired_ = true;
    return;
  }
  acquired_ = errno != EWOULDBLOCK;
  error_ = acquired_ ? "cannot lock " + folder + ": " + std::strerror(errno) : "another process holds " + folder;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace qf
