#pragma once

namespace pestrel {

// The application's own id. The host sets it as its windows' WM_CLASS class; the monitor's on-task rule and
// the window carousel recognise Pestrel's own windows by it.
inline constexpr char kAppId[] = "io.pestrel.Pestrel";

}  // namespace pestrel
