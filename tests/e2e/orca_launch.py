#!/usr/bin/env python3
"""Starts Orca with its debug log written line by line, and with --replace reaching only the Orcas of this
display: the installed launcher would end every Orca of the same user on the machine."""
import builtins
import os
import sys

log = sys.argv[1]
display = os.environ["DISPLAY"].encode()


def same_display_orcas():
    own = os.getpid()
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == own:
            continue
        try:
            with open(f"/proc/{pid}/comm", "rb") as f:
                if f.read().strip() != b"orca":
                    continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if b"DISPLAY=" + display not in f.read().split(b"\0"):
                    continue
        except OSError:
            continue
        found.append(int(pid))
    return found


def line_buffered_open(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        kwargs["buffering"] = 1
    return builtins.open(file, mode, *args, **kwargs)


launcher = "/usr/bin/orca"
namespace = {"__name__": "orca_launch", "__file__": launcher, "open": line_buffered_open}
with builtins.open(launcher, encoding="utf-8") as f:
    exec(compile(f.read(), launcher, "exec"), namespace)
namespace["otherOrcas"] = same_display_orcas
sys.argv = [launcher, "--replace", "--debug-file=" + log]
sys.exit(namespace["main"]())
