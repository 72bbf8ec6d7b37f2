"""Runs one command and reports what it cost: wall-clock seconds, user+system CPU seconds and
peak resident memory of the process and its children, as one line of key=value pairs.

    python3 measure.py <label> <command> [arguments...]
"""
import os
import subprocess
import sys
import time


def main():
    label, command = sys.argv[1], sys.argv[2:]
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    # ru_maxrss is in KiB on Linux.
    print("label=%s elapsed=%.3f cpu=%.3f peak_kib=%d exit=%d"
          % (label, elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, code))


if __name__ == "__main__":
    main()
