#pragma once

// The program's own connection to the X server: the one Qt draws the window through.

namespace pestrel {

// Lets that connection queue a second's repaint of the countdown without waiting. Window contents go over it as
// image requests, and a Unix socket holds little unread by default: a write then waits for the server to read,
// one more wake-up of the program for every repaint. Does nothing without an X11 connection.
void widenDisplaySendBuffer();

}  // namespace pestrel
