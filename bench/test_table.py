#!/usr/bin/env python3
"""The benchmark's table says met or not met by each row's median against its
goal, and warns when the machine was busy during the runs."""
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import run_bench  # noqa: E402


def sample(kind, ready, hwm_kb=20000, load=0.5, **more):
    got = {"kind": kind, "ready": ready, "hwm_kb": hwm_kb, "load": load, "connections": 1, "requests": 3,
           "request_bytes": [100, 101, 102]}
    got.update(more)
    return got


def samples(launcher_ready, floor_ready=(1.0,), **kw):
    """One esc sample per ready time, the look-alike floor and the launcher paired in order."""
    return {"launcher": [sample("esc", r, **kw) for r in launcher_ready],
            "lookalike": [sample("esc", r) for r in floor_ready * len(launcher_ready)][:len(launcher_ready)]}


SIZES = {"launcher": 400_000, "lookalike": 250_000, "floor": 150_000}


def verdicts(got, sizes=SIZES):
    return {row[0]: row[5] for row in run_bench.rows_of(got, sizes)}


class Verdicts(unittest.TestCase):
    def test_the_median_ratio_decides_the_start_row(self):
        cases = [
            ("at the goal", [1.05, 1.05, 1.05], "met"),
            ("one slow run does not decide", [1.00, 1.04, 2.00], "met"),
            ("the median over the goal", [1.00, 1.06, 1.20], "NOT MET"),
            ("every run over", [1.3, 1.4, 1.5], "NOT MET"),
        ]
        for name, ready, expected in cases:
            with self.subTest(name):
                self.assertEqual(verdicts(samples(ready))["start -> window ready"], expected)

    def test_difference_rows_read_milliseconds_not_ratios(self):
        # 40 ms over a floor of 10 ms is four times the floor but within its 50 ms.
        for extra, expected in ((0.040, "met"), (0.060, "NOT MET")):
            got = {"launcher": [sample("esc", 1.0, esc_gone=0.010 + extra)],
                   "lookalike": [sample("esc", 1.0, esc_gone=0.010)]}
            with self.subTest(extra=extra):
                self.assertEqual(verdicts(got)["Esc -> process gone"], expected)
        # Enter -> browser: within 3 ms of the floor's, however small that is.
        for extra, expected in ((0.0029, "met"), (0.0031, "NOT MET")):
            got = {"launcher": [sample("esc", 1.0), sample("enter", 1.0, enter_browser=0.015 + extra)],
                   "lookalike": [sample("esc", 1.0), sample("enter", 1.0, enter_browser=0.015)]}
            with self.subTest(extra=extra):
                self.assertEqual(verdicts(got)["Enter -> browser started"], expected)

    def test_the_bare_floor_rows_have_no_goal(self):
        got = samples([1.3, 1.3])
        got["floor"] = [sample("esc", 1.0, hwm_kb=15000), sample("esc", 1.0, hwm_kb=15000)]
        rows = {row[0]: row for row in run_bench.rows_of(got, SIZES)}
        bare = rows["start -> window ready, bare floor"]
        self.assertEqual((bare[3].split(" / ")[1], bare[4], bare[5]), ("1.30", "(shown)", ""))
        self.assertEqual(rows["peak working set, bare floor"][4:], ("(shown)", ""))
        # The goal rows stay against the look-alike floor.
        self.assertEqual(rows["start -> window ready"][5], "NOT MET")
        self.assertNotIn("start -> window ready, bare floor", {r[0] for r in run_bench.rows_of(samples([1.0]), SIZES)})

    def test_memory_size_and_wire_rows(self):
        self.assertEqual(verdicts(samples([1.0], hwm_kb=20000))["peak working set at ready (VmHWM)"], "met")
        self.assertEqual(verdicts(samples([1.0], hwm_kb=20001))["peak working set at ready (VmHWM)"], "NOT MET")
        self.assertEqual(verdicts(samples([1.0]), {"launcher": 450_000, "lookalike": 1})["exe as shipped"], "met")
        self.assertEqual(verdicts(samples([1.0]), {"launcher": 450_001, "lookalike": 1})["exe as shipped"], "NOT MET")
        two = samples([1.0], connections=2)
        self.assertEqual(verdicts(two)["TCP connections / bytes per request"], "NOT MET")
        self.assertEqual(verdicts(samples([1.0]))["TCP connections / bytes per request"], "met")

    def test_the_table_explains_keep_and_shows_a_verdict_column(self):
        text = run_bench.table(samples([1.0]), SIZES, cores=4)
        self.assertIn("| verdict", text)
        self.assertIn("(keep): a goal met already", text)


