"""The statistics page of the real program, read through the accessibility bus as a screen reader reads it: the
glance figures, and every bar, point and cell of the charts as a child of its chart, named with its figure."""
import datetime
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from pestrel_driver import PestrelDriver  # noqa: E402


def record(i, when, score, minutes):
    return {"id": str(1741079702120045 + i), "name": f"Work {i}", "label": "", "scorePercent": score,
            "focusWindows": 1, "totalFocusDuration": minutes * 60000,
            "completedAt": when.strftime("%Y-%m-%dT%H:%M:%S.000")}


def children(chart):
    return [chart.getChildAtIndex(i).name for i in range(chart.childCount)]


def main(program):
    data_home = tempfile.mkdtemp(prefix="pestrel-e2e-")
    folder = os.path.join(data_home, "io.pestrel.Pestrel")
    os.makedirs(folder)
    today = datetime.datetime.now().replace(hour=9, minute=10, second=0, microsecond=0)
    yesterday = (today - datetime.timedelta(days=1)).replace(hour=23)
    history = [record(1, today, 90, 50), record(2, today.replace(minute=40), 70, 25), record(3, yesterday, 64, 45)]
    with open(os.path.join(folder, "sessions.json"), "w", encoding="utf-8") as f:
        json.dump(history, f)

    driver = PestrelDriver(program, data_home=data_home)
    try:
        driver.wait_for("Pick your focus windows below", timeout=20)
        driver.press("History", role="push button")
        driver.press("Stats", role="push button")
        driver.wait_for("Today: 1 h 15 min of focus", timeout=10)
        driver.wait_for("Today: 2 sessions, average on-task score 80%")
        driver.wait_for("Current streak: 2 days")

        daily = driver.find("Focus minutes per day, last 14 days: 120 minutes in total", role="chart")
        names = children(daily)
        assert len(names) == 14, names
        day = lambda d: f"{d:%A}, {d:%B} {d.day}"  # noqa: E731
        assert names[-1] == f"{day(today)}: 75 minutes in 2 sessions", names[-1]
        assert names[-2] == f"{day(yesterday)}: 45 minutes in 1 session", names[-2]
        assert names[0].endswith(": 0 minutes"), names[0]

        score = driver.find("On-task score per session, last 14 days: 3 sessions, from 64% to 90%, latest 70%, "
                            "5-session average 75%", role="chart")
        assert children(score)[-1] == f"{today:%B} {today.day}, 09:40: 70%, average 75%", children(score)

        heat = driver.find("When sessions end, by weekday and hour: 3 sessions, most on "
                           f"{today:%A} from 09:00 (2 sessions)", role="chart")
        cells = children(heat)
        assert len(cells) == 168, len(cells)
        assert f"{today:%A} 09:00 to 10:00: 2 sessions" in cells
        assert f"{yesterday:%A} 23:00 to 00:00: 1 session" in cells

        # The span switch reaches the chart.
        driver.press("Last 30 days")
        driver.wait_for("Focus minutes per day, last 30 days: 120 minutes in total", role="chart")
        assert driver.find("Focus minutes per day, last 30 days: 120 minutes in total", role="chart").childCount == 30
    finally:
        driver.close()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
