#pragma once
// A writer of a settings file in a child process that stops when its temporary
// file is complete, just before the rename, until the test lets it go on or kills
// it; and a look at whether a process waits for a file lock. For the tests of
// settings files written by two programs at once.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/Profile.h"
#include "platform/gtk/ProfileSeam.h"

namespace testing_support {

class StoppedWriter {
 public:
  // Returns once the child has stopped before its rename.
  StoppedWriter(const std::wstring& path, const std::wstring& value) {
    EXPECT_EQ(::pipe(stopped_), 0);
    EXPECT_EQ(::pipe(goOn_), 0);
    current_ = this;
    pid_ = ::fork();
    if (pid_ == 0) {
      platform::profile::SetBeforeRename(Stop);
      ::_exit(platform::profile::WriteProfileValue(L"DATA", L"HIGHSCORE", value, path) ? 0 : 1);
    }
    char byte = 0;
    EXPECT_EQ(::read(stopped_[0], &byte, 1), 1) << "the writer never reached its rename";
  }
  ~StoppedWriter() {
    if (pid_ > 0 && !finished_) {
      ::kill(pid_, SIGKILL);
      Finish();
    }
    for (int fd : {stopped_[0], stopped_[1], goOn_[0], goOn_[1]}) ::close(fd);
  }
  StoppedWriter(const StoppedWriter&) = delete;
  StoppedWriter& operator=(const StoppedWriter&) = delete;

  pid_t Pid() const { return pid_; }
  void GoOn() { EXPECT_EQ(::write(goOn_[1], "g", 1), 1); }
  // Waits for the child's end and gives its wait status.
  int Finish() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    finished_ = true;
    return status;
  }

 private:
  static void Stop() {
    (void)!::write(current_->stopped_[1], "s", 1);
    char byte = 0;
    (void)!::read(current_->goOn_[0], &byte, 1);
  }

  static inline StoppedWriter* current_ = nullptr;  // the child's own, after fork
  int stopped_[2]{-1, -1};  // the child says it has stopped
  int goOn_[2]{-1, -1};     // the test lets it go on
  pid_t pid_ = -1;
  bool finished_ = false;
};

// Whether the process waits for a flock that another holds (a "->" line of
// /proc/locks: "1: -> FLOCK  ADVISORY  WRITE <pid> ...").
inline bool WaitsForALock(pid_t process) {
  std::ifstream locks("/proc/locks");
  std::string line;
  const std::string pid = " " + std::to_string(process) + " ";
  while (std::getline(locks, line)) {
    if (line.find("-> FLOCK") != std::string::npos && line.find(pid) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Polls, for at most `limit`, until `done` holds; whether it did.
template <typename Condition>
bool WaitUntil(Condition done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::usleep(1000);
  }
  return true;
}

}  // namespace testing_support
