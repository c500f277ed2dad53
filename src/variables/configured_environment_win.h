// Sets the project's environment variables ([environment]) in this process, where the runtime
// search, the JVM and every process the application starts see them.
#pragma once

namespace zarvo {

// Each value is expanded against the environment this process inherited, never against another
// entry (the table's keys have no order): first the launcher's variables and ${NAME} references
// (variables/variables.h), then %NAME% references as Windows expands them; then all are set at
// once. An empty value removes the variable. Called where the application is prepared ("/run",
// "/run-redirect", the service's child, "/find-java"), once per process: never in the service
// host, whose child would otherwise expand "%PATH%;..." a second time.
void ApplyConfiguredEnvironment();

}  // namespace zarvo
