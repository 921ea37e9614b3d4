#include "simulation/ExperimentRunner.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <system_error>

#include "model/TextEncoding.h"

namespace kaldo {

int AvailableCores() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) return std::max(CPU_COUNT(&cpus), 1);
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

ExperimentRunner::ExperimentRunner(const ExperimentSetup& setup, RunRange runs, int jobs)
    : setup_(setup), runs_(runs), jobs_(std::max(jobs, 1)), records_(runs.Count()) {}

ExperimentRunner::~ExperimentRunner() {
  Cancel();
  Join();
}

std::string ExperimentRunner::Start() {
  const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(jobs_), runs_.Count());
  for (std::size_t w = 0; w < workers; ++w) stoppers_.push_back(std::make_unique<RunStopper>());
  running_.store(static_cast<int>(workers));
  for (std::size_t w = 0; w < workers; ++w) {
    try {
      threads_.emplace_back([this, w] { Work(w); });
    } catch (const std::system_error&) {
      // No more threads to be had: the workers made so far do every run.
      if (w == 0) {
        running_.store(0);
        return "не удалось запустить ни одного потока для прогонов";
      }
      // The workers under way may all have ended already: the last one to go tells the end.
      if (running_.fetch_sub(static_cast<int>(workers - w)) == static_cast<int>(workers - w) && ended_) ended_();
      break;
    }
  }
  return "";
}

void ExperimentRunner::Work(std::size_t worker) {
  OpenTextConverters();
  for (;;) {
    if (cancelled_.load()) break;
    const std::size_t place = next_.fetch_add(1);
    if (place >= runs_.Count()) break;
    std::optional<RunRecord> record;
    try {
      record = setup_.Run(runs_.first + place, stoppers_[worker].get());
    } catch (const std::exception&) {
      // Not expected (Run records the failures of a run); an exception leaving a worker would
      // end the whole program, so the run is left out as one not carried to its end.
      continue;
    }
    if (record->cancelled) continue;
    if (record->overlap) overlaps_.fetch_add(1);
    {
      std::lock_guard lock(mutex_);
      records_[place] = std::move(record);
    }
    const std::size_t done = done_.fetch_add(1) + 1;
    if (progress_) progress_(done, runs_.Count());
  }
  WorkerEnded();
}

void ExperimentRunner::WorkerEnded() {
  if (running_.fetch_sub(1) == 1 && ended_) ended_();
}

void ExperimentRunner::Cancel() {
  cancelled_.store(true);
  for (const auto& stopper : stoppers_) stopper->Stop();
}

void ExperimentRunner::Join() {
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
}

std::vector<RunRecord> ExperimentRunner::Records() const {
  std::vector<RunRecord> records;
  std::lock_guard lock(mutex_);
  for (const std::optional<RunRecord>& record : records_)
    if (record) records.push_back(*record);
  return records;
}

}  // namespace kaldo
