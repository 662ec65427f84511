#pragma once

// Termination signals as an ordinary quit. A desktop ends its programs at log-out with SIGTERM (SIGHUP when their
// terminal goes, SIGINT for Ctrl+C): without a handler the process dies on the spot and nothing of its own clean-up
// runs (a compositor script stays loaded, a bus name is left to the bus to drop). With this the event loop quits
// instead, so everything is taken down as when the user chooses Quit. A second signal while that runs ends the
// process at once, as the signal's default would.

namespace pestrel {

// Call once, after the application object exists. Returns false (and changes nothing) when the signals cannot be
// watched.
bool quitOnTerminationSignals();

}  // namespace pestrel
