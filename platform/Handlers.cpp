// The exception a handler threw, kept until the C++ caller of the native call that
// ran the handler rethrows it.
#include "platform/Handlers.h"

namespace platform {
namespace {

std::exception_ptr g_keptException;

}  // namespace

void KeepException(std::exception_ptr exception) {
  if (!g_keptException) g_keptException = std::move(exception);
  EndNativeLoops();
}

bool ExceptionKept() { return static_cast<bool>(g_keptException); }

void RethrowKept() {
  if (!g_keptException) return;
  std::exception_ptr exception;
  std::swap(exception, g_keptException);
  std::rethrow_exception(exception);
}

}  // namespace platform
