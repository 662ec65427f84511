#pragma once

// The monitor channels between the app and the host, named once for both sides.
//
//   kMonitorChannel          requests: listWindows, listRunningApps, windowThumbnail {windowId}, windowIcon
//                            {windowId}, thumbnailsAvailable, requestThumbnailAccess, thumbnailAccessRequestable,
//                            watchingAvailable, accessibilityAvailable, requestAccessibilityAccess,
//                            watchingSetup, turnOnWatching (both answer {step, message}).
//   kFrontmostWindowChannel  events {windowId, bundleId} whenever the frontmost window or its application changes.
//
// A listWindows record is {windowId, ownerPid, ownerName, bundleId, title}; a listRunningApps record is
// {bundleId, name}.
//
// The C++ names below say what a thing is; the strings are the names on the wire, which never change. An
// application's id goes by "bundleId" there.

namespace pestrel {

inline constexpr char kMonitorChannel[] = "pestrel/monitor";
inline constexpr char kFrontmostWindowChannel[] = "pestrel/frontmost_window";

namespace monitor_method {
inline constexpr char kListWindows[] = "listWindows";
inline constexpr char kListRunningApps[] = "listRunningApps";
inline constexpr char kWindowThumbnail[] = "windowThumbnail";
// The icon of the application that owns a window, as PNG bytes at most kWindowIconMaxSize pixels on a side; null
// when it has none. Asked once per application, for the small badge that names a window's application.
inline constexpr char kWindowIcon[] = "windowIcon";
// Whether window pictures may be captured for thumbnails; asking for that.
inline constexpr char kCanCaptureWindows[] = "thumbnailsAvailable";
inline constexpr char kRequestCaptureAccess[] = "requestThumbnailAccess";
// Whether asking for capture could ever grant it (false where thumbnails can only be icons).
inline constexpr char kCanRequestCaptureAccess[] = "thumbnailAccessRequestable";
// Whether the host sees the windows of this session, so that the frontmost window it reports is the truth.
inline constexpr char kWatchingAvailable[] = "watchingAvailable";
// Whether window titles may be read; asking for that.
inline constexpr char kCanReadTitles[] = "accessibilityAvailable";
inline constexpr char kRequestTitleAccess[] = "requestAccessibilityAccess";
// While the host does not watch: what would let it ({step: "none" | "turnOn" | "logOut", message}); turnOnWatching
// takes the "turnOn" step and answers the same way afterwards.
inline constexpr char kWatchingSetup[] = "watchingSetup";
inline constexpr char kTurnOnWatching[] = "turnOnWatching";
}  // namespace monitor_method

// The largest side of a windowIcon answer, in pixels.
inline constexpr int kWindowIconMaxSize = 64;

namespace monitor_key {
inline constexpr char kWindowId[] = "windowId";
inline constexpr char kOwnerPid[] = "ownerPid";
inline constexpr char kOwnerName[] = "ownerName";
inline constexpr char kAppId[] = "bundleId";
inline constexpr char kTitle[] = "title";
inline constexpr char kName[] = "name";
inline constexpr char kStep[] = "step";
inline constexpr char kMessage[] = "message";
}  // namespace monitor_key

}  // namespace pestrel
