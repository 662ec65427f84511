#pragma once

#include <memory>
#include <variant>

#include "desktop/command_line.h"

namespace pestrel {

class AppView;

// This process as the one Pestrel of its user: its claim on the bus name and the lock file, and the remote
// control it serves. Lives as long as the program runs.
class AppInstance {
public:
    AppInstance() = default;
    virtual ~AppInstance();
    AppInstance(const AppInstance&) = delete;
    AppInstance& operator=(const AppInstance&) = delete;
};

// Installs the translations for the user's language (installTranslations: LANGUAGE, else LC_MESSAGES or LANG) of
// Pestrel's texts and of Qt's own into the application object that exists now, once; without one it does nothing.
// appCommandLine calls it for the texts it prints before the program's application object exists, and appClaimInstance
// for that object.
void appInstallTranslations();

// Reads the command line before any window exists. A bad command line prints the usage (2); --help, --version and
// the commands for a running Pestrel are answered here. What remains is a launch, returned for appClaimInstance.
std::variant<int, Command> appCommandLine(int& argc, char** argv);

// Call once the application object exists. Installs the translations (appInstallTranslations), then makes this process
// the one Pestrel, or hands `launch` to the Pestrel already running (which shows its window) and returns the exit
// status.
std::variant<int, std::unique_ptr<AppInstance>> appClaimInstance(const Command& launch);

// The app library's start-up: builds the app's long-lived services, installs its root in `view`, connects the
// remote control of `instance` to it and carries out what the command line asked.
void appMain(AppView& view, AppInstance& instance);

}  // namespace pestrel
