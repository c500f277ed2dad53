// The console commands that manage the executable's own entry in the Service Control Manager:
// /uninstall, /stop, /start and /status here, /install in install_command_win. Each works on the
// service named by ServiceName(), prints fixed English texts to standard output and returns the
// process exit code (docs/service.md has the table). None of them replaces, removes or stops
// first a service entry that belongs to another product.
#pragma once

#include <cstdint>

#include "base/command_line.h"
#include "win/windows.h"

namespace zarvo {

// Stops the service first. 0 when it was deleted and is gone; 1 otherwise, also when it is
// marked for deletion but still runs.
int CmdUninstall(bool verbose);
// 0 when the service reached stopped, or was not running; 1 otherwise.
int CmdStop(bool verbose);
// `arguments` as the command dispatch left them: the service-name argument first, the start
// arguments after it. 0 when started, or already running and no arguments were given; 1 when
// it is stopping, when given arguments could not reach a running service, or on failure. Does
// not wait for the service.
int CmdStart(const ArgumentList& arguments);
// 0 running, 3 not running, 10 plus Windows' state number for a pending or paused state, 1 when
// the status or the configuration cannot be read.
int CmdStatus();

}  // namespace zarvo
