"""The real program runs a real one-minute test session: afterwards the history holds one record and a listener
on the data-bus port received one post."""
import http.server
import json
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from pestrel_driver import PestrelDriver  # noqa: E402

posts = []


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", 0))
        posts.append((self.path, self.headers.get("Content-Type"), self.rfile.read(length)))
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


def main(program):
    server = http.server.HTTPServer(("127.0.0.1", 9800), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    driver = PestrelDriver(program)
    try:
        driver.wait_for("Pick your focus windows below", timeout=20)
        driver.press("1-min test")
        driver.wait_for("ON TASK", timeout=10)
        started = time.monotonic()
        driver.wait_for("Session complete", timeout=90)
        elapsed = time.monotonic() - started
        assert 55 <= elapsed <= 75, f"the minute took {elapsed:.1f} s"
        sessions_file = os.path.join(driver.data_home, "io.pestrel.Pestrel", "sessions.json")
        deadline = time.monotonic() + 5
        while not posts and time.monotonic() < deadline:
            time.sleep(0.1)
        with open(sessions_file, encoding="utf-8") as f:
            records = json.load(f)
        assert len(records) == 1, records
        assert records[0]["name"] == "1-Minute Test", records
        assert records[0]["focusWindows"] == 1, records
        assert abs(records[0]["totalFocusDuration"] - 60000) <= 1500, records
        assert len(posts) == 1, posts
        path, content_type, body = posts[0]
        assert path == "/apps/Pestrel/send", path
        assert content_type == "application/json; charset=utf-8", content_type
        assert b"1-Minute Test" in body, body
        driver.press("Close")
        driver.wait_for("Pick your focus windows below", timeout=10)
    finally:
        driver.close()
        server.shutdown()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
