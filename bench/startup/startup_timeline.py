#!/usr/bin/env python3
"""Where the time of a start goes: from starting the demo workstation to its logged-in window.

Runs what scripts/run runs (marketsim on free loopback ports, a data root made by zentor_runhome
with the demo account remembered) and then starts zentor_demo on the offscreen platform. marketsim
runs with --verbose, so every request the login makes and the broadcast feed's connection, the
road's last step, reach this script as lines it stamps with the time since the program started.
The figure is the time to the feed's connection; with it, the program's CPU time by then and its
resident set (VmRSS) a moment later.

    bench/startup/startup_timeline.py [--build build] [--runs 3] [--scrip-master-size N ...]
                                      [--against DIR] [--perf perf.data] [--strace trace.txt]
                                      [--sim path/to/marketsim]

Without --scrip-master-size it times both sizes a trader meets: the demo master (0) and a master of
the exchanges' size (120000). --against DIR times another build's bin folder (an older commit's,
copied aside) in the same run: the two builds take turns, run by run, against this marketsim, and
the summary gives each one's median, so that a machine shared with other work weighs on both alike.

--perf records the first run's program with perf (call graphs) for a look at its CPU time; --strace
records the files it opens and its connections, with times, for the phases before the login.
ZENTOR_PERF_EVENTS passes perf other events to record ("-e page-faults -c 1" shows where fresh memory
is first touched), ZENTOR_PERF_CALLS other call-graph options ("--call-graph dwarf" through
libraries built without frame pointers; empty for none).
"""

import argparse
import datetime
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TICKS = os.sysconf("SC_CLK_TCK")


def proc_cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime
    except OSError:
        return float("nan")


def proc_rss_mib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return float("nan")


def session_hours():
    now = datetime.datetime.now()
    seconds = now.hour * 3600 + now.minute * 60 + now.second
    start, end = max(seconds - 7200, 0), min(seconds + 14400, 86399)
    hms = lambda s: f"{s // 3600:02d}:{s % 3600 // 60:02d}:{s % 60:02d}"
    return f"{hms(start)}-{hms(end)}"


def one_run(bin_dir, sim_path, master_size, perf_file, quiet_after, strace_file=""):
    hours = session_hours()
    sim_args = [sim_path, "--http-port", "0", "--feed-port", "0", "--scenario",
                "trend-turn", "--session", hours, "--verbose"]
    if master_size:
        sim_args += ["--scrip-master-size", str(master_size)]
    sim = subprocess.Popen(sim_args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    ports = {}
    for line in sim.stdout:
        key, _, value = line.strip().partition("=")
        if value:
            ports[key] = value
        if line.strip() == "ready":
            break
    home = tempfile.mkdtemp(prefix="zentor-startup-")
    program = None
    try:
        subprocess.run([os.path.join(bin_dir, "zentor_runhome"), "--home", home, "--server",
                        f"http://127.0.0.1:{ports['http-port']}", "--product", "10000-20000-30000-40000-50",
                        "--user", "DEMO", "--password", "DEMO123", "--feed-port", ports["feed-port"],
                        "--market-hours", hours], check=True, stdout=subprocess.DEVNULL)
        events = []
        logged_in = threading.Event()

        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        args = [os.path.join(bin_dir, "zentor_demo"), "--home", home]
        if perf_file:
            args = ["perf", "record", "-q"] + os.environ.get("ZENTOR_PERF_CALLS", "-g").split() + os.environ.get("ZENTOR_PERF_EVENTS", "").split() + ["-o", perf_file, "--"] + args
        elif strace_file:
            args = ["strace", "-f", "-tt", "-o", strace_file, "-e", "trace=execve,openat,connect"] + args
        start = time.monotonic()

        def follow():
            for line in sim.stderr:
                at = time.monotonic() - start
                events.append((at, line.strip()))
                if line.startswith("feed: client connected"):
                    logged_in.set()

        threading.Thread(target=follow, daemon=True).start()
        program = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not logged_in.wait(60):
            raise RuntimeError("the workstation did not connect to the feed within 60 s")
        elapsed = time.monotonic() - start
        pid = program.pid
        if perf_file or strace_file:  # the program is perf's or strace's child
            children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split()
            pid = int(children[0]) if children else pid
        cpu = proc_cpu_seconds(pid)
        time.sleep(quiet_after)
        rss = proc_rss_mib(pid)
        return elapsed, cpu, rss, events
    finally:
        if program is not None:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(10)
            except subprocess.TimeoutExpired:
                program.kill()
        sim.send_signal(signal.SIGTERM)
        try:
            sim.wait(10)
        except subprocess.TimeoutExpired:
            sim.kill()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--scrip-master-size", type=int, nargs="+", default=[0, 120000],
                        help="the sizes to time (0: the demo master); default both 0 and 120000")
    parser.add_argument("--against", default="",
                        help="another build's bin folder, timed in turns with this one (its libraries "
                             "are found through LD_LIBRARY_PATH)")
    parser.add_argument("--perf", default="")
    parser.add_argument("--strace", default="", help="records the first run's files and connections")
    parser.add_argument("--sim", default="", help="the marketsim to use (default: the build's)")
    parser.add_argument("--settle", type=float, default=1.0, help="seconds after login before VmRSS is read")
    options = parser.parse_args()

    this_bin = os.path.join(options.build, "bin")
    sim = options.sim or os.path.join(this_bin, "marketsim")
    builds = [("this build", this_bin)]
    if options.against:
        builds.insert(0, ("against", os.path.abspath(options.against)))
    results = {}
    first = True
    for size in options.scrip_master_size:
        for run in range(options.runs):
            for name, bin_dir in builds:
                saved = os.environ.get("LD_LIBRARY_PATH")
                if name == "against":
                    os.environ["LD_LIBRARY_PATH"] = bin_dir
                try:
                    elapsed, cpu, rss, events = one_run(bin_dir, sim, size, options.perf if first else "",
                                                        options.settle, options.strace if first else "")
                finally:
                    if saved is None:
                        os.environ.pop("LD_LIBRARY_PATH", None)
                    else:
                        os.environ["LD_LIBRARY_PATH"] = saved
                first = False
                results.setdefault((size, name), []).append((elapsed, cpu, rss))
                print(f"master {size or 'demo'}, {name}, run {run + 1}: logged in (feed connected) after "
                      f"{elapsed * 1000:.0f} ms; program CPU {cpu * 1000:.0f} ms; VmRSS {rss:.0f} MiB "
                      f"{options.settle:g} s later")
                for at, line in events:
                    print(f"  {at * 1000:8.0f} ms  {line}")
    print("start to logged-in window (feed connected), VmRSS after the settle:")
    for (size, name), rows in results.items():
        times = [r[0] * 1000 for r in rows]
        cpus = [r[1] * 1000 for r in rows]
        rss = [r[2] for r in rows]
        print(f"  master {size or 'demo'}, {name}: median {statistics.median(times):.0f} ms "
              f"({min(times):.0f}-{max(times):.0f}), program CPU median {statistics.median(cpus):.0f} ms, "
              f"VmRSS median {statistics.median(rss):.0f} MiB ({min(rss):.0f}-{max(rss):.0f}) over {len(rows)} runs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
