// The service's own output log: "<service name>-service.log" beside the application's log files
// gets what the child writes on its standard streams outside the redirected ones (the JVM's own
// messages, such as that it could not reserve its heap; the launcher's errors), rolled like the
// application's logs. The child's output drain (child_output_win) writes it.
#pragma once

#include <memory>
#include <string>

#include "applog/rolling_log_win.h"

namespace zarvo {

// The service output log, opened beside the application's error log, else its output log; null
// when the configuration sends neither to a file, or when the file cannot be used (logged).
std::unique_ptr<RollingLog> OpenServiceOutputLog(const std::u16string& serviceName);

}  // namespace zarvo