def update_samples(rounds):
    """The update road and the download floor round by round: (road download s, floor download s)."""
    got = samples([1.0] * len(rounds))
    got["update"] = [{"kind": "update", "road": 2.0, "updater": 1.2, "updater_fetching": 0.9, "download": road,
                      "bytes": 8_000_000, "hwm_kb": 30000, "load": 0.5} for road, _ in rounds]
    got["download_floor"] = [{"kind": "download", "download": floor, "bytes": 8_000_000, "hwm_kb": 10000,
                              "load": 0.5} for _, floor in rounds]
    return got


class UpdateRoad(unittest.TestCase):
    def test_the_download_rate_is_read_against_the_floor_of_the_same_round(self):
        row = "update: download rate (8.0 MB on the loopback)"
        cases = [
            ("as fast as the floor", [(0.100, 0.100)] * 3, "met"),
            ("at the goal: 0.9 of the floor's rate", [(1.0, 0.9)] * 3, "met"),
            ("just under it", [(1.0, 0.899)] * 3, "NOT MET"),
            ("one slow round does not decide", [(0.100, 0.100), (0.100, 0.095), (0.300, 0.100)], "met"),
            ("slower than 0.9 in most rounds", [(0.100, 0.085), (0.120, 0.100), (0.100, 0.100)], "NOT MET"),
            # A slow machine slows both: only the ratio of the same round counts.
            ("both slow in one round", [(0.100, 0.095), (0.400, 0.390), (0.100, 0.095)], "met"),
        ]
        for name, rounds, expected in cases:
            with self.subTest(name):
                self.assertEqual(verdicts(update_samples(rounds))[row], expected)

    def test_the_road_and_the_updaters_memory_are_shown_without_a_goal(self):
        rows = {row[0]: row for row in run_bench.rows_of(update_samples([(0.1, 0.1)]), SIZES)}
        self.assertEqual(rows["update: hand-off -> new launcher ready"][1:2] + rows["update: hand-off -> new launcher ready"][4:],
                         ("2000.0 ms", "(shown)", ""))
        memory = rows["update: peak working set (VmHWM), download floor"]
        self.assertEqual(memory[1:3] + memory[4:], ("29.3 MB", "9.8 MB", "(shown)", ""))
        # Runs without the update rounds (or kept before them) have no such rows.
        self.assertFalse([r for r in run_bench.rows_of(samples([1.0]), SIZES) if r[0].startswith("update:")])


class Explaining(unittest.TestCase):
    def test_threads_and_faults_are_shown_without_a_verdict(self):
        got = {"launcher": [sample("esc", 1.0, threads=4, major_faults=7)],
               "lookalike": [sample("esc", 1.0, threads=2, major_faults=3)]}
        rows = {row[0]: row for row in run_bench.rows_of(got, SIZES)}
        self.assertEqual(rows["threads at ready"][1:3], ("4", "2"))
        self.assertEqual(rows["threads at ready"][5], "")

    def test_pages_read_back_from_disk_are_warned_of(self):
        for faults, warned in ((10, False), (400, True)):
            with self.subTest(faults=faults):
                text = run_bench.table(samples([1.0, 1.0], major_faults=faults), SIZES, cores=4)
                self.assertEqual("back from disk" in text, warned, text)


class Load(unittest.TestCase):
    def test_a_busy_machine_is_warned_of(self):
        cases = [
            ("quiet", 0.5, 16, False),
            ("the benchmark's own load on two cores", 1.9, 2, False),
            ("half of sixteen cores busy", 8.0, 16, False),
            ("more than half busy", 8.5, 16, True),
            ("every core busy", 15.0, 15, True),
        ]
        for name, load, cores, warned in cases:
            with self.subTest(name):
                text = run_bench.table(samples([1.0, 1.0], load=load), SIZES, cores=cores)
                self.assertIn(f"on {cores} cores", text)
                self.assertEqual("WARNING" in text, warned, text)

    def test_cpu_time_taken_by_the_host_is_shown_and_warned_of(self):
        for stolen, warned in ((0.02, False), (0.15, True)):
            with self.subTest(stolen=stolen):
                text = run_bench.table(samples([1.0, 1.0], stolen=stolen), SIZES, cores=16)
                self.assertIn("taken by the host", text)
                self.assertEqual("WARNING" in text, warned, text)

    def test_the_stolen_share_is_read_from_two_readings(self):
        self.assertAlmostEqual(run_bench.stolen_share((1000, 10), (1200, 40)), 0.15)
        self.assertEqual(run_bench.stolen_share((1000, 10), (1000, 10)), 0.0)

    def test_samples_kept_before_the_load_was_recorded_give_no_load_line(self):
        got = samples([1.0])
        for runs in got.values():
            for s in runs:
                del s["load"]
        text = run_bench.table(got, SIZES, cores=4)
        self.assertNotIn("machine load", text)


if __name__ == "__main__":
    unittest.main()
