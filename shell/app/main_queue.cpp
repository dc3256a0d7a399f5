/*
 * Queues tasks under a mutex and runs them outside it, so a running task can post more.
 */
#include "app/main_queue.hpp"

namespace nook::shell {

MainQueue::MainQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

std::optional<std::string> MainQueue::post(std::function<void()> task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return closed_;
    tasks_.push_back(std::move(task));
    wake = !wakePending_;
    wakePending_ = true;
  }
  // Called after the lock is released, so a wake that reenters the queue cannot deadlock.
  if (wake) wake_();
  return std::nullopt;
}

void MainQueue::drain() {
  while (true) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) {
        // Cleared under the same lock as the empty check, so a later post wakes the main thread
        // again.
        wakePending_ = false;
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void MainQueue::close(std::string reason) {
  std::lock_guard lock(mutex_);
  closed_ = std::move(reason);
  tasks_.clear();
}

}  // namespace nook::shell
