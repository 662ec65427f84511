#pragma once

namespace pestrel {

class AppView;

// The app library's start-up: builds the app's long-lived services and installs its root in `view`.
void appMain(AppView& view);

}  // namespace pestrel
