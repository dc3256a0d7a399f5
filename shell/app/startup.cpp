#include "app/startup.hpp"

#include <pthread.h>

#include <cstdio>
#include <exception>

#include "app/generated.hpp"
#include "app/opener_service.hpp"
#include "app/orrin_shell.hpp"
#include "app/store_service.hpp"
#include "app/window_service.hpp"
#include "base/error.hpp"

namespace nook::shell {

namespace {

struct LargeStackJob {
  const std::function<void()>* build;
  std::exception_ptr failure;
};

void* runJob(void* data) {
  auto* job = static_cast<LargeStackJob*>(data);
  try {
    (*job->build)();
  } catch (...) {
    job->failure = std::current_exception();
  }
  return nullptr;
}

int fail(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  return kFailureStatus;
}

}  // namespace

void runOnLargeStack(const std::function<void()>& build) {
  LargeStackJob job{&build, nullptr};
  pthread_attr_t attributes;
  pthread_t thread;
  bool created = pthread_attr_init(&attributes) == 0 &&
                 pthread_attr_setstacksize(&attributes, 8u << 20) == 0 &&
                 pthread_create(&thread, &attributes, runJob, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) throw ThreadStartFailure("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  if (job.failure) std::rethrow_exception(job.failure);
}

int runGameShell(const ProbeHooks& hooks) {
  // The window system's own commands come first, then the services in the product's order.
  std::vector<ServiceFactory> services;
  services.push_back([](const AppDescription&) { return windowService(); });
  services.push_back([](const AppDescription& d) { return appService(d.productName, d.version); });
  services.push_back([](const AppDescription& d) { return storeService(d.dataDirectory); });
  services.push_back([](const AppDescription& d) { return openerService(d.allowList); });
  services.push_back([](const AppDescription&) { return orrinShellService(); });

  AppDescription description;
  try {
    runOnLargeStack([&] { description = buildAppDescription(FileTable::embedded(), windowIcons()); });
  } catch (const ThreadStartFailure& e) {
    return fail(e.what());
  } catch (const std::exception& e) {
    return fail(std::string("creating the application context failed: ") + e.what());
  }

  try {
    return runWindowSystem(description, std::move(services), hooks);
  } catch (const std::exception& e) {
    return fail(std::string("failed to start the game shell: ") + e.what());
  }
}

}  // namespace nook::shell
