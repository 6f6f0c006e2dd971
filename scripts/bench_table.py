"""Prints the benchmark figures of Google Benchmark JSON files as min / median / max over their
repetitions, each beside its floor measured in the same run."""
import json
import statistics
import sys

runs = {}
skipped = {}  # a benchmark that could not run (no display, say): why
for path in sys.argv[1:]:
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        if b.get("error_occurred"):
            skipped[b["run_name"]] = b.get("error_message", "")
        else:
            runs.setdefault(b["run_name"], []).append(b)


def figure(name, value):
    values = sorted(value(b) for b in runs.get(name, []))
    if not values:
        return f"not run: {skipped[name]}" if name in skipped else "not run"
    return f"{values[0]:.4g} / {statistics.median(values):.4g} / {values[-1]:.4g}"


def time_of(b):
    return b["real_time"]


def counter(key):
    return lambda b: b[key]


ROWS = [
    ("Update dispatch, 10k components (us)", "BM_FrameUpdate10k", lambda b: b["frame_ns"] / 1e3,
     "virtual loop, same objects' kind (us)", "BM_FrameUpdate10k", lambda b: b["plain_ns"] / 1e3),
    ("Frame callback, 10k objects (ns each; Godot 3 headless: 102)", "BM_FrameUpdate10k", counter("callback_ns"),
     "virtual call (ns each)", "BM_PlainVirtualUpdate10k", lambda b: b["real_time"] / 1e4),
    ("Invoke(name) and fire (ns)", "BM_ComponentInvokeAndFire", time_of,
     "scheduled directly (ns)", "BM_InvokeScheduleAndFire/0", time_of),
    ("", None, None, "raw binary heap (ns)", "BM_RawHeapPushPop", time_of),
    ("Routine resume (ns)", "BM_RoutineResumeNextFrame", time_of,
     "raw coroutine resume (ns)", "BM_RawCoroutineResume", time_of),
    ("Gameplay frame, 10 enemies (us)", "BM_GameplayFrame/10/iterations:600", time_of, "", None, None),
    ("Gameplay frame, 50 enemies (us)", "BM_GameplayFrame/50/iterations:600", time_of,
     "linear from 10 (us)", "BM_GameplayFrame/10/iterations:600", lambda b: b["real_time"] * 5),
    ("Gameplay frame, 200 enemies (us)", "BM_GameplayFrame/200/iterations:600", time_of,
     "linear from 10 (us)", "BM_GameplayFrame/10/iterations:600", lambda b: b["real_time"] * 20),
    ("Autoplay, one level (x real time)", "BM_GameplayBotLevel/1/iterations:1/real_time", counter("times_real_time"), "", None, None),
    ("Autoplay, twelve levels (x real time)", "BM_GameplayBotLevel/12/iterations:1/real_time", counter("times_real_time"), "", None, None),
    ("Boot to AdController, local config (ms)", "BM_BootToAdControllerLocal/min_time:2.000/real_time", time_of,
     "spawn /bin/true (ms)", "BM_SpawnTrue/real_time", time_of),
    ("", None, None, "empty main, the start's libraries (ms)", "BM_EmptyMain/StartLibraries/real_time", time_of),
    ("", None, None, "empty main, the former libraries (ms)", "BM_EmptyMain/FormerLibraries/real_time", time_of),
    ("First driver answer (ms)", "BM_FirstDriverAnswer/min_time:1.000/manual_time", time_of,
     "empty main, the start's libraries (ms)", "BM_EmptyMain/StartLibraries/real_time", time_of),
    ("Window fight 1920x1080, LP_NUM_THREADS=4 (fps)", "BM_WindowGameplayFrame/iterations:600/real_time", counter("fps"),
     "clear + swap alone (fps)", "BM_WindowClearSwap/iterations:600/real_time", counter("fps")),
    ("Window fight: main thread's CPU a frame (ms)", "BM_WindowGameplayFrame/iterations:600/real_time", counter("main_cpu_ms"),
     "clear + swap alone (ms)", "BM_WindowClearSwap/iterations:600/real_time", counter("main_cpu_ms")),
    ("Window fight: render thread's CPU a frame (ms)", "BM_WindowGameplayFrame/iterations:600/real_time", counter("render_cpu_ms"),
     "clear + swap alone (ms)", "BM_WindowClearSwap/iterations:600/real_time", counter("render_cpu_ms")),
    ("Window fight: whole process's CPU a frame (ms)", "BM_WindowGameplayFrame/iterations:600/real_time", counter("process_cpu_ms"),
     "clear + swap alone (ms)", "BM_WindowClearSwap/iterations:600/real_time", counter("process_cpu_ms")),
]

print("| Figure | min / median / max | Floor | min / median / max |")
print("|---|---|---|---|")
for label, name, value, floor_label, floor_name, floor_value in ROWS:
    mine = figure(name, value) if name else ""
    floor = figure(floor_name, floor_value) if floor_name else ""
    print(f"| {label} | {mine} | {floor_label} | {floor} |")
