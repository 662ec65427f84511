// pestrel_x11_client: a small real X11 client for tests and benchmarks, with as many top-level windows as asked,
// each with exact properties, all in one process (as office suites and IDEs have).
//
//   pestrel_x11_client [--window PLAN]...
//
// PLAN is a comma-separated list of key=value: class=NAME (the WM_CLASS class; "class=" leaves WM_CLASS unset),
// instance=NAME, title=TEXT, type=normal|dialog|utility, transient=INDEX (WM_TRANSIENT_FOR the window given
// earlier at that index), at=X+Y, size=WxH, hidden (created but not mapped). The client prints each window's id
// in decimal, one a line, once all are created, then obeys lines on standard input:
//   map INDEX | unmap INDEX | destroy INDEX | class INDEX NAME | title INDEX TEXT
// and prints "ok" after each (once the server has done it). It exits when standard input closes.

#include <xcb/xcb.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct WindowPlan {
    std::string instance = "pestrel-client";
    std::string className = "PestrelClient";
    std::string title = "Pestrel test client";
    std::string type;
    int transient = -1;
    int x = 60;
    int y = 60;
    int width = 320;
    int height = 200;
    bool hidden = false;
};

xcb_connection_t* c = nullptr;
xcb_screen_t* screen = nullptr;
std::map<std::string, xcb_atom_t> atoms;

xcb_atom_t atom(const std::string& name) {
    if (const auto it = atoms.find(name); it != atoms.end()) {
        return it->second;
    }
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    atoms[name] = result;
    return result;
}

void setText(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const std::string& text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 8, static_cast<std::uint32_t>(text.size()),
                        text.data());
}

void setClass(xcb_window_t window, const std::string& instance, const std::string& className) {
    if (className.empty()) {
        xcb_delete_property(c, window, XCB_ATOM_WM_CLASS);
        return;
    }
    const std::string value = instance + '\0' + className + '\0';
    setText(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, value);
}

void setTitle(xcb_window_t window, const std::string& title) {
    setText(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), title);
    setText(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
}

WindowPlan parse(const std::string& text) {
    WindowPlan plan;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        const auto eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        if (key == "class") {
            plan.className = value;
        } else if (key == "instance") {
            plan.instance = value;
        } else if (key == "title") {
            plan.title = value;
        } else if (key == "type") {
            plan.type = value;
        } else if (key == "transient") {
            plan.transient = std::atoi(value.c_str());
        } else if (key == "at") {
            std::sscanf(value.c_str(), "%d+%d", &plan.x, &plan.y);
        } else if (key == "size") {
            std::sscanf(value.c_str(), "%dx%d", &plan.width, &plan.height);
        } else if (key == "hidden") {
            plan.hidden = true;
        }
    }
    return plan;
}

xcb_window_t create(const WindowPlan& plan, const std::vector<xcb_window_t>& earlier) {
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {0x4477AA + static_cast<std::uint32_t>(earlier.size()) * 0x203040,
                                    XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(plan.x),
                      static_cast<std::int16_t>(plan.y), static_cast<std::uint16_t>(plan.width),
                      static_cast<std::uint16_t>(plan.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    setClass(window, plan.instance, plan.className);
    setTitle(window, plan.title);
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    setText(window, atom("WM_CLIENT_MACHINE"), XCB_ATOM_STRING, host);
    // WM_HINTS: the input field set, so every manager gives the window the keyboard.
    const std::uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    // WM_NORMAL_HINTS with a user-given position and size, so managers that place windows keep them.
    std::uint32_t sizeHints[18] = {};
    sizeHints[0] = 1 | 2;  // USPosition | USSize
    sizeHints[1] = static_cast<std::uint32_t>(plan.x);
    sizeHints[2] = static_cast<std::uint32_t>(plan.y);
    sizeHints[3] = static_cast<std::uint32_t>(plan.width);
    sizeHints[4] = static_cast<std::uint32_t>(plan.height);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        sizeHints);
    if (!plan.type.empty()) {
        std::string name = plan.type;
        for (char& ch : name) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE_" + name);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
    }
    if (plan.transient >= 0 && static_cast<std::size_t>(plan.transient) < earlier.size()) {
        const xcb_window_t owner = earlier[static_cast<std::size_t>(plan.transient)];
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &owner);
    }
    if (!plan.hidden) {
        xcb_map_window(c, window);
    }
    return window;
}

void roundTrip() {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace

int main(int argc, char** argv) {
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "pestrel_x11_client: cannot open the display\n");
        return 1;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&it);
    }
    screen = it.data;

    std::vector<WindowPlan> plans;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--window") == 0) {
            plans.push_back(parse(argv[i + 1]));
        }
    }
    if (plans.empty()) {
        plans.push_back(WindowPlan{});
    }
    std::vector<xcb_window_t> windows;
    for (const WindowPlan& plan : plans) {
        windows.push_back(create(plan, windows));
    }
    roundTrip();
    for (const xcb_window_t window : windows) {
        std::printf("%u\n", window);
    }
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::stringstream command(line);
        std::string verb;
        std::size_t index = 0;
        command >> verb >> index;
        if (index >= windows.size()) {
            std::printf("error: no window %zu\n", index);
            std::fflush(stdout);
            continue;
        }
        const xcb_window_t window = windows[index];
        std::string rest;
        std::getline(command >> std::ws, rest);
        if (verb == "map") {
            xcb_map_window(c, window);
        } else if (verb == "unmap") {
            xcb_unmap_window(c, window);
        } else if (verb == "destroy") {
            xcb_destroy_window(c, window);
        } else if (verb == "class") {
            setClass(window, plans[index].instance, rest);
        } else if (verb == "title") {
            setTitle(window, rest);
        }
        roundTrip();
        std::printf("ok\n");
        std::fflush(stdout);
        // Events are not needed: the server paints the background itself.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            std::free(event);
        }
    }
    xcb_disconnect(c);
    return 0;
}
